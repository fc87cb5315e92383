// The whole console in its real window: the automation build of the program,
// driven through WebKitWebDriver under Xvfb, against the Agent simulator on a
// loopback port. One window serves the cases in order, as an operator would
// go through them; it is started once more only to see what outlives a
// restart. Each run has its own web-view data folder and its own fake opener.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  pushLocation,
  renameLocation,
  requestsTo,
  waitForConnections,
} from '../lib/dashboard-fixture.mjs';
import { fakeOpener } from '../lib/fake-opener.mjs';
import { startSimulator } from '../lib/harness.mjs';
import { pointWindowAt, startDriver, waitFor } from '../lib/webdriver.mjs';
import { ADMIN_ROUTE, DASHBOARD_ROUTE } from '../../ui/services/routes.js';
import { LOG_FOLDER } from '../../ui/services/logFolder.js';

// A fresh window on a busy machine takes a while to log in and draw.
const WINDOW_START_MS = 30000;

/** Waits for the first element that `using`/`selector` finds. */
const element = (session, using, selector, what) =>
  waitFor(() => session.find(using, selector), { what });

/**
 * Clicks the element once it is there and takes the click: a screen that is
 * still fading in may refuse it for a moment.
 */
const clickWhenReady = (session, using, selector, what) =>
  waitFor(
    async () => {
      await session.click(await session.find(using, selector));
      return true;
    },
    { what: `a click on ${what}` },
  );

const press = (session, label) =>
  clickWhenReady(session, 'xpath', `//button[normalize-space()='${label}']`, `"${label}"`);

/** Follows a link of the bar and waits for its route. */
async function follow(session, label, route) {
  await clickWhenReady(session, 'link text', label, `the "${label}" link`);
  await waitForRoute(session, route);
}

const route = (session) => session.execute('return location.pathname;');

const waitForRoute = (session, expected, options) =>
  waitFor(async () => (await route(session)) === expected, {
    what: `route ${expected}`,
    ...options,
  });

const barText = (session) =>
  session.execute(
    'return document.querySelector(\'[data-testid="location-name"]\')?.textContent ?? null;',
  );

const waitForBar = (session, name, options) =>
  waitFor(async () => (await barText(session)) === name, {
    what: `"${name}" in the bar`,
    ...options,
  });

/** The admin screen's configuration block, line by line, trailing blanks dropped. */
async function configLines(session) {
  // innerText, as the driver's own element text runs the list items together.
  const text = await session.execute('return document.querySelector("pre")?.innerText ?? "";');
  return text.split('\n').map((line) => line.trimEnd());
}

