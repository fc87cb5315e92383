// The Windows window's own safeguards, seen through the WebView2 stand-in:
// every request of its private origin answered by the host (none left to
// whatever listens on 127.0.0.1:80), the browser's facilities off before the
// first navigation, downloads
// cancelled, non-text messages dropped with a line, the web view told where
// its window moved and hidden while it is minimised, a close during start-up
// ending it with 0, and the window sized and scaled at the display's DPI.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { until } from '../lib/dashboard-fixture.mjs';
import { root } from '../lib/harness.mjs';
import { startDebuggableChromium } from '../lib/standin.mjs';
import {
  closeProgramWindow,
  closeWhileHeld,
  consolePage,
  freshDataFolder,
  programFolder,
  recorded,
  standinUnavailable,
  startHeldAtHello,
  startProgram,
  windowAction,
} from '../lib/standin-program.mjs';
import { invoke, playwrightView } from '../lib/window-cases.mjs';

const START_MS = 60000;
const FAILURE_LINE = /error while running application/;

// A null skip still marks a suite skipped in node:test: give it a boolean or a reason.
const skip = standinUnavailable() ?? false;
const wine = (...args) =>
  promisify(execFile)(path.join(root, 'scripts/windows/wine-run.sh'), args).then((r) =>
    r.stdout.trim(),
  );

/**
 * A TCP listener on 127.0.0.1:port that keeps the first line of every
 * request it is sent. (The browser may open a connection ahead of need
 * without sending anything on it: that reveals nothing.)
 */
async function recordingListener(port) {
  const listener = { requests: [] };
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
    socket.once('data', (data) => {
      listener.requests.push(data.toString('latin1').split('\r\n')[0]);
      socket.end('HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nnot yours');
    });
    socket.on('error', () => {});
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  listener.stop = () =>
    new Promise((resolve) => {
      server.close(resolve);
      for (const socket of sockets) socket.destroy();
    });
  return listener;
}

/** The program's run shown in a Chromium the test drives. */
async function startWatched(exe, record) {
  const browser = await startDebuggableChromium();
  const playwright = await chromium.connectOverCDP(browser.url);
  const program = startProgram(exe, {
    cdpUrl: browser.url,
    env: { TOVANEL_STANDIN_RECORD: record },
  });
  const page = await consolePage(playwright, { timeoutMs: START_MS });
  await page.waitForLoadState('load', { timeout: START_MS });
  return {
    program,
    page,
    async stop() {
      // standin-run.sh acts on a signal only once the program is gone: a
      // program still running is closed as a user would close it.
      const ended = () =>
        Promise.race([program.exited, new Promise((r) => setTimeout(() => r('running'), 10000))]);
      program.kill();
      if ((await ended()) === 'running') {
        await closeProgramWindow().catch(() => {});
        await ended();
      }
      await playwright.close().catch(() => {});
      await browser.stop();
    },
  };
}

