// Where the Windows window's web view is, seen through the WebView2
// stand-in: told of its window's moves while a drag is still under way
// (WM_MOVING), and hidden when it arrives while its window is minimised.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { until } from '../lib/dashboard-fixture.mjs';
import {
  closeProgramWindow,
  freshDataFolder,
  programFolder,
  recorded,
  standinUnavailable,
  startProgram,
  windowAction,
} from '../lib/standin-program.mjs';

const START_MS = 60000;

// A null skip still marks a suite skipped in node:test: give it a boolean or a reason.
const skip = standinUnavailable() ?? false;

describe('the Windows window places its web view', { skip }, () => {
  let exe;
  let dataFolder;
  let work;

  before(async () => {
    dataFolder = await freshDataFolder();
    exe = programFolder();
    work = mkdtempSync(path.join(tmpdir(), 'tovanel-place-'));
  });

  after(() => {
    if (dataFolder) rmSync(dataFolder, { recursive: true, force: true });
    if (exe) rmSync(path.dirname(exe), { recursive: true, force: true });
    if (work) rmSync(work, { recursive: true, force: true });
  });

  /** Runs `body` with the program started; closes it afterwards. */
  async function withProgram(name, env, body) {
    const record = path.join(work, `${name}.record`);
    const program = startProgram(exe, { env: { TOVANEL_STANDIN_RECORD: record, ...env } });
    let ended = false;
    program.exited.then(() => (ended = true));
    try {
      await body(program, () => recorded(record));
      await closeProgramWindow();
      assert.equal(await program.exited, 0, program.output().stderr);
    } finally {
      // standin-run.sh acts on a signal only once the program is gone.
      if (!ended) await closeProgramWindow().catch(() => {});
      program.kill();
      await program.exited;
    }
  }
  const loaded = (messages) => () => messages().some((m) => m.op === 'navigate');

  test('tells the web view of a drag before the window moves', { timeout: 2 * START_MS }, () =>
    withProgram('moving', {}, async (_program, messages) => {
      await until(loaded(messages), { what: 'the console page loading', timeoutMs: START_MS });
      const moves = () => messages().filter((m) => m.op === 'parentMoved').length;
      const before = moves();
      await windowAction('moving');
      await until(() => moves() > before, { what: 'the web view told of the drag' });
    }),
  );

  test(
    'keeps a web view made while the window is minimised hidden until it is restored',
    { timeout: 2 * START_MS },
    () => {
      const release = path.join(work, 'release');
      return withProgram(
        'minimised',
        { TOVANEL_STANDIN_HOLD_CREATE_VIEW: release },
        async (program, messages) => {
          await until(() => program.output().stdout.includes(`holds createView until ${release}`), {
            what: "the driver's held createView",
            timeoutMs: START_MS,
          });
          await windowAction('minimize');
          writeFileSync(release, '');
          // The web view is fitted to the window once its page is asked for.
          const fitted = () => {
            const ops = messages().map((m) => m.op);
            return ops.indexOf('bounds', ops.indexOf('navigate') + 1) > ops.indexOf('navigate');
          };
          await until(() => loaded(messages)() && fitted(), {
            what: 'the console page loading in its fitted view',
            timeoutMs: START_MS,
          });
          const shown = () =>
            messages()
              .filter((m) => m.op === 'bounds')
              .map((m) => m.visible);
          assert.ok(
            shown().every((visible) => visible === false),
            JSON.stringify(shown()),
          );
          await windowAction('restore');
          await until(() => shown().at(-1) === true, { what: 'the web view shown on restore' });
        },
      );
    },
  );
});
