// The real console window under Xvfb: driven through WebKitWebDriver with the
// automation build of the program, and observed from outside with xdotool,
// xwininfo and ImageMagick. Every server here listens on loopback only.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { lookup } from 'node:dns/promises';
import {
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmdirSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { hostname, tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { buildDir, stopChild } from '../lib/harness.mjs';
import { invoke, startOriginServer, webDriverView, windowCases } from '../lib/window-cases.mjs';
import { fakeOpener, openedFolder } from '../lib/fake-opener.mjs';
import { startDriver, waitFor } from '../lib/webdriver.mjs';

const run = promisify(execFile);
const TITLE = 'Pos Tovanel Agent';
const windowBinary = path.join(buildDir, 'bin/tovanel-agent');

function tempDir(name) {
  return mkdtempSync(path.join(tmpdir(), `tovanel-${name}-`));
}

/** Visible top-level windows with the console's title, optionally of one process. */
async function consoleWindows(pid) {
  const args = ['search', '--onlyvisible', '--name', `^${TITLE}$`];
  if (pid) args.splice(1, 0, '--all', '--pid', String(pid));
  try {
    const { stdout } = await run('xdotool', args);
    return stdout.split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

async function geometry(id) {
  const { stdout } = await run('xwininfo', ['-id', id]);
  const num = (label) => Number(stdout.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return {
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
  };
}

/** Number of distinct colours in the screen area of window `id`. */
async function coloursShown(id) {
  const g = await geometry(id);
  const shot = path.join(tempDir('shot'), 'screen.png');
  await run('import', ['-window', 'root', shot]);
  const { stdout } = await run('convert', [
    shot,
    '-crop',
    `${g.width}x${g.height}+${g.x}+${g.y}`,
    '-format',
    '%k',
    'info:',
  ]);
  rmSync(path.dirname(shot), { recursive: true, force: true });
  return Number(stdout.trim());
}

/**
 * The menus and other pop-ups on screen: mapped override-redirect windows
 * (a context menu is one; the console window is not).
 */
async function popups() {
  const { stdout } = await run('xwininfo', ['-root', '-children']);
  const ids = [...stdout.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => m[1]);
  const shown = await Promise.all(
    ids.map((id) =>
      run('xwininfo', ['-id', id]).then(
        ({ stdout: info }) =>
          /Map State: IsViewable/.test(info) && /Override Redirect State: yes/.test(info),
        () => false, // gone meanwhile
      ),
    ),
  );
  return shown.filter(Boolean).length;
}

/** Asks the window to close as a window manager would (WM_DELETE_WINDOW). */
async function closeWindow(id) {
  const script = `
import ctypes, sys
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5), ('pad', ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
w = int(sys.argv[1])
e = ClientMessage()
e.type = 33
e.window = w
e.message_type = x.XInternAtom(d, b'WM_PROTOCOLS', 0)
e.format = 32
e.data[0] = x.XInternAtom(d, b'WM_DELETE_WINDOW', 0)
x.XSendEvent(d, w, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
`;
  await run('python3', ['-c', script, id]);
}

function exited(child) {
  if (child.exitCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((resolve) => child.once('exit', (code) => resolve(code)));
}

describe('the console window', () => {
  let driver;
  let session;
  let dataHome;
  let opener;
  let foreign;

  before(async () => {
    foreign = await startOriginServer();
    dataHome = tempDir('data');
    opener = fakeOpener();
    driver = await startDriver({
      env: { XDG_DATA_HOME: dataHome, ...opener.env },
    });
    session = await driver.newSession();
    await waitFor(
      () =>
        session.execute(
          'return document.readyState === "complete" && !!document.body.innerText.trim();',
        ),
      { what: 'the start page to draw' },
    );
  });

  after(async () => {
    await session?.close().catch(() => {});
    await driver?.stop();
    rmSync(dataHome, { recursive: true, force: true });
    opener?.remove();
    await foreign?.stop();
  });

  test('opens "Pos Tovanel Agent" at 800 × 600 and draws the start page from the private origin', async () => {
    assert.match(await session.url(), /^tovanel:\/\/localhost\//);
    assert.equal(await session.execute('return location.origin;'), 'tovanel://localhost');
    // The window opens the start page by its own name, and the router draws
    // the start route for it rather than its 404 page.
    assert.equal(
      await session.execute('return performance.getEntriesByType("navigation")[0].name;'),
      'tovanel://localhost/index.html',
    );
    assert.doesNotMatch(await session.execute('return document.body.innerText;'), /Not Found/);
    const ids = await waitFor(() => consoleWindows().then((w) => w.length && w), {
      what: 'the window',
    });
    assert.equal(ids.length, 1);
    const { width, height } = await geometry(ids[0]);
    assert.deepEqual({ width, height }, { width: 800, height: 600 });
    // A blank (or all-white) view would show one or two colours.
    const colours = await waitFor(
      async () => ((await coloursShown(ids[0])) > 8 ? coloursShown(ids[0]) : 0),
      {
        what: 'the window to show the page',
      },
    );
    assert.ok(colours > 8, `only ${colours} colours on screen`);
  });

  test('hands a folder the page asks for to the desktop', async () => {
    assert.deepEqual(
      await invoke(webDriverView(session), 'open_directory', { path: '/srv/Store Logs' }),
      {
        ok: true,
        value: null,
      },
    );
    const opened = await waitFor(() => opener.opened(), { what: 'the fake file manager to run' });
    assert.equal(openedFolder(opened), '/srv/Store Logs');
  });

  test('reaches an Agent on another origin over plain http, by fetch and WebSocket', async () => {
    const agent = await startOriginServer();
    try {
      // The machine's own name is not "localhost" or an address, so a page the
      // web view held to be secure would have it blocked as mixed content.
      const name = hostname();
      const byName = (await lookup(name).catch(() => ({ address: '' }))).address.startsWith('127.');
      const urls = [`http://localhost:${agent.port}/api/version`];
      if (byName) urls.push(`http://${name}:${agent.port}/api/version`);
      else test.diagnostic(`${name} is not a loopback name here; checked localhost only`);
      const result = await session.executeAsync(
        `const [urls, wsUrl, done] = arguments;
         const texts = Promise.all(urls.map((u) =>
           fetch(u, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}' })
             .then((r) => r.text(), (e) => 'failed: ' + e)));
         const socket = new Promise((resolve) => {
           const ws = new WebSocket(wsUrl);
           ws.onopen = () => { ws.close(); resolve('open'); };
           ws.onerror = () => resolve('error');
         });
         Promise.all([texts, socket]).then(([t, s]) => done({ texts: t, socket: s }));`,
        [urls, `ws://localhost:${agent.port}/events`],
      );
      assert.deepEqual(result, {
        texts: urls.map(() => 'agent says hi'),
        socket: 'open',
      });
      const origins = new Set(agent.seen.map((r) => r.origin));
      assert.deepEqual([...origins], ['tovanel://localhost']);
      assert.ok(agent.seen.some((r) => r.kind === 'websocket'));
    } finally {
      await agent.stop();
    }
  });

  for (const { name, run: check } of windowCases) {
    test(name, () =>
      check(webDriverView(session), {
        origin: 'tovanel://localhost',
        foreign,
        openWindows: async () => (await consoleWindows()).length,
        dataFolder: path.join(dataHome, 'Silvanode.Desktop'),
        output: () => driver.stderr(),
        frameMessagesReachHost: true,
        rightClick: async () => {
          const [id] = await consoleWindows();
          await run('xdotool', ['mousemove', '--window', id, '400', '300', 'click', '3']);
        },
        contextMenus: popups,
      }),
    );
  }

  test('keeps local storage in the data folder across a restart', async () => {
    const nonce = `kept-${Date.now()}`;
    await session.execute('localStorage.setItem("tovanelWindowTest", arguments[0]);', [nonce]);
    await session.close();
    session = await driver.newSession();
    assert.equal(await session.execute('return localStorage.getItem("tovanelWindowTest");'), nonce);
    assert.ok(
      existsSync(path.join(dataHome, 'Silvanode.Desktop')),
      'profile not under XDG_DATA_HOME',
    );
  });

  test('keeps its profile in a subfolder, and moves an earlier profile there with its storage', async () => {
    const nonce = `moved-${Date.now()}`;
    await session.execute('localStorage.setItem("tovanelWindowTest", arguments[0]);', [nonce]);
    const folder = path.join(dataHome, 'Silvanode.Desktop');
    const profile = path.join(folder, 'webview');
    // WebKit's network process writes local storage on a timer of its own; the
    // move below is about a profile that holds the value, so wait for it.
    await waitFor(() => profileHolds(profile, nonce), { what: 'the value in the profile' });
    await session.close();
    assert.deepEqual(readdirSync(folder), ['webview']);
    // Lay the profile out as an earlier version did: in the data folder itself.
    for (const entry of readdirSync(profile)) {
      renameSync(path.join(profile, entry), path.join(folder, entry));
    }
    rmdirSync(profile);
    writeFileSync(path.join(folder, 'operator-notes.txt'), 'stays');

    session = await driver.newSession();
    assert.equal(await session.execute('return localStorage.getItem("tovanelWindowTest");'), nonce);
    assert.deepEqual(readdirSync(folder).sort(), ['operator-notes.txt', 'webview']);
  });
});

/** Whether a file below `folder` holds `text` (UTF-8 or UTF-16, as SQLite keeps it). */
function profileHolds(folder, text) {
  const wanted = [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')];
  return readdirSync(folder, { recursive: true, withFileTypes: true }).some((entry) => {
    if (!entry.isFile()) return false;
    const bytes = readFileSync(path.join(entry.parentPath ?? entry.path, entry.name));
    return wanted.some((w) => bytes.includes(w));
  });
}

describe('the window program', () => {
  test('two starts open two windows, and closing each ends its program with 0', async () => {
    const dataHome = tempDir('data');
    const env = { ...process.env, XDG_DATA_HOME: dataHome };
    const children = [0, 1].map(() => spawn(windowBinary, [], { env, stdio: 'ignore' }));
    try {
      const ids = [];
      for (const child of children) {
        const [id] = await waitFor(() => consoleWindows(child.pid).then((w) => w.length && w), {
          what: `the window of ${child.pid}`,
          timeoutMs: 20000,
        });
        ids.push(id);
      }
      assert.notEqual(ids[0], ids[1]);
      await closeWindow(ids[0]);
      assert.equal(await exited(children[0]), 0);
      assert.equal(children[1].exitCode, null, 'closing one window ended the other program');
      await closeWindow(ids[1]);
      assert.equal(await exited(children[1]), 0);
    } finally {
      await Promise.all(children.map((c) => stopChild(c, 'SIGKILL')));
      rmSync(dataHome, { recursive: true, force: true });
    }
  });

  test('without a display it ends with "error while running application: "', async () => {
    const child = spawn(windowBinary, [], {
      env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    const code = await exited(child);
    assert.notEqual(code, 0);
    assert.match(stderr, /^error while running application: /);
  });
});
