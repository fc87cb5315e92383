// The console window's cases that hold for every platform's window: the GTK
// window (driven through WebKitWebDriver) and the Windows window under the
// WebView2 stand-in (driven through Playwright) both run them. A case sees
// the page through a small view, `run(fn, ...args)` (fn runs in the page,
// its awaited value comes back) and `url()`, and the window's own origin.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { postCommand } from './page-commands.mjs';

/** The page of a WebDriver session as a case's view. */
export function webDriverView(session) {
  return {
    run: (fn, ...args) =>
      session.executeAsync(
        `const done = arguments[arguments.length - 1];
         const args = Array.prototype.slice.call(arguments, 0, -1);
         Promise.resolve((${fn})(...args)).then(done);`,
        args,
      ),
    url: () => session.url(),
  };
}

/** A Playwright page as a case's view. */
export function playwrightView(page) {
  return {
    run: (fn, ...args) => page.evaluate(`(${fn})(...${JSON.stringify(args)})`),
    url: async () => page.url(),
  };
}

/** Posts one command message from the page and gives {ok, value}. */
export const invoke = (view, cmd, args = {}) => view.run(postCommand, cmd, args);

/** A loopback server that notes every request's path and Origin and accepts WebSockets. */
export async function startOriginServer() {
  const seen = [];
  const server = http.createServer((req, res) => {
    seen.push({ path: req.url, origin: req.headers.origin, kind: req.method });
    res.setHeader('Access-Control-Allow-Origin', req.headers.origin || '*');
    res.setHeader('Access-Control-Allow-Headers', 'content-type');
    res.end('agent says hi');
  });
  const upgraded = new Set();
  server.on('upgrade', (req, socket) => {
    upgraded.add(socket);
    seen.push({ path: req.url, origin: req.headers.origin, kind: 'websocket' });
    const accept = createHash('sha1')
      .update(req.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11')
      .digest('base64');
    socket.write(
      'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
        `Sec-WebSocket-Accept: ${accept}\r\n\r\n`,
    );
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    seen,
    stop: () =>
      new Promise((resolve) => {
        for (const socket of upgraded) socket.destroy();
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}

/** Clicks a link to `href` with a download attribute, as a user would. */
function clickDownload(href) {
  const link = document.createElement('a');
  link.href = href;
  link.download = 'kept.html';
  document.body.append(link);
  link.click();
  link.remove();
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Posts `messages` (command records) back to back, from the page itself or,
 * with `frame`, from an iframe of another origin (a sandboxed srcdoc frame)
 * through every channel the engine offers it, and gives every reply function call in order, [handle index, ok, value],
 * after `settleMs` of quiet. Reply functions stay in place, so a second
 * call of one shows too.
 */
function postAndCollect(messages, { frame = false, settleMs = 500 } = {}) {
  const calls = [];
  const records = messages.map((m, i) => {
    const [callback, error] = crypto.getRandomValues(new Uint32Array(2));
    window['_' + callback] = (value) => calls.push([i, true, value]);
    window['_' + error] = (value) => calls.push([i, false, value]);
    return JSON.stringify({ ...m, callback, error });
  });
  if (frame) {
    // The frame gets no shim of the host's, but the engine's own handlers
    // may still be there.
    const channels = [
      'window.chrome && window.chrome.webview',
      'window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovanel',
    ];
    const post = channels.map(
      (channel) =>
        `try { const c = ${channel}; if (c) for (const r of ${JSON.stringify(records)}) ` +
        `c.postMessage(r); } catch (e) {}`,
    );
    const iframe = document.createElement('iframe');
    iframe.sandbox = 'allow-scripts';
    iframe.srcdoc = `<script>${post.join('\n')}</script>`;
    document.body.appendChild(iframe);
  } else {
    for (const r of records) window.chrome.webview.postMessage(r);
  }
  return new Promise((resolve) => {
    let seen = -1;
    const tick = () => {
      if (calls.length === seen) return resolve(calls);
      seen = calls.length;
      setTimeout(tick, settleMs);
    };
    setTimeout(tick, settleMs);
  });
}

/**
 * The shared cases, in the order a window runs them. `context` holds
 * { origin (the window's own), foreign (a startOriginServer()),
 * openWindows() (the number of the program's windows or pages, optional),
 * newWindowMayLoad (a refused new window may have sent its first request),
 * dataFolder (the console's data folder, the Files scope), output() (the
 * program's standard error so far), frameMessagesReachHost (the engine hands
 * a frame's message to the host, which refuses it with a line; WebView2
 * delivers only the top-level document's), rightClick() (a right click in
 * the middle of the page, as the pointer makes it), contextMenus() (how
 * many default context menus the engine has shown so far) }.
 */
export const windowCases = [
  {
    name: 'answers an unknown command with its error text',
    async run(view) {
      assert.deepEqual(await invoke(view, 'openDirectory'), {
        ok: false,
        value: 'command openDirectory not found',
      });
    },
  },
  {
    name: 'answers two commands sent back to back once each, in order',
    async run(view) {
      const calls = await view.run(postAndCollect, [
        { cmd: 'open_directory' },
        { cmd: 'second_unknown' },
      ]);
      assert.deepEqual(calls, [
        [
          0,
          false,
          'invalid args `path` for command `open_directory`: ' +
            'command open_directory missing required key path',
        ],
        [1, false, 'command second_unknown not found'],
      ]);
    },
  },
  {
    name: 'refuses a message from a frame of another origin',
    async run(view) {
      const fromFrame = await view.run(postAndCollect, [{ cmd: 'framed_unknown' }], {
        frame: true,
        settleMs: 1000,
      });
      assert.deepEqual(fromFrame, [], 'the frame was answered');
      // The page itself is still answered.
      assert.equal((await invoke(view, 'nope')).value, 'command nope not found');
    },
  },
  {
    name: 'keeps every frame and the page on its own origin',
    async run(view, { origin, foreign }) {
      const away = `http://localhost:${foreign.port}`;
      await view.run((url) => {
        const frame = document.createElement('iframe');
        frame.src = url;
        document.body.appendChild(frame);
      }, `${away}/frame`);
      await pause(1000);
      assert.deepEqual(foreign.seen, [], 'a foreign subframe was loaded');
      await view.run((url) => {
        setTimeout(() => (location.href = url), 0);
      }, `${away}/top`);
      await pause(1000);
      assert.ok((await view.url()).startsWith(`${origin}/`), await view.url());
      assert.deepEqual(foreign.seen, [], 'the main frame left its origin');
      assert.equal((await invoke(view, 'nope')).value, 'command nope not found');
    },
  },
  {
    name: 'opens no window for window.open',
    async run(view, { origin, foreign, openWindows, newWindowMayLoad }) {
      const before = await openWindows?.();
      await view.run((url) => {
        window.open(url);
      }, `http://localhost:${foreign.port}/popup`);
      await pause(1000);
      if (!newWindowMayLoad) assert.deepEqual(foreign.seen, [], 'the new window loaded its page');
      foreign.seen.length = 0;
      if (openWindows) assert.equal(await openWindows(), before);
      assert.ok((await view.url()).startsWith(`${origin}/`));
    },
  },
  {
    name: "writes no file for a sandboxed frame's Fs.writeFile",
    async run(view, { dataFolder, output, frameMessagesReachHost }) {
      const name = `framed-${process.pid}-${Date.now()}.txt`;
      const file = path.join(dataFolder, name);
      const write = (contents) => ({
        module: 'Fs',
        message: { cmd: 'writeFile', path: name, contents },
      });
      const since = output().length;
      try {
        const fromFrame = await view.run(
          postAndCollect,
          [{ cmd: '__facility', ...write('from a frame') }],
          { frame: true, settleMs: 1000 },
        );
        assert.deepEqual(fromFrame, [], 'the frame was answered');
        assert.equal(existsSync(file), false, 'the frame wrote the file');
        if (frameMessagesReachHost) {
          assert.match(
            output().slice(since),
            /Command message dropped: it came from a frame, not from the console's page/,
          );
        }
        // The page itself writes there: the folder is the scope, and only the frame is refused.
        assert.deepEqual(await invoke(view, '__facility', write('from the page')), {
          ok: true,
          value: null,
        });
        assert.equal(readFileSync(file, 'utf8'), 'from the page');
      } finally {
        rmSync(file, { force: true });
      }
    },
  },
  {
    name: 'shows no context menu for a right click',
    async run(view, { rightClick, contextMenus }) {
      const before = await contextMenus();
      // The page still sees the click: only the engine's own menu is off.
      await view.run(() => {
        window.__rightClicks = 0;
        addEventListener('contextmenu', () => window.__rightClicks++);
      });
      await rightClick();
      await pause(1000);
      assert.equal(await view.run(() => window.__rightClicks), 1, 'the right click never came');
      assert.equal(await contextMenus(), before, 'a context menu was shown');
    },
  },
  {
    name: 'refuses a download, with a line',
    async run(view, { origin, output }) {
      const since = output().length;
      await view.run(clickDownload, `${origin}/index.html?download=${Date.now()}`);
      const refused = () => /Download of \S+ refused/.test(output().slice(since));
      const deadline = Date.now() + 10000;
      while (!refused() && Date.now() < deadline) await pause(100);
      assert.match(output().slice(since), /Download of \S+ refused: the window keeps no files/);
      assert.ok((await view.url()).startsWith(`${origin}/`));
    },
  },
];
