// The Windows console program, tovanel-agent.exe, under Wine with the
// WebView2 stand-in, against the Agent simulator on loopback. Its page is
// shown in a Chromium the test starts and drives through Playwright. One
// run of the program serves the cases in order, as an operator would go
// through them; a second run, on a Chromium the stand-in starts itself on
// the program's profile folder, shows what outlives a restart.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import {
  pushLocation,
  renameLocation,
  requestsTo,
  until,
  waitForConnections,
} from '../lib/dashboard-fixture.mjs';
import { startSimulator } from '../lib/harness.mjs';
import { startDebuggableChromium } from '../lib/standin.mjs';
import {
  CONSOLE_ORIGIN as ORIGIN,
  closeProgramWindow,
  consolePage,
  programFolder,
  standinUnavailable,
  startProgram,
  windowsPath,
  wineLocalAppData,
  wineProcessesWith,
} from '../lib/standin-program.mjs';
import { playwrightView, startOriginServer, windowCases } from '../lib/window-cases.mjs';
import { ADMIN_ROUTE, DASHBOARD_ROUTE } from '../../ui/services/routes.js';
import { LOG_FOLDER } from '../../ui/services/logFolder.js';

// Wine, Chromium and the first page together take a while on a busy machine.
const START_MS = 60000;

const skip = standinUnavailable();

