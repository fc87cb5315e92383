// The command channel through console-bridge in Chromium: the page posts
// command messages with window.chrome.webview.postMessage and the host answers
// by running a reply script in the tab. Everything listens on loopback.
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';
import { fakeOpener, openedFolder } from '../lib/fake-opener.mjs';
import { bridgeCookie, launchBrowser, startBridge } from '../lib/harness.mjs';
import { postCommand } from '../lib/page-commands.mjs';
import { LOG_FOLDER } from '../../ui/services/logFolder.js';

/** Posts one command from the page `target` and gives the reply. */
function call(target, cmd, args = {}) {
  return target.evaluate(`(${postCommand})(${JSON.stringify(cmd)}, ${JSON.stringify(args)})`);
}

/**
 * Sends the head of a request that announces `length` body bytes, then body
 * bytes until the bridge answers or closes; gives the status line, the bytes
 * sent and how long the answer took.
 */
function headThenBody(url, { host, headers = {}, length }) {
  const { hostname, port, pathname, search } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), hostname);
    const started = Date.now();
    let sent = 0;
    let answer = '';
    const chunk = Buffer.alloc(64 * 1024);
    const pump = () => {
      while (sent < length && !answer) {
        sent += chunk.length;
        if (!socket.write(chunk)) return socket.once('drain', pump);
      }
    };
    socket.on('connect', () => {
      const lines = [
        `POST ${pathname}${search} HTTP/1.1`,
        `Host: ${host}`,
        `Content-Length: ${length}`,
      ];
      for (const [k, v] of Object.entries(headers)) lines.push(`${k}: ${v}`);
      socket.write(`${lines.join('\r\n')}\r\n\r\n`);
      pump();
    });
    socket.on('data', (d) => {
      answer += d;
      if (answer.includes('\r\n\r\n')) {
        socket.destroy();
        resolve({ status: answer.split('\r\n')[0], sent, ms: Date.now() - started });
      }
    });
    socket.on('error', (e) => (answer ? undefined : reject(e)));
  });
}

