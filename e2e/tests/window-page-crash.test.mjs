// The real window when its page's process dies under it, as a crash would
// end it: the first time the console's page comes back and logs in again;
// a second time within the minute the run ends with its error line. The
// automation build of the program, started through WebKitWebDriver under
// Xvfb, against the Agent simulator on a loopback port. The driver's session
// ends with the page's process, so after a crash the page is seen from the
// simulator: a new login, and the dashboard's hub connection.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { liveConnections, requestsTo } from '../lib/dashboard-fixture.mjs';
import { fakeOpener } from '../lib/fake-opener.mjs';
import { startSimulator } from '../lib/harness.mjs';
import { descendants, running } from '../lib/processes.mjs';
import { pointWindowAt, startDriver, waitFor } from '../lib/webdriver.mjs';
import { DASHBOARD_ROUTE } from '../../ui/services/routes.js';

const WINDOW_START_MS = 30000;

describe("the window whose page's process crashes", () => {
  let sim;
  let driver;
  let session;
  let dataHome;
  let opener;
  let program;

  const webProcesses = () =>
    descendants(program.pid).filter((p) => p.name.startsWith('WebKitWebProces'));

  const hubConnections = async () => (await liveConnections(sim)).map((c) => c.id);

  const logins = async () => (await requestsTo(sim, '/api/actions/login')).length;

  /** Kills the page's process, as a crash would end it. */
  async function crashPage() {
    const [page] = await waitFor(() => webProcesses().length && webProcesses(), {
      what: "the page's process",
    });
    process.kill(page.pid, 'SIGKILL');
    return page.pid;
  }

  before(async () => {
    dataHome = mkdtempSync(path.join(tmpdir(), 'tovanel-data-'));
    opener = fakeOpener();
    sim = await startSimulator();
    driver = await startDriver({ env: { XDG_DATA_HOME: dataHome, ...opener.env } });
    session = await driver.newSession();
    [program] = await waitFor(
      () => {
        const found = descendants(driver.pid).filter((p) => p.name.startsWith('tovanel-agent'));
        return found.length && found;
      },
      { what: 'the window program' },
    );
    await pointWindowAt(session, sim.baseUrl, { timeoutMs: WINDOW_START_MS });
    await waitFor(
      async () => (await session.execute('return location.pathname;')) === DASHBOARD_ROUTE,
      { what: 'the dashboard', timeoutMs: WINDOW_START_MS },
    );
    await waitFor(async () => (await hubConnections()).length, { what: 'the hub connection' });
  });

  after(async () => {
    await session?.close().catch(() => {});
    await driver?.stop();
    await sim?.stop();
    if (dataHome) rmSync(dataHome, { recursive: true, force: true });
    opener?.remove();
  });

  test('one crash loads the console again in a new process, and it logs in again', async () => {
    const before = await logins();
    const connected = await hubConnections();
    const crashed = await crashPage();
    await waitFor(() => webProcesses().some((p) => p.pid !== crashed), {
      what: "a new page's process",
      timeoutMs: WINDOW_START_MS,
    });
    await waitFor(async () => (await logins()) > before, {
      what: 'a login after the crash',
      timeoutMs: WINDOW_START_MS,
    });
    await waitFor(async () => (await hubConnections()).some((id) => !connected.includes(id)), {
      what: "the dashboard's new hub connection",
      timeoutMs: WINDOW_START_MS,
    });
    assert.ok(running(program.pid), 'the program ended');
    assert.match(
      driver.stderr(),
      /the web view's process crashed: loading the console's page again/,
    );
    assert.doesNotMatch(driver.stderr(), /error while running application/);
  });

  test('a second crash within the minute ends the run with its line', async () => {
    await crashPage();
    await waitFor(() => !running(program.pid), { what: 'the end of the run' });
    assert.match(
      driver.stderr(),
      /error while running application: the web view's process crashed/,
    );
  });
});
