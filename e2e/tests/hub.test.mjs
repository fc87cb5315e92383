// The dashboard frame's live event hub, in a browser through console-bridge,
// against the simulator's hub.
import assert from 'node:assert/strict';
import net from 'node:net';
import { describe, test } from 'node:test';
import {
  clientNavigate,
  dismissToast,
  toast,
  liveConnections,
  consoleForFile,
  until,
  waitForConnections,
  waitForToast,
} from '../lib/dashboard-fixture.mjs';
import {
  ADMIN_ROUTE,
  DASHBOARD_ROUTE,
  REGISTER_ROUTE,
  START_ROUTE,
} from '../../ui/services/routes.js';

const con = consoleForFile();

const location = (page) => page.locator('nav').getByTestId('location-name');
const invoke = (target, args) => con.sim.control('hub/invoke', { target, args });
const record = (locationName) => ({
  configuration: { locationName },
  syncStatus: 'Synced',
});

/** A port on loopback that nothing listens on. */
async function closedPort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

/** Lines the page writes to its console. */
function consoleLines(page) {
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  return lines;
}

describe('events', () => {
  test('ConfigChanged changes the location name in the bar at once, whatever the letter case', async () => {
    const page = await con.open(DASHBOARD_ROUTE);
    await waitForConnections(con.sim, 1);
    assert.equal(await location(page).innerText(), '');

    await invoke('ConfigChanged', [record('Dock 9'), 'ignored extra']);
    await until(async () => (await location(page).innerText()) === 'Dock 9', {
      what: 'Dock 9',
    });
    await invoke('configchanged', [record('Pier 4')]);
    await until(async () => (await location(page).innerText()) === 'Pier 4', {
      what: 'Pier 4',
    });
    // A target without handler changes nothing and breaks nothing.
    await invoke('SomethingElse', [record('Nowhere')]);
    await invoke('CONFIGCHANGED', [record('Quay 1')]);
    await until(async () => (await location(page).innerText()) === 'Quay 1', {
      what: 'Quay 1',
    });
  });

  test('HistoryChanged updates the cards and keeps the rest of the record', async () => {
    const page = await con.open(START_ROUTE);
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    await waitForConnections(con.sim, 1);
    const history = {
      configSync: {
        name: 'config sync',
        syncTime: 'c-last',
        nextSyncTime: 'c-next',
      },
      menuSync: {
        name: 'menu sync',
        syncTime: 'm-last',
        nextSyncTime: 'm-next',
      },
      item86Sync: {
        name: 'item86 sync',
        syncTime: 'i-last',
        nextSyncTime: 'i-next',
      },
      logSync: { name: 'log sync', syncTime: 'l-last', nextSyncTime: 'l-next' },
    };
    await invoke('HistoryChanged', [history]);
    const panel = page.locator('.history');
    await until(async () => (await panel.innerText()).includes('l-next'), {
      what: 'new history',
    });
    const text = await panel.innerText();
    for (const line of [
      'Config Sync',
      'Menu Sync',
      'Item86 Sync',
      'Log Sync',
      'c-last',
      'i-next',
    ]) {
      assert.ok(text.includes(line), `${line} in ${text}`);
    }
    assert.equal(await location(page).innerText(), 'Harbour Street Bistro');
  });

  test('a sync job run by the Agent reaches the page through the hub', async () => {
    const page = await con.open(START_ROUTE);
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    await waitForConnections(con.sim, 1);
    const { logSync } = await con.sim.control('run-job', { job: 'logSync' });
    await until(
      async () => (await page.locator('.history').innerText()).includes(logSync.syncTime),
      {
        what: 'the new log sync time',
      },
    );
  });
});