describe('the Windows window under the WebView2 stand-in keeps its safeguards', { skip }, () => {
  let work;
  let exe;
  let dataFolder;
  let port80;
  let run;
  let record;

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'tovanel-safeguards-'));
    record = path.join(work, 'record');
    // Whatever listens on port 80 must never be asked: the console's origin
    // resolves to the loopback address, so an unanswered request ends up there.
    // Port 80 needs root (or CAP_NET_BIND_SERVICE); without it the record of
    // the program's answers still shows that no request was let go.
    port80 = await recordingListener(80).catch((error) => ({ error }));
    dataFolder = await freshDataFolder();
    exe = programFolder();
    run = await startWatched(exe, record);
  });

  after(async () => {
    await run?.stop();
    await port80?.stop?.();
    if (dataFolder) rmSync(dataFolder, { recursive: true, force: true });
    if (exe) rmSync(path.dirname(exe), { recursive: true, force: true });
    if (work) rmSync(work, { recursive: true, force: true });
  });

  test(
    'every request of the private origin is answered by the host',
    { timeout: 60000 },
    async (t) => {
      const statuses = await run.page.evaluate(async () => {
        const paths = ['/missing.js', '/no/such/page', '/assets/none.css', '/%ff', '/?q=1'];
        return Promise.all(paths.map((p) => fetch(p).then((r) => r.status)));
      });
      // Missing files fall back to the start page, as the asset handler says.
      assert.deepEqual(statuses, [200, 200, 200, 200, 200]);
      const messages = recorded(record);
      const filter = messages.find((m) => m.op === 'addFilter');
      const navigate = messages.findIndex((m) => m.op === 'navigate');
      assert.ok(filter && messages.indexOf(filter) < navigate, 'the filter comes before loading');
      assert.deepEqual(
        messages.filter((m) => m.op === 'continue'),
        [],
        'a request left to the network',
      );
      assert.ok(messages.filter((m) => m.op === 'respond').length >= 5);
      if (port80.error) t.diagnostic(`no listener on port 80: ${port80.error.message}`);
      else assert.deepEqual(port80.requests, [], 'a request reached 127.0.0.1:80');
    },
  );

  test('every browser behaviour a till user could reach is off before the page loads', () => {
    // Each setting the program makes is one message, the last of each counts;
    // one made after the first navigation started would apply only from the next.
    const messages = recorded(record);
    const navigate = messages.findIndex((m) => m.op === 'navigate');
    assert.ok(navigate >= 0, 'the page was never loaded');
    const settings = Object.assign(
      {},
      ...messages
        .slice(0, navigate)
        .filter((m) => m.op === 'settings')
        .map(({ op, id, ...given }) => given),
    );
    const off = [
      'devTools',
      'contextMenus',
      'acceleratorKeys',
      'pinchZoom',
      'zoomControl',
      'swipeNavigation',
      'statusBar',
      'generalAutofill',
      'passwordAutosave',
    ];
    assert.deepEqual(
      Object.fromEntries(off.map((name) => [name, settings[name]])),
      Object.fromEntries(off.map((name) => [name, false])),
    );
  });

  test("the shell version is the web view engine's own", async () => {
    const view = playwrightView(run.page);
    const reply = await invoke(view, '__facility', {
      module: 'App',
      message: { cmd: 'getShellVersion' },
    });
    assert.ok(reply.ok, JSON.stringify(reply));
    // The browser the stand-in shows the page in is the engine.
    assert.equal(reply.value, run.page.context().browser().version());
  });

  test('a download is cancelled', { timeout: 60000 }, async () => {
    await run.page.evaluate(() => {
      const link = document.createElement('a');
      link.href = '/index.html';
      link.download = 'page.html';
      document.body.append(link);
      link.click();
      link.remove();
    });
    const decision = await until(() => recorded(record).find((m) => m.op === 'downloadDecision'), {
      what: 'a download decision',
    });
    assert.equal(decision.cancel, true);
  });

  test('a message that is not text is dropped with a line', { timeout: 60000 }, async () => {
    await run.page.evaluate(() => window.chrome.webview.postMessage({ cmd: 'open_directory' }));
    await until(
      () => run.program.output().stderr.includes('Command message dropped: it is not text'),
      { what: 'the dropped-message line' },
    );
  });

  test('a moved window tells the web view where it now is', { timeout: 60000 }, async () => {
    const since = recorded(record).length;
    const lastMove = () =>
      recorded(record)
        .slice(since)
        .filter((m) => m.op === 'parentMoved')
        .at(-1);
    await windowAction('move', 120, 80);
    // The client area starts inside the frame, right of and below the corner.
    const first = await until(
      () => {
        const m = lastMove();
        return m && m.x >= 120 && m.x < 170 && m.y >= 80 && m.y < 180 && m;
      },
      { what: 'the position after the first move' },
    );
    await windowAction('move', 180, 120);
    const second = await until(
      () => {
        const m = lastMove();
        return m && (m.x !== first.x || m.y !== first.y) && m;
      },
      { what: 'the position after the second move' },
    );
    assert.deepEqual([second.x - first.x, second.y - first.y], [60, 40]);
  });

  test(
    'a minimised window hides its web view; restored, it shows it at its size again',
    { timeout: 60000 },
    async () => {
      const boundsSince = (start) =>
        recorded(record)
          .slice(start)
          .filter((m) => m.op === 'bounds');
      const shown = boundsSince(0).at(-1);
      assert.ok(shown?.visible && shown.width > 0 && shown.height > 0, JSON.stringify(shown));
      let since = recorded(record).length;
      await windowAction('minimize');
      await until(() => boundsSince(since).some((m) => m.visible === false), {
        what: 'the web view hidden',
      });
      since = recorded(record).length;
      await windowAction('restore');
      const restored = await until(
        () => boundsSince(since).findLast((m) => m.visible && m.width > 0 && m.height > 0),
        { what: 'the web view shown again' },
      );
      assert.deepEqual(
        { width: restored.width, height: restored.height },
        { width: shown.width, height: shown.height },
      );
      assert.equal(boundsSince(since).at(-1).visible, true, 'hidden again after the restore');
    },
  );
});

