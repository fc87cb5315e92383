// The console in Chromium through console-bridge, against the real ASP.NET
// Core Agent peer: its SignalR hub over each transport, a restart of the
// service, and its CORS policy admitting or leaving out the console's origin.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, afterEach, before, describe, test } from 'node:test';
import { buildPeer, peerUnavailable, startPeer } from '../lib/agent-peer.mjs';
import { clientNavigate, toast, until, waitForToast } from '../lib/dashboard-fixture.mjs';
import { launchBrowser, openConsole, startBridge } from '../lib/harness.mjs';
import { DASHBOARD_ROUTE, REGISTER_ROUTE, START_ROUTE } from '../../ui/services/routes.js';

const skip = peerUnavailable() ?? false;
const TRANSPORTS = ['WebSockets', 'ServerSentEvents', 'LongPolling'];

const location = (page) => page.locator('nav').getByTestId('location-name');
const history = (page) => page.locator('.history');

const detail = (name, tag) => ({ name, syncTime: `${tag}-last`, nextSyncTime: `${tag}-next` });
const syncHistory = (tag) => ({
  configSync: detail('config sync', `c${tag}`),
  menuSync: detail('menu sync', `m${tag}`),
  item86Sync: detail('item86 sync', `i${tag}`),
  logSync: detail('log sync', `l${tag}`),
});

/** The peer's live hub connections. */
const live = async (peer) => (await peer.connections()).filter((c) => c.connected);

/** Waits for one live connection not in `known`; gives it. */
function newConnection(peer, known = new Set(), options = {}) {
  return until(
    async () => {
      const fresh = (await live(peer).catch(() => [])).filter((c) => !known.has(c.id));
      return fresh.length === 1 ? fresh[0] : null;
    },
    { what: 'a new hub connection', ...options },
  );
}

/** Pushes a ConfigChanged and a HistoryChanged and waits for both on the page. */
async function eventsReach(page, peer, tag) {
  await peer.pushLocation(`Pushed ${tag}`);
  await until(async () => (await location(page).innerText()) === `Pushed ${tag}`, {
    what: `the bar to show "Pushed ${tag}"`,
  });
  await peer.control('push', { target: 'HistoryChanged', argument: syncHistory(tag) });
  await until(async () => (await history(page).innerText()).includes(`l${tag}-next`), {
    what: `the cards to show the history ${tag}`,
  });
  const cards = await history(page).innerText();
  for (const time of [`c${tag}-last`, `m${tag}-next`, `i${tag}-last`]) {
    assert.ok(cards.includes(time), `${time} in ${cards}`);
  }
}

/**
 * Asks for a WebSocket at `url` from `origin`, as a page there would; gives
 * the status of the answer (101 when the upgrade is taken).
 */
function upgradeStatus(url, origin) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, {
      headers: {
        Connection: 'Upgrade',
        Upgrade: 'websocket',
        'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
        Origin: origin,
      },
    });
    req.on('upgrade', (res, socket) => {
      socket.destroy();
      resolve(res.statusCode);
    });
    req.on('response', (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    req.on('error', reject);
    req.end();
  });
}

describe('the console against the real ASP.NET Core Agent peer', { skip }, () => {
  let bridge;
  let browser;
  let peer;
  const pages = [];

  before(async () => {
    buildPeer();
    bridge = await startBridge();
    browser = await launchBrowser();
    peer = await startPeer({ origins: [new URL(bridge.url).origin] });
  });
  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await peer?.stop();
  });
  afterEach(async () => {
    await Promise.all(pages.splice(0).map((p) => p.close()));
  });

  async function open(path, baseUrl = peer.baseUrl) {
    const page = await openConsole(browser, bridge.url, { baseUrl, path });
    pages.push(page);
    return page;
  }

  test('logs in and shows the dashboard with the peer record', async () => {
    const page = await open(START_ROUTE);
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    await until(async () => (await location(page).innerText()) === 'Harbour Street Bistro', {
      what: 'the location name in the bar',
    });
    assert.ok((await history(page).innerText()).includes('Configuration'));
  });

  for (const transport of TRANSPORTS) {
    test(`over ${transport} alone: connects, and ConfigChanged and HistoryChanged reach the page`, async () => {
      await peer.restart({ transports: [transport] });
      const known = new Set((await peer.connections()).map((c) => c.id));
      const page = await open(DASHBOARD_ROUTE);
      const connection = await newConnection(peer, known);
      assert.equal(connection.transport, transport);
      await eventsReach(page, peer, transport);
      // Leaving the frame stops the connection, which ends it on the server too.
      await clientNavigate(page, REGISTER_ROUTE);
      await until(async () => (await live(peer)).length === 0, { what: 'the connection to end' });
    });
  }

  test('a restarted peer: the hub reconnects at the second attempt, 2 s on, and events flow again', async (t) => {
    await peer.restart({ transports: TRANSPORTS });
    const page = await open(DASHBOARD_ROUTE);
    const first = await newConnection(peer);
    assert.equal(first.transport, 'WebSockets');
    const downMs = 300;
    const stoppedAt = Date.now();
    await peer.restart({ downMs });
    // The attempt made at once finds the peer down, the one 2 s later finds it
    // back; the next would come only 10 s after that.
    const second = await newConnection(peer, new Set([first.id]), { timeoutMs: 20000 });
    const elapsed = Date.now() - stoppedAt;
    t.diagnostic(`reconnected ${elapsed} ms after the restart began`);
    assert.ok(elapsed >= 2000 && elapsed < 12000, `reconnected after ${elapsed} ms`);
    assert.notEqual(second.id, first.id);
    await eventsReach(page, peer, 'restart');
    // Nothing is shown while reconnecting.
    assert.equal(await toast(page).count(), 0);
  });

  test('a peer whose CORS policy leaves out the console origin: the negotiation failure is shown', async (t) => {
    const strict = await startPeer({ origins: ['http://127.0.0.1:1'] });
    try {
      const page = await open(START_ROUTE, strict.baseUrl);
      await page.waitForURL(`**${DASHBOARD_ROUTE}`);
      const shown = await waitForToast(page, /negotiation/);
      t.diagnostic(shown.message);
      assert.equal(shown.title, 'Error');
      assert.match(shown.message, /^Failed to complete negotiation with the server: \S/);
      // The login went through the host, which no CORS rule holds back.
      await until(async () => (await location(page).innerText()) === 'Harbour Street Bistro', {
        what: 'the record fetched by the dashboard',
      });
      assert.deepEqual(await strict.connections(), []);
    } finally {
      await strict.stop();
    }
  });

  test('WebSockets are taken only from the console origin, negotiated or not', async () => {
    await peer.restart({ transports: TRANSPORTS });
    const consoleOrigin = new URL(bridge.url).origin;
    const negotiated = async () => {
      const res = await fetch(`${peer.origin}/events/negotiate?negotiateVersion=1`, {
        method: 'POST',
      });
      return `?id=${(await res.json()).connectionToken}`;
    };
    const cases = [
      { origin: 'https://example.com', query: '', expected: 403 },
      { origin: 'https://example.com', query: await negotiated(), expected: 403 },
      { origin: 'http://127.0.0.1:1', query: '', expected: 403 },
      { origin: consoleOrigin, query: await negotiated(), expected: 101 },
    ];
    for (const { origin, query, expected } of cases) {
      const status = await upgradeStatus(`${peer.origin}/events${query}`, origin);
      assert.equal(status, expected, `${origin} ${query}`);
    }
  });
});