describe('connection lifetime', () => {
  test('Home and Admin keep one connection; logout stops it; returning starts exactly one', async () => {
    const page = await con.open(START_ROUTE);
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    const [first] = await waitForConnections(con.sim, 1);

    await page.getByRole('link', { name: 'Admin' }).click();
    await page.waitForURL(`**${ADMIN_ROUTE}`);
    await page.getByRole('link', { name: 'Home' }).click();
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    await page.getByRole('link', { name: 'Admin' }).click();
    await page.waitForURL(`**${ADMIN_ROUTE}`);
    assert.deepEqual(
      (await liveConnections(con.sim)).map((c) => c.id),
      [first.id],
    );

    await page.getByRole('button', { name: 'Logout' }).click();
    await page.waitForURL(`**${REGISTER_ROUTE}`);
    await waitForConnections(con.sim, 0);

    await page.getByLabel('Silvanode Login Code').fill('HSB-0042');
    await page.getByRole('button', { name: 'Register' }).click();
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    const [second] = await waitForConnections(con.sim, 1);
    assert.notEqual(second.id, first.id);
    const all = await con.sim.control('hub/connections');
    assert.equal(all.filter((c) => c.state === 'connected').length, 1);
  });

  test('a dropped connection reconnects and events flow again; only connection-layer lines are logged', async () => {
    const page = await con.open(DASHBOARD_ROUTE);
    const lines = consoleLines(page);
    const [first] = await waitForConnections(con.sim, 1);
    await con.sim.control('hub/drop', {});
    await until(
      async () => {
        const live = await liveConnections(con.sim);
        return live.length === 1 && live[0].id !== first.id ? live : null;
      },
      { what: 'a new connection' },
    );
    await invoke('ConfigChanged', [record('After the drop')]);
    await until(async () => (await location(page).innerText()) === 'After the drop', {
      what: 'the event after reconnecting',
    });

    const stamped =
      /^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\] (Information|Warning|Error|Critical): /;
    const hubLines = lines.filter((l) => stamped.test(l));
    assert.ok(
      hubLines.some((l) => l.includes('WebSocket connected to ws://127.0.0.1:')),
      hubLines.join('\n'),
    );
    assert.ok(
      hubLines.some((l) => l.includes('Connection disconnected with error')),
      hubLines.join('\n'),
    );
    // The hub layer's own diagnostics are dropped.
    for (const hubLayer of [
      'Using HubProtocol',
      'Connection reconnecting',
      'reconnected successfully',
    ]) {
      assert.ok(!lines.some((l) => l.includes(hubLayer)), `${hubLayer} was logged`);
    }
    // Nothing below Information is written.
    assert.ok(!lines.some((l) => /\] (Trace|Debug): /.test(l)));
  });

  test('a close message with allowReconnect leads to a new connection, without it the hub stays closed', async () => {
    const page = await con.open(DASHBOARD_ROUTE);
    const [first] = await waitForConnections(con.sim, 1);
    await con.sim.control('hub/close', { allowReconnect: true });
    await until(
      async () => {
        const live = await liveConnections(con.sim);
        return live.length === 1 && live[0].id !== first.id ? live : null;
      },
      { what: 'a reconnected connection' },
    );
    const known = new Set((await con.sim.control('hub/connections')).map((c) => c.id));
    await con.sim.control('hub/close', {});
    await waitForConnections(con.sim, 0);
    // The client does not come back: give it the time its first attempt would take.
    await new Promise((r) => setTimeout(r, 1500));
    const fresh = (await con.sim.control('hub/connections')).filter((c) => !known.has(c.id));
    assert.deepEqual(fresh, []);
    // The screens keep working.
    await page.getByRole('link', { name: 'Admin' }).click();
    await page.waitForURL(`**${ADMIN_ROUTE}`);
  });

  for (const transport of ['ServerSentEvents', 'LongPolling']) {
    test(`events arrive over ${transport} when only it is offered`, async () => {
      await con.sim.control('hub/transports', { transports: [transport] });
      const page = await con.open(DASHBOARD_ROUTE);
      const [c] = await waitForConnections(con.sim, 1);
      assert.equal(c.transport, transport);
      await invoke('ConfigChanged', [record(`Over ${transport}`)]);
      await until(async () => (await location(page).innerText()) === `Over ${transport}`, {
        what: `the event over ${transport}`,
      });
      // Leaving the frame ends the connection on the server too.
      await clientNavigate(page, REGISTER_ROUTE);
      await waitForConnections(con.sim, 0);
    });
  }
});

describe('failures', () => {
  test('the Agent down when the frame opens gives one negotiation notification, and no retry', async () => {
    const port = await closedPort();
    const page = await con.open(DASHBOARD_ROUTE, {
      baseUrl: `http://127.0.0.1:${port}/api`,
    });
    const shown = await waitForToast(page, /negotiation/);
    assert.equal(shown.title, 'Error');
    assert.match(shown.message, /^Failed to complete negotiation with the server: \S/);
    await dismissToast(page);
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await toast(page).count(), 0);
    // The screens still work without the hub.
    await page.getByRole('link', { name: 'Admin' }).click();
    await page.waitForURL(`**${ADMIN_ROUTE}`);
  });

  test('no offered transport fails the start with the client text', async () => {
    await con.sim.control('hub/transports', { transports: [] });
    const page = await con.open(DASHBOARD_ROUTE);
    assert.deepEqual(await waitForToast(page, /transports/), {
      title: 'Error',
      message: 'None of the transports supported by the client are supported by the server.',
    });
  });

  test('leaving the frame while the connection is being set up shows nothing', async () => {
    await con.sim.control('hub/silence', { silent: true, handshake: true });
    const page = await con.open(START_ROUTE);
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    await until(
      async () => (await con.sim.control('hub/connections')).some((c) => c.state === 'connected'),
      {
        what: 'a connection waiting for its handshake',
      },
    );
    await page.getByRole('link', { name: 'Admin' }).click();
    await page.getByRole('button', { name: 'Logout' }).click();
    await page.waitForURL(`**${REGISTER_ROUTE}`);
    await until(
      async () => (await con.sim.control('hub/connections')).every((c) => c.state === 'closed'),
      {
        what: 'the connection to end',
      },
    );
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await toast(page).count(), 0);
  });
});
