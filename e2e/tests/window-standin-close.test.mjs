// The Windows window's close, seen through the WebView2 stand-in: however
// the window is closed, the program closes its web view while the window
// still stands (WebView2 closes a view itself once its parent is gone), and a
// close while the web view is being made ends the run as the user asked.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { until } from '../lib/dashboard-fixture.mjs';
import {
  closeProgramWindow,
  closeWhileHeld,
  freshDataFolder,
  programFolder,
  recorded,
  standinUnavailable,
  startProgram,
  windowAction,
} from '../lib/standin-program.mjs';

const START_MS = 60000;
const FAILURE_LINE = /error while running application/;
const LEFT_OPEN_LINE = /parent window went before the controller's Close/;

// A null skip still marks a suite skipped in node:test: give it a boolean or a reason.
const skip = standinUnavailable() ?? false;

describe('the Windows window closed', { skip }, () => {
  let exe;
  let dataFolder;

  before(async () => {
    dataFolder = await freshDataFolder();
    exe = programFolder();
  });

  after(() => {
    if (dataFolder) rmSync(dataFolder, { recursive: true, force: true });
    if (exe) rmSync(path.dirname(exe), { recursive: true, force: true });
  });

  const closes = [
    ['by its user (WM_CLOSE)', () => closeProgramWindow()],
    ['by an installer ending it (WM_ENDSESSION)', () => windowAction('endsession')],
  ];
  for (const [how, close] of closes) {
    test(`${how} closes its web view first`, { timeout: 2 * START_MS }, async () => {
      const work = mkdtempSync(path.join(tmpdir(), 'tovanel-close-'));
      const record = path.join(work, 'record');
      const program = startProgram(exe, { env: { TOVANEL_STANDIN_RECORD: record } });
      try {
        await until(() => recorded(record).some((m) => m.op === 'navigate'), {
          what: 'the console page loading',
          timeoutMs: START_MS,
        });
        await close();
        assert.equal(await program.exited, 0, program.output().stderr);
        const { stderr } = program.output();
        assert.doesNotMatch(stderr, FAILURE_LINE);
        assert.doesNotMatch(stderr, LEFT_OPEN_LINE);
        const closed = recorded(record).filter((m) => m.op === 'close');
        assert.deepEqual(
          closed.map((m) => m.parentDestroyed ?? false),
          [false],
          'one close, by the program, before the window went',
        );
      } finally {
        program.kill();
        await program.exited;
        rmSync(work, { recursive: true, force: true });
      }
    });
  }
});

// The driver holds its answer to createView until the window has been sent
// WM_CLOSE: WebView2 then ends the creation with E_ABORT, inside the window's
// destruction.
describe('the Windows window closed while its web view is being made', { skip }, () => {
  test(
    'ends with 0 and no error line, and sets nothing up',
    { timeout: 2 * START_MS },
    async () => {
      const work = mkdtempSync(path.join(tmpdir(), 'tovanel-close-creating-'));
      const record = path.join(work, 'record');
      const release = path.join(work, 'release');
      const dataFolder = await freshDataFolder();
      const exe = programFolder();
      const program = startProgram(exe, {
        env: { TOVANEL_STANDIN_RECORD: record, TOVANEL_STANDIN_HOLD_CREATE_VIEW: release },
      });
      try {
        await until(() => program.output().stdout.includes(`holds createView until ${release}`), {
          what: "the driver's held createView",
          timeoutMs: START_MS,
        });
        await closeWhileHeld(release);
        assert.equal(await program.exited, 0, program.output().stderr);
        assert.doesNotMatch(program.output().stderr, FAILURE_LINE);
        const ops = recorded(record).map((m) => m.op);
        const after = ops.slice(ops.indexOf('createView') + 1);
        assert.ok(
          after.every((op) => op === 'close'),
          `set up after the close: ${ops.join(' ')}`,
        );
      } finally {
        program.kill();
        await program.exited;
        rmSync(dataFolder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
        rmSync(path.dirname(exe), { recursive: true, force: true });
        rmSync(work, { recursive: true, force: true });
      }
    },
  );
});
