// Shared steps of the dashboard, registration, admin and hub browser tests:
// one simulator, one console bridge and one browser per test file, and small
// waits on what the page and the simulator's hub show.
import { after, afterEach, before } from 'node:test';
import { launchBrowser, openConsole, startBridge, startSimulator } from './harness.mjs';

/** Starts the simulator, the bridge (with `bridgeEnv`) and the browser. */
export async function startConsole({ bridgeEnv = {}, simArgs = [] } = {}) {
  const sim = await startSimulator({ args: simArgs });
  let bridge;
  let browser;
  try {
    bridge = await startBridge({ env: bridgeEnv });
    browser = await launchBrowser();
  } catch (e) {
    await bridge?.stop();
    await sim.stop();
    throw e;
  }
  const pages = [];
  return {
    sim,
    bridge,
    browser,
    /**
     * Opens the console at `path` with the simulator as the stored base URL;
     * `setUp(page)` runs before the page is loaded.
     */
    async open(path, { baseUrl = sim.baseUrl, setUp } = {}) {
      const page = await openConsole(browser, bridge.url, { baseUrl, path, setUp });
      pages.push(page);
      return page;
    },
    /** Closes the pages of the last test and puts the simulator back to its start state. */
    async reset() {
      await Promise.all(pages.splice(0).map((p) => p.close()));
      await sim.control('reset', {});
      await sim.control('hub/drop', {});
      await sim.control('hub/reset', {}); // also forgets the dropped connections
    },
    async stop() {
      await browser.close();
      await bridge.stop();
      await sim.stop();
    },
  };
}

/**
 * Starts one console for the test file and puts it back after every test:
 * gives the object that startConsole() fills in once the file's tests begin.
 */
export function consoleForFile(options) {
  const con = {};
  before(async () => Object.assign(con, await startConsole(options)));
  after(() => con.stop?.());
  afterEach(() => con.reset());
  return con;
}

/** Waits until `probe()` gives a truthy value, and gives it. */
export async function until(probe, { timeoutMs = 10000, what = 'condition' } = {}) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await probe();
    if (last) return last;
    if (Date.now() > end) throw new Error(`${what} not met within ${timeoutMs} ms`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** The simulator's hub connections that are open and past the handshake. */
export async function liveConnections(sim) {
  return (await sim.control('hub/connections')).filter(
    (c) => c.state === 'connected' && c.handshake,
  );
}

/** Waits until exactly `count` connections are live; gives them. */
export function waitForConnections(sim, count, options) {
  return until(
    async () => {
      const live = await liveConnections(sim);
      return live.length === count ? live : null;
    },
    { what: `${count} live hub connection(s)`, ...options },
  );
}

/** The notification toast of the application frame. */
export const toast = (page) => page.locator('.toast');

/** The shown toast as { title, message }, or null while it is hidden. */
export async function shownToast(page) {
  const t = toast(page);
  if (!(await t.isVisible())) return null;
  return {
    title: await t.locator('.title').innerText(),
    message: await t.locator('.message').innerText(),
  };
}

/** Waits for a toast whose message matches `pattern`; gives { title, message }. */
export function waitForToast(page, pattern) {
  return until(
    async () => {
      const shown = await shownToast(page).catch(() => null);
      return shown && pattern.test(shown.message) ? shown : null;
    },
    { what: `a toast matching ${pattern}` },
  );
}

/** Hides a shown toast with a click, so that the next one is told apart. */
export async function dismissToast(page) {
  if (await toast(page).isVisible()) await toast(page).click();
  await toast(page).waitFor({ state: 'hidden' });
}

/** Moves inside the page, as a link would, keeping the interface's state. */
export async function clientNavigate(page, path) {
  await page.evaluate((target) => {
    const a = document.createElement('a');
    a.href = target;
    document.body.append(a);
    a.click();
    a.remove();
  }, path);
  await page.waitForURL((url) => url.pathname === path);
}

/** The requests the simulator received on `path` since the last reset. */
export async function requestsTo(sim, path) {
  return (await sim.control('requests')).filter((r) => r.path === path);
}

/** The simulator's record with another location name. */
async function recordNamed(sim, locationName) {
  const { record } = await sim.control('state');
  return { ...record, configuration: { ...record.configuration, locationName } };
}

/** Renames the simulator's location. */
export const renameLocation = async (sim, locationName) =>
  sim.control('state', { record: await recordNamed(sim, locationName) });

/** Pushes a ConfigChanged with the location renamed, over the simulator's hub. */
export const pushLocation = async (sim, locationName) =>
  sim.control('hub/invoke', {
    target: 'ConfigChanged',
    args: [await recordNamed(sim, locationName)],
  });

/**
 * Notes the simulator's logins and hub connections now; gives a function
 * that resolves once the console has logged in again and its dashboard has
 * opened a new hub connection, as a page loaded anew does.
 */
export async function watchForNewLogin(sim, { timeoutMs }) {
  const logins = async () => (await requestsTo(sim, '/api/actions/login')).length;
  const connections = async () => (await liveConnections(sim)).map((c) => c.id);
  const loginsBefore = await logins();
  const connectedBefore = await connections();
  return async () => {
    await until(async () => (await logins()) > loginsBefore, { what: 'a new login', timeoutMs });
    await until(async () => (await connections()).some((id) => !connectedBefore.includes(id)), {
      what: "the dashboard's new hub connection",
      timeoutMs,
    });
  };
}