describe('the Windows console window under the WebView2 stand-in', skip ? { skip } : {}, () => {
  let sim;
  let otherSim;
  let foreign;
  let browser;
  let playwright;
  let program;
  let exe;
  let page;
  let localAppData;
  let work;
  let explorerRecord;

  const barText = () =>
    page.locator('[data-testid="location-name"]').textContent({ timeout: START_MS });
  const waitForBar = (name) =>
    until(async () => (await barText().catch(() => null)) === name, {
      what: `"${name}" in the bar`,
      timeoutMs: START_MS,
    });
  const press = (label) => page.getByRole('button', { name: label, exact: true }).click();
  const programEnv = () => ({ TOVANEL_EXPLORER_RECORD: windowsPath(explorerRecord) });
  /** What the program sent the stand-in's driver, one object per message. */
  const sentTo = (record) =>
    readFileSync(record, 'utf8')
      .split('\n')
      .filter(Boolean)
      .map((line) => JSON.parse(line));
  const dataFolder = () => path.join(localAppData, 'Silvanode.Desktop');
  const profileFolder = () => path.join(dataFolder(), 'webview');
  const firstRecord = () => path.join(work, 'first-record');

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'tovanel-standin-test-'));
    explorerRecord = path.join(work, 'explorer-record');
    // The program's data folder is in the tests' Wine prefix: each run starts without one.
    localAppData = await wineLocalAppData();
    rmSync(dataFolder(), { recursive: true, force: true });
    sim = await startSimulator();
    await renameLocation(sim, 'Window Street Diner');
    foreign = await startOriginServer();
    exe = programFolder();
    // The page's storage is to be where the program keeps its profile, so
    // that the second run, in a Chromium of the stand-in's own, finds it.
    browser = await startDebuggableChromium({ profile: profileFolder() });
    playwright = await chromium.connectOverCDP(browser.url);
    // The first run is on a runtime without the profile's interfaces, so its
    // page reaches the Agent only by the program's PermissionRequested answer.
    program = startProgram(exe, {
      cdpUrl: browser.url,
      env: {
        ...programEnv(),
        TOVANEL_STANDIN_RECORD: firstRecord(),
        TOVANEL_STANDIN_WITHOUT_PROFILE: '1',
      },
    });
    page = await consolePage(playwright, { timeoutMs: START_MS });
  });

  after(async () => {
    program?.kill();
    await playwright?.close().catch(() => {});
    await browser?.stop();
    await sim?.stop();
    await otherSim?.stop();
    await foreign?.stop();
    if (localAppData) rmSync(dataFolder(), { recursive: true, force: true });
    if (work) rmSync(work, { recursive: true, force: true });
    if (exe) rmSync(path.dirname(exe), { recursive: true, force: true });
  });

  test('shows the start screen, then logs in and shows the dashboard', async () => {
    await page.waitForFunction(() => document.body.innerText.trim() !== '', null, {
      timeout: START_MS,
    });
    assert.equal(await page.evaluate(() => location.origin), ORIGIN);
    // The first start tried the default Agent address: point it at ours.
    await page.evaluate((url) => localStorage.setItem('baseUrl', url), sim.baseUrl);
    await page.evaluate(() => setTimeout(() => location.replace('/index.html'), 0));
    await page.waitForURL((url) => url.pathname === DASHBOARD_ROUTE, { timeout: START_MS });
    await waitForBar('Window Street Diner');
    assert.ok((await requestsTo(sim, '/api/actions/login')).length >= 1, 'no login reached');
  });

  test('a ConfigChanged from the hub reaches the bar', async () => {
    await waitForConnections(sim, 1, { timeoutMs: START_MS });
    await pushLocation(sim, 'Pier Seven Grill');
    await waitForBar('Pier Seven Grill');
    // The hub is on loopback: the program allowed it, for this run only (a
    // kept answer would outlive the rule that gave it).
    assert.deepEqual(
      sentTo(firstRecord())
        .filter((m) => m.op === 'permissionDecision')
        .map(({ state, savesInProfile }) => ({ state, savesInProfile })),
      [{ state: 1, savesInProfile: false }],
    );
  });

  test('"Open Logs" hands the log folder to the Windows folder\'s explorer.exe', async () => {
    await press('Open Logs');
    const [explorer] = await until(
      () => {
        const found = wineProcessesWith(LOG_FOLDER);
        return found.length > 0 && found;
      },
      { what: 'explorer.exe to run' },
    );
    for (const { pid } of wineProcessesWith(LOG_FOLDER)) process.kill(pid);
    assert.equal(explorer.program.toLowerCase(), 'c:\\windows\\explorer.exe');
    assert.deepEqual(explorer.args, [LOG_FOLDER]);
    // The explorer.exe planted beside the program never ran.
    assert.equal(existsSync(explorerRecord), false);
  });

  for (const { name, run } of windowCases) {
    test(name, () =>
      run(playwrightView(page), {
        origin: ORIGIN,
        foreign,
        openWindows: async () => playwright.contexts().flatMap((c) => c.pages()).length,
        // Playwright, a second client of the browser, may let a new page
        // start loading before the program has refused it.
        newWindowMayLoad: true,
        dataFolder: dataFolder(),
        output: () => program.output().stderr,
        frameMessagesReachHost: false,
        rightClick: () => page.mouse.click(400, 300, { button: 'right' }),
        contextMenus: () =>
          existsSync(firstRecord())
            ? readFileSync(firstRecord(), 'utf8')
                .split('\n')
                .filter((line) => line.includes('"shown":"contextMenu"')).length
            : 0,
      }),
    );
  }

  test('closing the window while a request is in flight ends the program with 0', async () => {
    otherSim = await startSimulator();
    await renameLocation(otherSim, 'Second Agent Kitchen');
    // A Refresh whose login the Agent leaves unanswered for now.
    await sim.control('next', { path: 'actions/login', delayMs: 30000, times: null });
    const before = (await requestsTo(sim, '/api/actions/login')).length;
    await press('Refresh');
    await until(async () => (await requestsTo(sim, '/api/actions/login')).length > before, {
      what: 'the slow request to reach the Agent',
    });
    // The next run is to start at another address.
    await page.evaluate((url) => localStorage.setItem('baseUrl', url), otherSim.baseUrl);
    await closeProgramWindow();
    assert.equal(await program.exited, 0, program.output().stderr);
    assert.doesNotMatch(
      program.output().stderr,
      /error while running application|exception|crash/i,
    );
  });

  test('keeps the base URL in its profile folder across a restart', async () => {
    // The page's storage is written out when the browser ends.
    await playwright.close();
    playwright = null;
    await browser.stop();
    browser = null;
    const record = path.join(work, 'standin-record');
    program = startProgram(exe, { env: { ...programEnv(), TOVANEL_STANDIN_RECORD: record } });
    await until(async () => (await requestsTo(otherSim, '/api/actions/login')).length >= 1, {
      what: 'a login at the kept address',
      timeoutMs: START_MS,
    });
    await waitForConnections(otherSim, 1, { timeoutMs: START_MS });
    const sent = sentTo(record);
    const hello = sent.find((m) => m.op === 'hello');
    assert.equal(realpathSync(hello.profile), realpathSync(profileFolder()));
    // This runtime has the profile's SetPermissionState: the console's origin
    // got loopback and the LAN before the page loaded, and nothing was asked.
    const ops = sent.map((m) => m.op);
    assert.deepEqual(
      sent
        .filter((m) => m.op === 'setPermission')
        .map(({ kind, origin, state }) => ({ kind, origin, state })),
      [
        { kind: 14, origin: ORIGIN, state: 1 },
        { kind: 13, origin: ORIGIN, state: 1 },
      ],
    );
    assert.ok(ops.lastIndexOf('setPermission') < ops.indexOf('navigate'), ops.join(' '));
    assert.ok(!ops.includes('permissionDecision'), ops.join(' '));
    await closeProgramWindow();
    assert.equal(await program.exited, 0, program.output().stderr);
  });
});
