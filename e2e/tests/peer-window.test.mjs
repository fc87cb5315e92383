// The console in its real window (WebKitWebDriver under Xvfb) against the
// real ASP.NET Core Agent peer, whose CORS policy admits only the window's
// own origin: the hub connects from that origin with credentials, and a
// pushed event reaches the bar.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { buildPeer, peerUnavailable, startPeer } from '../lib/agent-peer.mjs';
import { pointWindowAt, startDriver, waitFor } from '../lib/webdriver.mjs';

const skip = peerUnavailable() ?? false;
// A fresh window on a busy machine takes a while to log in and draw.
const WINDOW_START_MS = 30000;

const barText = (session) =>
  session.execute(
    'return document.querySelector(\'[data-testid="location-name"]\')?.textContent ?? null;',
  );

describe('the console window against the real ASP.NET Core Agent peer', { skip }, () => {
  let peer;
  let driver;
  let session;
  let dataHome;

  before(async () => {
    buildPeer();
    dataHome = mkdtempSync(path.join(tmpdir(), 'tovanel-data-'));
    peer = await startPeer(); // admits the window's origin alone
    driver = await startDriver({ env: { XDG_DATA_HOME: dataHome } });
    session = await driver.newSession();
    await pointWindowAt(session, peer.baseUrl, { timeoutMs: WINDOW_START_MS });
  });

  after(async () => {
    await session?.close().catch(() => {});
    await driver?.stop();
    await peer?.stop();
    if (dataHome) rmSync(dataHome, { recursive: true, force: true });
  });

  test("the window's origin passes the peer's CORS policy with credentials", async () => {
    assert.equal(await session.execute('return location.origin;'), 'tovanel://localhost');
    await waitFor(async () => (await barText(session)) === 'Harbour Street Bistro', {
      what: 'the dashboard with the location name',
      timeoutMs: WINDOW_START_MS,
    });
    const [connection] = await waitFor(
      async () => {
        const live = (await peer.connections()).filter((c) => c.connected);
        return live.length === 1 && live;
      },
      { what: 'a hub connection from the window' },
    );
    assert.equal(connection.transport, 'WebSockets');

    await peer.pushLocation('Window Peer Cafe');
    await waitFor(async () => (await barText(session)) === 'Window Peer Cafe', {
      what: 'the pushed name in the bar',
    });
  });

  test('long polling, whose every poll is a credentialed cross-origin request, carries events too', async () => {
    const known = new Set((await peer.connections()).map((c) => c.id));
    await peer.restart({ transports: ['LongPolling'] });
    const connection = await waitFor(
      async () => (await peer.connections()).find((c) => c.connected && !known.has(c.id)),
      { what: 'the reconnected hub connection', timeoutMs: 20000 },
    );
    assert.equal(connection.transport, 'LongPolling');
    await peer.pushLocation('Polled Cafe');
    await waitFor(async () => (await barText(session)) === 'Polled Cafe', {
      what: 'the name pushed over long polling in the bar',
    });
  });
});
