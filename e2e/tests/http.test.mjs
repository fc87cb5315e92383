// The host's HTTP facility as the page reaches it: through console-bridge's
// command channel, to a loopback server started here.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, startBridge } from '../lib/harness.mjs';

// Calls a facility the way the page's own client does: two reply functions on
// the window, one message posted to the host.
function facilityCall([module, message]) {
  return new Promise((resolve) => {
    const handle = () => crypto.getRandomValues(new Uint32Array(1))[0];
    const callback = handle();
    const error = handle();
    window[`_${callback}`] = (value) => resolve({ ok: true, value });
    window[`_${error}`] = (value) => resolve({ ok: false, value });
    window.chrome.webview.postMessage(
      JSON.stringify({ cmd: '__facility', module, message, callback, error }),
    );
  });
}

describe('HTTP facility in the browser', () => {
  let server;
  let origin;
  const received = [];
  let bridge;
  let browser;
  let page;

  const call = (module, message) => page.evaluate(facilityCall, [module, message]);

  before(async () => {
    server = createServer((req, res) => {
      let body = '';
      req.on('data', (chunk) => (body += chunk));
      req.on('end', () => {
        received.push({
          method: req.method,
          url: req.url,
          headers: req.headers,
          body,
        });
        if (req.url === '/api/proto') {
          res.setHeader('__proto__', 'x');
          res.writeHead(200, { 'content-type': 'application/json' });
          res.end('{"__proto__":{"polluted":true},"b":1,"a":"\u2028"}');
          return;
        }
        if (req.url === '/api/missing') {
          res.writeHead(404, { 'content-type': 'application/json' });
          res.end('{"code":3,"message":"no such thing"}');
          return;
        }
        res.setHeader('set-cookie', ['a=1', 'b=2']);
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ syncStatus: 'Idle', echo: body }));
      });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    origin = `http://127.0.0.1:${server.address().port}`;
    bridge = await startBridge();
    browser = await launchBrowser();
    page = await browser.newPage();
    await page.goto(bridge.url);
    await page.waitForFunction(() => window.chrome?.webview?.postMessage);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await new Promise((resolve) => server?.close(resolve) ?? resolve());
  });

  test('the page creates a client and gets the response record back', async () => {
    const created = await call('Http', { cmd: 'createClient' });
    assert.equal(created.ok, true, JSON.stringify(created));
    assert.ok(Number.isInteger(created.value) && created.value >= 0 && created.value <= 0xffffffff);

    const answer = await call('Http', {
      cmd: 'httpRequest',
      client: created.value,
      options: {
        method: 'get',
        url: `${origin}/api/actions/newConfig`,
        headers: { 'Content-Type': 'application/json' },
        body: { type: 'Json', payload: {} },
        responseType: 2,
      },
    });
    assert.equal(answer.ok, true, JSON.stringify(answer));
    assert.equal(answer.value.url, `${origin}/api/actions/newConfig`);
    assert.equal(answer.value.status, 200);
    assert.deepEqual(JSON.parse(answer.value.data), {
      syncStatus: 'Idle',
      echo: '{}',
    });
    assert.equal(answer.value.headers['content-type'], 'application/json');
    assert.equal(answer.value.headers['set-cookie'], 'b=2');
    assert.deepEqual(answer.value.rawHeaders['set-cookie'], ['a=1', 'b=2']);

    const sent = received.at(-1);
    assert.equal(sent.method, 'GET');
    assert.equal(sent.body, '{}');
    assert.equal(sent.headers['content-type'], 'application/json');
    assert.equal(sent.headers['content-length'], '2');
    assert.equal(sent.headers.connection, 'close');
    assert.equal(sent.headers['accept-encoding'], 'gzip, deflate');
    assert.match(sent.headers['user-agent'], /^TovanelAgent\//);

    const missing = await call('Http', {
      cmd: 'httpRequest',
      client: created.value,
      options: { method: 'GET', url: `${origin}/api/missing`, responseType: 1 },
    });
    assert.equal(missing.ok, true, JSON.stringify(missing));
    assert.equal(missing.value.status, 404);
    assert.deepEqual(missing.value.data, { code: 3, message: 'no such thing' });
  });

  test('the page gets the record exactly as JSON.parse gives it', async () => {
    const { value: client } = await call('Http', { cmd: 'createClient' });
    // Looked at in the page: prototypes do not survive the trip back here.
    const seen = await page.evaluate(
      async ([client, url]) => {
        const answer = await new Promise((resolve) => {
          window._77001 = resolve;
          window._77002 = resolve;
          window.chrome.webview.postMessage(
            JSON.stringify({
              cmd: '__facility',
              module: 'Http',
              message: {
                cmd: 'httpRequest',
                client,
                options: { method: 'GET', url, responseType: 1 },
              },
              callback: 77001,
              error: 77002,
            }),
          );
        });
        return {
          headerIsOwn: Object.hasOwn(answer.headers, '__proto__'),
          header: answer.headers['__proto__'],
          rawHeaderIsOwn: Object.hasOwn(answer.rawHeaders, '__proto__'),
          rawHeadersPrototype: Object.getPrototypeOf(answer.rawHeaders) === Object.prototype,
          rawHeader: Object.getOwnPropertyDescriptor(answer.rawHeaders, '__proto__')?.value,
          bodyIsOwn: Object.hasOwn(answer.data, '__proto__'),
          bodyPrototype: Object.getPrototypeOf(answer.data) === Object.prototype,
          polluted: {}.polluted,
          data: JSON.stringify(answer.data),
        };
      },
      [client, `${origin}/api/proto`],
    );
    assert.deepEqual(seen, {
      headerIsOwn: true,
      header: 'x',
      rawHeaderIsOwn: true,
      rawHeadersPrototype: true,
      rawHeader: ['x'],
      bodyIsOwn: true,
      bodyPrototype: true,
      polluted: undefined,
      data: '{"__proto__":{"polluted":true},"b":1,"a":"\u2028"}',
    });
  });

  test('refusals and failures come back as texts', async () => {
    const { value: client } = await call('Http', { cmd: 'createClient' });
    const count = received.length;
    const refused = await call('Http', {
      cmd: 'httpRequest',
      client,
      options: { method: 'GET', url: 'http://agent-pc:9000/api/actions/login' },
    });
    assert.deepEqual(refused, {
      ok: false,
      value: 'url not allowed on the configured scope: http://agent-pc:9000/api/actions/login',
    });

    assert.deepEqual(await call('Http', { cmd: 'dropClient', client }), {
      ok: true,
      value: null,
    });
    const dropped = await call('Http', {
      cmd: 'httpRequest',
      client,
      options: { method: 'GET', url: `${origin}/api/x` },
    });
    assert.deepEqual(dropped, {
      ok: false,
      value: 'http client dropped or not initialized',
    });
    assert.equal(received.length, count);

    assert.deepEqual(await call('Clipboard', { cmd: 'readText' }), {
      ok: false,
      value:
        'The `Clipboard` module is not enabled. You must enable one of its APIs in the allowlist.',
    });
    assert.deepEqual(await call('Fs', { cmd: 'removeFile', path: 'x' }), {
      ok: false,
      value: "'fs > removeFile' not in the allowlist",
    });
  });
});
