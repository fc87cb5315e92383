// The Windows program's start under the WebView2 stand-in, which applies
// the loader's environment overrides as WebView2's loader does: the shipped
// program removes them from its own environment first, so none reaches the
// web view; and the window is the page's colour from the start, its web view
// given that colour before its first document.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { until } from '../lib/dashboard-fixture.mjs';
import { freePort } from '../lib/harness.mjs';
import {
  closeProgramWindow,
  programFolder,
  recorded,
  standinUnavailable,
  startHeldAtHello,
  startProgram,
  windowAction,
  wineLocalAppData,
  windowsPath,
} from '../lib/standin-program.mjs';

const START_MS = 60000;
const PAGE_BACKGROUND = { r: 47, g: 47, b: 47, a: 255 }; // ui/style/app.css, :root
const skip = standinUnavailable() ?? false;

/** Whether anything accepts a connection on 127.0.0.1:port. */
function listening(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

/**
 * Runs until the program has asked for its page, or has ended; fails with
 * its error output when it ended first.
 */
async function untilNavigated(program, record) {
  let ended = false;
  program.exited.then(() => (ended = true));
  await until(() => ended || recorded(record).some((m) => m.op === 'navigate'), {
    what: 'the page asked for',
    timeoutMs: START_MS,
  });
  assert.equal(ended, false, `the program ended: ${program.output().stderr}`);
}

/**
 * Ends the program however far it got. standin-run.sh acts on a signal only
 * once the program is gone: one still running is closed as a user would.
 */
async function stop(program) {
  const ended = () =>
    Promise.race([program.exited, new Promise((r) => setTimeout(() => r('running'), 10000))]);
  program.kill();
  if ((await ended()) === 'running') {
    await closeProgramWindow().catch(() => {});
    await program.exited;
  }
}

describe('the Windows program under the WebView2 stand-in', { skip }, () => {
  let work;
  let exe;
  let dataFolder;

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'tovanel-loader-environment-'));
    dataFolder = path.join(await wineLocalAppData(), 'Silvanode.Desktop');
    rmSync(dataFolder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    exe = programFolder();
  });

  after(() => {
    // The engine may still be writing its profile as the run ends.
    if (dataFolder)
      rmSync(dataFolder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    if (exe) rmSync(path.dirname(exe), { recursive: true, force: true });
    if (work) rmSync(work, { recursive: true, force: true });
  });

  test(
    "a user's WebView2 loader overrides do not reach the shipped program's web view",
    { timeout: 2 * START_MS },
    async () => {
      const record = path.join(work, 'overrides-record');
      const debugPort = await freePort();
      const otherProfile = mkdtempSync(path.join(work, 'profile-'));
      const browserFolder = mkdtempSync(path.join(work, 'browser-')); // no runtime in it
      const overrides = {
        WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS: `--remote-debugging-port=${debugPort}`,
        WEBVIEW2_USER_DATA_FOLDER: windowsPath(otherProfile),
        WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: windowsPath(browserFolder),
        WEBVIEW2_RELEASE_CHANNEL_PREFERENCE: '1',
        WEBVIEW2_RELEASE_CHANNELS: '8',
        WEBVIEW2_CHANNEL_SEARCH_KIND: '1',
        WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER: 'tovanel-debugger',
        WEBVIEW2_WAIT_FOR_SCRIPT_DEBUGGER: 'true',
      };
      const program = startProgram(exe, {
        env: { TOVANEL_STANDIN_RECORD: record, ...overrides },
      });
      try {
        await untilNavigated(program, record);
        const hello = recorded(record).find((m) => m.op === 'hello');
        assert.ok(hello, `no hello: ${program.output().stderr}`);
        assert.deepEqual(
          {
            args: hello.args,
            browserExecutableFolder: hello.browserExecutableFolder,
            runtimeChoices: hello.runtimeChoices,
          },
          { args: '', browserExecutableFolder: undefined, runtimeChoices: undefined },
        );
        assert.match(hello.windowsProfile, /\\Silvanode\.Desktop\\webview$/i);
        assert.equal(await listening(debugPort), false, 'the DevTools port is open');
        await closeProgramWindow();
        assert.equal(await program.exited, 0, program.output().stderr);
      } finally {
        await stop(program);
      }
    },
  );

  test(
    "the window is the page's colour while the web view starts, and so is the web view",
    { timeout: 2 * START_MS },
    async () => {
      const record = path.join(work, 'colour-record');
      const release = path.join(work, 'release');
      // The window has long been shown, with no web view in it yet.
      const program = await startHeldAtHello(exe, { record, release, timeoutMs: START_MS });
      try {
        assert.equal(await windowAction('colour'), '47 47 47');
        writeFileSync(release, '');
        await untilNavigated(program, record);
        const messages = recorded(record);
        const create = messages.find((m) => m.op === 'createView');
        assert.deepEqual(create?.background, PAGE_BACKGROUND, 'the first colour, from the loader');
        const given = messages.findIndex((m) => m.op === 'background');
        const navigate = messages.findIndex((m) => m.op === 'navigate');
        assert.ok(
          given >= 0 && given < navigate,
          'the colour is given before the page is asked for',
        );
        const { op, ...colour } = messages[given];
        assert.deepEqual(colour, PAGE_BACKGROUND);
        await closeProgramWindow();
        assert.equal(await program.exited, 0, program.output().stderr);
      } finally {
        await stop(program);
      }
    },
  );
});