/** Sends a raw request to the bridge with any Host header (fetch cannot set one). */
function rawRequest(url, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      let text = '';
      res.on('data', (d) => (text += d));
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

/** The token as the bridge gives it to its page's script, for the browser that holds the cookie. */
async function pageToken(bridgeUrl, cookie) {
  const answer = await fetch(new URL('/__tovanel/token', bridgeUrl), {
    headers: { Cookie: cookie },
  });
  assert.equal(answer.status, 200);
  return answer.text();
}

describe('command channel through the browser bridge', () => {
  let bridge;
  let browser;
  let page;
  let opener;

  before(async () => {
    // open_directory must never start a real file manager: a fake one
    // records what it is given instead.
    opener = fakeOpener({ format: '[%s]\\n' });
    bridge = await startBridge({ env: opener.env });
    browser = await launchBrowser();
    page = await browser.newPage();
    await page.goto(bridge.url);
    await page.waitForFunction(() => window.chrome?.webview);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    opener?.remove();
  });

  test('answers open_directory, its argument errors and unknown commands', async () => {
    const cases = [
      {
        cmd: 'open_directory',
        args: {},
        reply: {
          ok: false,
          value:
            'invalid args `path` for command `open_directory`: command open_directory missing required key path',
        },
      },
      {
        cmd: 'open_directory',
        args: { path: 5 },
        reply: {
          ok: false,
          value:
            'invalid args `path` for command `open_directory`: invalid type: integer `5`, expected a string',
        },
      },
      {
        cmd: 'openDirectory',
        args: {},
        reply: { ok: false, value: 'command openDirectory not found' },
      },
      { cmd: 'plugin:fs', args: {}, reply: { ok: false, value: 'plugin fs not found' } },
    ];
    // Only an absolute local folder path reaches the desktop.
    const refused = [
      ['file:///etc', 'a URL is not a folder path'],
      ['vscode://file/etc', 'a URL is not a folder path'],
      ['smb://server/share', 'a URL is not a folder path'],
      ['--help', 'a folder path may not start with "-"'],
      ['etc', 'not an absolute folder path'],
      [LOG_FOLDER, 'not an absolute folder path'],
      [process.execPath, 'not a folder'],
      ['/tmp/../' + process.execPath, 'not a folder'],
    ];
    for (const [folder, reason] of refused) {
      cases.push({
        cmd: 'open_directory',
        args: { path: folder },
        reply: { ok: false, value: `Failed to open directory: ${reason}` },
      });
    }
    for (const { cmd, args, reply } of cases) {
      assert.deepEqual(await call(page, cmd, args), reply, `${cmd} ${JSON.stringify(args)}`);
    }
    assert.equal(opener.opened(), '', 'a refused call started the file manager');
  });

  test('open_directory starts the file manager on the folder, spaces and all', async () => {
    // Missing folders too: what the file manager shows for one is its affair.
    const folder = '/srv/Store Logs/it\'s "here" #1';
    const reply = await call(page, 'open_directory', { path: folder });
    assert.deepEqual(reply, { ok: true, value: null });
    for (let i = 0; i < 100 && !opener.opened(); i++) await new Promise((r) => setTimeout(r, 50));
    const [argument, ...more] = opener.opened().split('\n').filter(Boolean);
    assert.deepEqual(more, [], 'one argument');
    assert.equal(openedFolder(argument.slice(1, -1)), folder);
  });

  test('two calls posted back to back are answered in order', async () => {
    const order = await page.evaluate(`(async () => {
      const post = ${postCommand};
      const seen = [];
      const first = post('first_unknown').then(() => seen.push('first'));
      const second = post('open_directory').then(() => seen.push('second'));
      await Promise.all([first, second]);
      return seen;
    })()`);
    assert.deepEqual(order, ['first', 'second']);
  });

  test('a reply that comes back after a reload only warns', async () => {
    const tab = await browser.newPage();
    // Hold the first page's script stream, so the reply to its call is still
    // on its way when the page reloads.
    let held = 0;
    await tab.route('**/__tovanel/events**', (route) =>
      held++ === 0 ? undefined : route.continue(),
    );
    await tab.goto(bridge.url);
    await tab.waitForFunction(() => window.chrome?.webview);
    // Listen before posting: the bridge may answer before a later listener starts.
    const accepted = tab.waitForResponse(
      (r) => r.url().includes('/__tovanel/command') && r.status() === 204,
    );
    const handles = await tab.evaluate(() => {
      window._9001 = () => (window.__answered = true);
      window._9002 = () => (window.__answered = true);
      window.chrome.webview.postMessage(
        JSON.stringify({ cmd: 'openDirectory', callback: 9001, error: 9002 }),
      );
      return [9001, 9002];
    });
    await accepted;

    const warnings = [];
    const errors = [];
    tab.on('console', (m) => warnings.push({ type: m.type(), text: m.text() }));
    tab.on('pageerror', (e) => errors.push(e));
    await tab.reload();
    const warning = await new Promise((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`no warning; saw ${JSON.stringify(warnings)}`)),
        10000,
      );
      const check = () => {
        const w = warnings.find((m) => m.text.includes(`_${handles[1]}`));
        if (w) {
          clearTimeout(timer);
          resolve(w);
        } else setTimeout(check, 50);
      };
      check();
    });
    assert.equal(warning.type, 'warning');
    assert.match(warning.text, /not found/);
    assert.equal(await tab.evaluate(() => window.__answered ?? false), false);
    assert.deepEqual(errors, []);
    await tab.close();
  });

  test('only the browser that opened the printed address gets the token', async () => {
    const { port } = new URL(bridge.url);
    const start = new URL(bridge.url);
    const page = new URL('/', bridge.url);
    const tokenUrl = new URL('/__tovanel/token', bridge.url);
    const token = start.searchParams.get('token');

    // The printed address sets the cookie once and leads on without the token.
    const opened = await rawRequest(start);
    assert.equal(opened.status, 303);
    const setCookie = await fetch(start, { redirect: 'manual' });
    assert.equal(setCookie.headers.get('location'), '/');
    assert.equal(
      setCookie.headers.get('set-cookie'),
      `tovanel_bridge_${port}=${token}; Path=/__tovanel; HttpOnly; SameSite=Strict`,
    );
    const cookie = await bridgeCookie(bridge.url);

    const wrong = `tovanel_bridge_${port}=${'0'.repeat(32)}`;
    // The page's files hold no secret: the browser sends the cookie to the
    // bridge's own paths only.
    const cases = [
      { name: 'the page', url: page, headers: {}, status: 200 },
      { name: 'a file', url: new URL('/index.html', bridge.url), headers: {}, status: 200 },
      { name: 'the token without the cookie', url: tokenUrl, headers: {}, status: 403 },
      { name: 'a wrong cookie', url: tokenUrl, headers: { Cookie: wrong }, status: 403 },
      {
        name: 'a wrong token in the address',
        url: new URL(`/?token=${'0'.repeat(32)}`, bridge.url),
        headers: {},
        status: 403,
      },
      {
        name: 'the cookie of another port',
        url: tokenUrl,
        headers: { Cookie: cookie.replace(`_${port}=`, `_${Number(port) + 1}=`) },
        status: 403,
      },
      { name: 'the cookie', url: tokenUrl, headers: { Cookie: cookie }, status: 200, token: true },
    ];
    for (const c of cases) {
      const answer = await rawRequest(c.url, {
        headers: { Host: `127.0.0.1:${port}`, ...c.headers },
      });
      assert.equal(answer.status, c.status, c.name);
      assert.equal(answer.text.includes(token), c.token === true, `${c.name}: token in the answer`);
    }
  });

  test('refuses command requests without the token or with a foreign Host, reaching no command', async () => {
    const cookie = await bridgeCookie(bridge.url);
    const token = await pageToken(bridge.url, cookie);
    const { port } = new URL(bridge.url);
    const message = JSON.stringify({
      cmd: 'open_directory',
      path: '/refused',
      callback: 1,
      error: 2,
    });
    const command = new URL('/__tovanel/command?tab=probe', bridge.url);
    const cases = [
      { name: 'no token', headers: { Cookie: cookie } },
      { name: 'wrong token', headers: { Cookie: cookie, 'X-Tovanel-Token': '0'.repeat(32) } },
      { name: 'token without the cookie', headers: { 'X-Tovanel-Token': token } },
      {
        name: 'foreign Host',
        headers: { Cookie: cookie, 'X-Tovanel-Token': token, Host: `evil.example:${port}` },
      },
      {
        name: 'rebound name',
        headers: {
          Cookie: cookie,
          'X-Tovanel-Token': token,
          Host: `localhost.evil.example:${port}`,
        },
      },
    ];
    for (const { name, headers } of cases) {
      const res = await rawRequest(command, { method: 'POST', headers, body: message });
      assert.equal(res.status, 403, name);
    }
    const events = new URL('/__tovanel/events?tab=probe', bridge.url);
    assert.equal(
      (await rawRequest(events, { headers: { Cookie: cookie } })).status,
      403,
      'event stream without the token',
    );
    assert.equal(
      (
        await rawRequest(new URL('/', bridge.url), {
          headers: { Cookie: cookie, Host: `evil.example:${port}` },
        })
      ).status,
      403,
      'page under a foreign Host',
    );

    // The same request with the token and the bridge's own Host goes through.
    const accepted = await rawRequest(command, {
      method: 'POST',
      headers: { Cookie: cookie, 'X-Tovanel-Token': token, Host: `localhost:${port}` },
      body: message,
    });
    assert.equal(accepted.status, 204);
    for (let i = 0; i < 100 && !opener.opened().includes('/refused'); i++) {
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.equal(opener.opened().match(/\/refused/g)?.length, 1);
  });

  test('turns requests away from their head alone and caps command bodies at 1 MiB', async () => {
    const cookie = await bridgeCookie(bridge.url);
    const token = await pageToken(bridge.url, cookie);
    const { port } = new URL(bridge.url);
    const command = new URL('/__tovanel/command?tab=probe', bridge.url).href;
    const GiB = 1024 ** 3;
    const cases = [
      {
        name: 'a 1 GiB post under a foreign Host',
        host: `evil.example:${port}`,
        length: GiB,
        status: 403,
      },
      {
        name: 'a 1 GiB post without the token',
        host: `127.0.0.1:${port}`,
        length: GiB,
        status: 403,
      },
      {
        name: 'a command of 1 MiB and one byte',
        host: `127.0.0.1:${port}`,
        headers: { Cookie: cookie, 'X-Tovanel-Token': token },
        length: 1024 * 1024 + 1,
        status: 413,
      },
      {
        name: 'a 1 GiB post to a page',
        url: new URL('/index.html', bridge.url).href,
        host: `127.0.0.1:${port}`,
        length: GiB,
        status: 405,
      },
    ];
    for (const c of cases) {
      const answer = await headThenBody(c.url ?? command, c);
      assert.match(answer.status, new RegExp(`^HTTP/1\\.1 ${c.status} `), c.name);
      // Answered long before the announced body could have been read.
      assert.ok(answer.sent < 64 * 1024 * 1024, `${c.name}: ${answer.sent} bytes went in first`);
    }

    // A command of exactly 1 MiB (its JSON padded with blanks) still runs.
    const message = JSON.stringify({
      cmd: 'open_directory',
      path: '/capped',
      callback: 1,
      error: 2,
    });
    const accepted = await rawRequest(command, {
      method: 'POST',
      headers: { Cookie: cookie, 'X-Tovanel-Token': token },
      body: message.padEnd(1024 * 1024, ' '),
    });
    assert.equal(accepted.status, 204);
    for (let i = 0; i < 100 && !opener.opened().includes('/capped'); i++) {
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.ok(opener.opened().includes('/capped'));
  });

  test('pages may not be framed, and diagnostics keep control characters out', async () => {
    const cookie = await bridgeCookie(bridge.url);
    const page = await fetch(new URL('/', bridge.url), { headers: { Cookie: cookie } });
    assert.equal(page.status, 200);
    assert.equal(page.headers.get('x-frame-options'), 'DENY');
    await page.text();
    const probe = await fetch(new URL('/probe%1B%5B2J%0Aforged%07', bridge.url), {
      headers: { Cookie: cookie },
    });
    await probe.text();
    // The line reaches us through a pipe, a moment after the answer.
    for (let i = 0; i < 100 && !bridge.output().stderr.includes('probe'); i++) {
      await new Promise((r) => setTimeout(r, 50));
    }
    const { stderr } = bridge.output();
    assert.ok(
      stderr.includes(
        'Asset `probe\\x1b[2J\\nforged\\x07` not found; fallback to probe\\x1b[2J\\nforged\\x07.html\n',
      ),
      stderr,
    );
    assert.doesNotMatch(stderr, /[\x00-\x09\x0b-\x1f\x7f]/);
  });
});
