// The bridge's cookie in Chromium, against a neighbour: a web server of its
// own on another 127.0.0.1 port, as any local service (the Agent among them)
// is. Cookies ignore the port, so the neighbour's pages share the bridge's
// cookie jar: they must neither lock the console out nor receive its token.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, startBridge } from '../lib/harness.mjs';
import { postCommand } from '../lib/page-commands.mjs';

/** Posts one command from `page`; gives its reply, or 'no reply' after `ms`. */
function callWithin(page, cmd, ms = 5000) {
  return page.evaluate(
    `Promise.race([(${postCommand})(${JSON.stringify(cmd)}),
      new Promise((resolve) => setTimeout(() => resolve('no reply'), ${ms}))])`,
  );
}

describe("the bridge's cookie and its neighbours on 127.0.0.1", () => {
  let bridge;
  let bridgeOrigin;
  let bridgePort;
  let neighbour;
  let neighbourOrigin;
  let browser;
  const received = []; // the neighbour's requests: method, path and Cookie header

  before(async () => {
    bridge = await startBridge();
    bridgeOrigin = new URL(bridge.url).origin;
    bridgePort = new URL(bridge.url).port;
    neighbour = createServer((req, res) => {
      received.push({ method: req.method, url: req.url, cookie: req.headers.cookie ?? '' });
      if (req.url === '/toss') {
        // Cookies of the bridge's name, for each of its paths (sent before a
        // cookie of a shorter path), and one of the neighbour's own.
        const names = ['command', 'events', 'token'].map(
          (p) => `document.cookie = "tovanel_bridge_${bridgePort}=bogus; Path=/__tovanel/${p}";`,
        );
        res.writeHead(200, { 'content-type': 'text/html' });
        res.end(`<script>${names.join('\n')}
          document.cookie = "neighbour=1; Path=/";</script>`);
        return;
      }
      // The hub's answers, credentials allowed for the console's origin.
      res.writeHead(req.method === 'OPTIONS' ? 204 : 200, {
        'access-control-allow-origin': bridgeOrigin,
        'access-control-allow-credentials': 'true',
        'access-control-allow-headers': 'X-Requested-With, X-SignalR-User-Agent, Content-Type',
        'content-type': 'application/json',
      });
      res.end(
        req.method === 'OPTIONS'
          ? ''
          : '{"negotiateVersion":1,"connectionId":"c","connectionToken":"t","availableTransports":[]}',
      );
    });
    await new Promise((resolve) => neighbour.listen(0, '127.0.0.1', resolve));
    neighbourOrigin = `http://127.0.0.1:${neighbour.address().port}`;
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    neighbour?.close();
  });

  test("a neighbour's page cannot lock the console out with cookies of its name", async () => {
    const page = await browser.newPage();
    await page.goto(bridge.url);
    await page.waitForFunction(() => window.chrome?.webview);
    const expected = { ok: false, value: 'command before_the_toss not found' };
    assert.deepEqual(await callWithin(page, 'before_the_toss'), expected);

    const other = await browser.newPage();
    await other.goto(`${neighbourOrigin}/toss`);
    const jar = await browser.context.cookies(bridgeOrigin + '/__tovanel/command');
    assert.equal(
      jar.filter((c) => c.name === `tovanel_bridge_${bridgePort}`).length,
      2,
      'the bogus cookie sits beside the real one',
    );

    // After a reload the page asks for the token, its stream and its
    // commands with the bogus cookie sent first.
    await page.reload();
    await page.waitForFunction(() => window.chrome?.webview);
    assert.deepEqual(await callWithin(page, 'after_the_toss'), {
      ok: false,
      value: 'command after_the_toss not found',
    });
    await other.close();
    await page.close();
  });

  test("the hub's negotiation with another 127.0.0.1 port carries no bridge cookie", async () => {
    const other = await browser.newPage();
    await other.goto(`${neighbourOrigin}/toss`);
    await other.close();
    const page = await browser.newPage();
    await page.goto(bridge.url);
    await page.waitForFunction(() => window.chrome?.webview);
    await page.evaluate(async (url) => {
      // As the hub client negotiates: a credentialed POST with its headers.
      const answer = await fetch(url, {
        method: 'POST',
        credentials: 'include',
        headers: { 'X-Requested-With': 'XMLHttpRequest', 'X-SignalR-User-Agent': 'probe' },
      });
      await answer.text();
    }, `${neighbourOrigin}/events/negotiate?negotiateVersion=1`);
    const negotiation = received.find((r) => r.method === 'POST' && r.url.startsWith('/events'));
    assert.ok(negotiation, 'the negotiation reached the neighbour');
    // Credentials went along: the neighbour's own cookie arrived.
    assert.match(negotiation.cookie, /(^|; )neighbour=1(;|$)/);
    assert.doesNotMatch(negotiation.cookie, /tovanel_bridge_/);
    await page.close();
  });
});