describe('the console in its window, against the Agent simulator', () => {
  let sim;
  let otherSim;
  let driver;
  let session;
  let dataHome;
  let opener;

  before(async () => {
    dataHome = mkdtempSync(path.join(tmpdir(), 'tovanel-data-'));
    opener = fakeOpener();
    sim = await startSimulator();
    await renameLocation(sim, 'Window Street Diner');
    driver = await startDriver({ env: { XDG_DATA_HOME: dataHome, ...opener.env } });
    session = await driver.newSession();
    await pointWindowAt(session, sim.baseUrl, { timeoutMs: WINDOW_START_MS });
  });

  after(async () => {
    await session?.close().catch(() => {});
    await driver?.stop();
    await sim?.stop();
    await otherSim?.stop();
    if (dataHome) rmSync(dataHome, { recursive: true, force: true });
    opener?.remove();
  });

  test('logs in by itself and shows the dashboard with the location name in the bar', async () => {
    await waitForRoute(session, DASHBOARD_ROUTE, { timeoutMs: WINDOW_START_MS });
    await waitForBar(session, 'Window Street Diner');
    assert.ok((await requestsTo(sim, '/api/actions/login')).length >= 1, 'no login reached');
  });

  test('"Admin" shows the service address and the configuration as readable keys', async () => {
    await follow(session, 'Admin', ADMIN_ROUTE);
    const lines = await waitFor(
      async () => {
        const shown = await configLines(session);
        return shown.includes('Location Name: Window Street Diner') && shown;
      },
      { what: 'the configuration tree' },
    );
    for (const line of [
      `Agent Service Url: ${sim.baseUrl}`,
      'Store Id: HSB-0042',
      'Pos Type: 1',
      'Pos Config:',
      'In Store Ordering: false',
      'Terminal Count: 4',
    ]) {
      assert.ok(lines.includes(line), `${line} missing from\n${lines.join('\n')}`);
    }
    assert.equal(lines.filter((l) => l.startsWith('Agent Service Url:')).length, 1);
  });

  test('a ConfigChanged from the hub changes the bar and the open screen at once', async () => {
    // The hub is reached from the window's private origin, so this also
    // shows the service's cross-origin answers admitting it.
    await waitForConnections(sim, 1);
    await pushLocation(sim, 'Pier Seven Grill');
    await waitForBar(session, 'Pier Seven Grill');
    await waitFor(
      async () => (await configLines(session)).includes('Location Name: Pier Seven Grill'),
      { what: 'the new name in the configuration tree' },
    );
  });

  test('"Open Logs" does not hand the Windows log folder to the Linux desktop', async () => {
    // The folder is a Windows path: here it is no absolute folder path, so
    // the host refuses it rather than have the desktop guess at it.
    await follow(session, 'Home', DASHBOARD_ROUTE);
    await press(session, 'Open Logs');
    await waitFor(
      () =>
        session.execute('return document.body.innerText.includes(arguments[0]);', [
          'Failed to open folder: Failed to open directory: not an absolute folder path',
        ]),
      { what: `the refusal of ${LOG_FOLDER}` },
    );
    assert.equal(opener.opened(), '');
  });

  test('an Agent restarted on the same port: requests and the hub work again', async () => {
    await waitForConnections(sim, 1);
    const { port } = sim;
    await sim.stop();
    // Back promptly, so that one of the hub's first reconnect attempts finds it.
    sim = await startSimulator({ port });

    await renameLocation(sim, 'Back After Restart');
    await press(session, 'Refresh');
    await waitForBar(session, 'Back After Restart');

    // Attempts come at once, then 2 and 10 s after each failure.
    await waitForConnections(sim, 1, { timeoutMs: 45000 });
    await pushLocation(sim, 'Pushed After Restart');
    await waitForBar(session, 'Pushed After Restart');
  });

  test('a base URL changed in the host URL switcher is kept across a restart', async () => {
    otherSim = await startSimulator();
    await renameLocation(otherSim, 'Second Agent Kitchen');
    await follow(session, 'Admin', ADMIN_ROUTE);
    await press(session, 'Change Host Url');
    const field = await element(
      session,
      'css selector',
      'input[aria-label="Agent service URL"]',
      'the address field',
    );
    await session.clear(field);
    await session.type(field, `http://127.0.0.1:${otherSim.port}`);
    await press(session, 'Change Url');
    // The switcher adds "/api"; the field and the tree's first line follow the store.
    await waitFor(
      async () =>
        (await session.execute('return arguments[0].value;', [field])) === otherSim.baseUrl,
      { what: 'the stored address in the field' },
    );
    assert.ok((await configLines(session)).includes(`Agent Service Url: ${otherSim.baseUrl}`));

    await session.close();
    session = await driver.newSession();
    assert.equal(
      await session.execute('return localStorage.getItem("baseUrl");'),
      otherSim.baseUrl,
    );
    // The new run logs in at the kept address, and its hub follows it.
    await waitForRoute(session, DASHBOARD_ROUTE, { timeoutMs: WINDOW_START_MS });
    await waitForBar(session, 'Second Agent Kitchen');
    await waitForConnections(otherSim, 1);
    assert.ok((await requestsTo(otherSim, '/api/actions/login')).length >= 1);
  });
});