// The driver holds its answer to the program's hello until the window has
// been sent WM_CLOSE, so the environment arrives after the close.
describe('the Windows window closed during start-up', { skip }, () => {
  test(
    'ends with 0 and no error line, and sets nothing up afterwards',
    { timeout: 2 * START_MS },
    async (t) => {
      const work = mkdtempSync(path.join(tmpdir(), 'tovanel-early-close-'));
      const record = path.join(work, 'record');
      const release = path.join(work, 'release');
      const dataFolder = await freshDataFolder();
      const exe = programFolder();
      const program = await startHeldAtHello(exe, { record, release, timeoutMs: START_MS });
      try {
        await closeWhileHeld(release);
        assert.equal(await program.exited, 0, program.output().stderr);
        assert.doesNotMatch(program.output().stderr, FAILURE_LINE);
        const ops = recorded(record).map((m) => m.op);
        assert.ok(!ops.includes('createView'), `set up after the close: ${ops.join(' ')}`);
      } finally {
        program.kill();
        await program.exited;
        // A failed clean-up must not hide the result.
        try {
          rmSync(dataFolder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
        } catch (error) {
          t.diagnostic(`data folder left: ${error.message}`);
        }
        rmSync(path.dirname(exe), { recursive: true, force: true });
        rmSync(work, { recursive: true, force: true });
      }
    },
  );
});

// Wine's LogPixels setting stands for the display's scale; the prefix is
// set back to its default afterwards.
describe('the Windows window at the display DPI', { skip }, () => {
  const desktop = 'HKCU\\Control Panel\\Desktop';
  let exe;
  let dataFolder;

  before(async () => {
    dataFolder = await freshDataFolder();
    exe = programFolder();
  });

  after(async () => {
    await wine('reg', 'delete', desktop, '/v', 'LogPixels', '/f').catch(() => {});
    if (dataFolder) rmSync(dataFolder, { recursive: true, force: true });
    if (exe) rmSync(path.dirname(exe), { recursive: true, force: true });
  });

  for (const dpi of [96, 144]) {
    test(`at ${dpi} DPI the page is 800 x 600 logical pixels, scaled ${dpi / 96}`, async () => {
      await wine('reg', 'add', desktop, '/v', 'LogPixels', '/t', 'REG_DWORD', '/d', `${dpi}`, '/f');
      const work = mkdtempSync(path.join(tmpdir(), 'tovanel-dpi-'));
      const run = await startWatched(exe, path.join(work, 'record'));
      try {
        const view = playwrightView(run.page);
        const ask = async (cmd) => {
          const reply = await invoke(view, '__facility', { module: 'Window', message: { cmd } });
          assert.ok(reply.ok, JSON.stringify(reply));
          return reply.value;
        };
        assert.equal(await ask('scaleFactor'), dpi / 96);
        // Under Wine the first read may still see the window on its way to
        // its size (seen now and then, at either DPI): read it until it settles.
        const wanted = { width: (800 * dpi) / 96, height: (600 * dpi) / 96 };
        let size;
        await until(
          async () => {
            size = await ask('innerSize');
            return size.width === wanted.width && size.height === wanted.height;
          },
          { what: 'the window at its size', timeoutMs: 10000 },
        ).catch(() => {});
        assert.deepEqual(size, wanted);
        // The page lays out 800 x 600 CSS pixels at the window's scale.
        const scaleFactor = await ask('scaleFactor');
        assert.deepEqual(
          await run.page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]),
          [800, 600, scaleFactor],
        );
        await closeProgramWindow();
        assert.equal(await run.program.exited, 0, run.program.output().stderr);
      } finally {
        await run.stop();
        rmSync(work, { recursive: true, force: true });
      }
    });
  }
});
