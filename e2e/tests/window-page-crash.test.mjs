// The real window when its page's process dies under it, as a crash would
// end it: the first time the console's page comes back and logs in again;
// a second time within the minute the run ends with its error line. A page
// process that stops answering is ended and the page loaded again after 30 s. The
// automation build of the program, started through WebKitWebDriver under
// Xvfb, against the Agent simulator on a loopback port. The driver's session
// ends with the page's process, so after a crash the page is seen from the
// simulator: a new login, and the dashboard's hub connection.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { waitForConnections, watchForNewLogin } from '../lib/dashboard-fixture.mjs';
import { fakeOpener } from '../lib/fake-opener.mjs';
import { startSimulator } from '../lib/harness.mjs';
import { descendants, running } from '../lib/processes.mjs';
import { START_PAGE, pointWindowAt, startDriver, waitFor } from '../lib/webdriver.mjs';
import { DASHBOARD_ROUTE } from '../../ui/services/routes.js';

const WINDOW_START_MS = 30000;

/**
 * The window program, started through the driver and logged in to a
 * simulator of its own, with what the cases look at.
 */
async function openWindow() {
  const dataHome = mkdtempSync(path.join(tmpdir(), 'tovanel-data-'));
  const opener = fakeOpener();
  const sim = await startSimulator();
  let driver;
  let session;
  let program;
  const removeAll = async () => {
    await driver?.stop();
    await sim.stop();
    rmSync(dataHome, { recursive: true, force: true });
    opener.remove();
  };
  try {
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
    await waitForConnections(sim, 1, { timeoutMs: WINDOW_START_MS });
  } catch (error) {
    await session?.close().catch(() => {});
    await removeAll();
    throw error;
  }

  const webProcesses = () =>
    descendants(program.pid).filter((p) => p.name.startsWith('WebKitWebProces'));
  return {
    session,
    program,
    stderr: () => driver.stderr(),
    /** The page's process, once there is one. */
    async pageProcess() {
      const [page] = await waitFor(() => webProcesses().length && webProcesses(), {
        what: "the page's process",
      });
      return page.pid;
    },
    /** Gives a function resolving once a page process other than `old` logged in again. */
    async loggedInAgain(old) {
      const loggedIn = await watchForNewLogin(sim, { timeoutMs: WINDOW_START_MS });
      return async () => {
        await waitFor(() => webProcesses().some((p) => p.pid !== old), {
          what: "a new page's process",
          timeoutMs: WINDOW_START_MS,
        });
        await loggedIn();
      };
    },
    async stop() {
      // The driver's session ended with the first page's process, so closing
      // it closes nothing: a window still open is ended here, or it would
      // outlive the driver.
      await session.close().catch(() => {});
      if (running(program.pid)) process.kill(program.pid, 'SIGTERM');
      await waitFor(() => !running(program.pid), { what: 'the end of the window program' });
      await removeAll();
    },
  };
}

describe("the window whose page's process crashes", () => {
  let window;
  before(async () => {
    window = await openWindow();
  });
  after(() => window?.stop());

  test('one crash loads the console again in a new process, and it logs in again', async () => {
    const crashed = await window.pageProcess();
    const back = await window.loggedInAgain(crashed);
    process.kill(crashed, 'SIGKILL'); // as a crash ends it
    await back();
    assert.ok(running(window.program.pid), 'the program ended');
    assert.match(
      window.stderr(),
      /the web view's process crashed: loading the console's page again/,
    );
    assert.doesNotMatch(window.stderr(), /error while running application/);
  });

  test('a second crash within the minute ends the run with its line', async () => {
    process.kill(await window.pageProcess(), 'SIGKILL');
    await waitFor(() => !running(window.program.pid), { what: 'the end of the run' });
    assert.match(
      window.stderr(),
      /error while running application: the web view's process crashed/,
    );
  });
});

describe("the window whose page's process stops answering", () => {
  let window;
  let stopped;
  before(async () => {
    window = await openWindow();
  });
  after(async () => {
    if (stopped && running(stopped)) process.kill(stopped, 'SIGKILL');
    await window?.stop();
  });

  test(
    'is loaded again in a new process after 30 s, and logs in again',
    { timeout: 120000 },
    async () => {
      stopped = await window.pageProcess();
      const back = await window.loggedInAgain(stopped);
      await window.session.setPageLoadTimeout(1000);
      process.kill(stopped, 'SIGSTOP');
      // WebKit notices an unanswering process when it is asked something: a
      // load, which the driver then gives up waiting for.
      await window.session.navigate(START_PAGE).catch(() => {});
      await waitFor(
        () => /stopped responding: loading the console's page again/.test(window.stderr()),
        {
          what: "the window's line",
          timeoutMs: 60000,
        },
      );
      await back();
      assert.ok(!running(stopped), 'the unanswering process was left running');
      assert.ok(running(window.program.pid), 'the program ended');
    },
  );
});
