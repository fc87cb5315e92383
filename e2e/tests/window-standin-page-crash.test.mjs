// The Windows window when its page's process crashes, under the WebView2
// stand-in against the Agent simulator: the stand-in reports the crash as the
// runtime does (a render-process failure, the page gone until the web view
// is navigated again). The first crash loads the console's page again and
// it logs in again; a second within the minute ends the run with its line.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { until, waitForConnections, watchForNewLogin } from '../lib/dashboard-fixture.mjs';
import { startSimulator } from '../lib/harness.mjs';
import { startDebuggableChromium } from '../lib/standin.mjs';
import {
  CONSOLE_ORIGIN as ORIGIN,
  consolePage,
  programFolder,
  standinUnavailable,
  startProgram,
  wineLocalAppData,
} from '../lib/standin-program.mjs';
import { DASHBOARD_ROUTE } from '../../ui/services/routes.js';

const START_MS = 60000;

// A null skip still marks a suite skipped in node:test: give it a boolean or a reason.
const skip = standinUnavailable() ?? false;

describe("the Windows window whose page's process crashes", { skip }, () => {
  let sim;
  let browser;
  let playwright;
  const watchers = [];
  let program;
  let exe;
  let dataFolder;

  /**
   * Crashes the console page's renderer, as its own fault would. Each crash
   * looks at the browser afresh: Playwright gives up on a page that crashed.
   */
  async function crashPage() {
    const watcher = await chromium.connectOverCDP(browser.url);
    watchers.push(watcher);
    const page = await consolePage(watcher, { timeoutMs: START_MS });
    const session = await page.context().newCDPSession(page);
    session.send('Page.crash').catch(() => {}); // the page is gone before it answers
  }

  before(async () => {
    dataFolder = path.join(await wineLocalAppData(), 'Silvanode.Desktop');
    rmSync(dataFolder, { recursive: true, force: true });
    sim = await startSimulator();
    exe = programFolder();
    browser = await startDebuggableChromium();
    playwright = await chromium.connectOverCDP(browser.url);
    program = startProgram(exe, { cdpUrl: browser.url });
    const page = await consolePage(playwright, { timeoutMs: START_MS });
    await page.waitForLoadState('load', { timeout: START_MS });
    // The first start tried the default Agent address: point it at ours.
    await page.evaluate((url) => localStorage.setItem('baseUrl', url), sim.baseUrl);
    await page.evaluate(() => setTimeout(() => location.replace('/index.html'), 0));
    await page.waitForURL((url) => url.pathname === DASHBOARD_ROUTE, { timeout: START_MS });
    await waitForConnections(sim, 1, { timeoutMs: START_MS });
  });

  after(async () => {
    program?.kill();
    await program?.exited;
    for (const watcher of watchers) await watcher.close().catch(() => {});
    await playwright?.close().catch(() => {});
    await browser?.stop();
    await sim?.stop();
    if (dataFolder) rmSync(dataFolder, { recursive: true, force: true });
    if (exe) rmSync(path.dirname(exe), { recursive: true, force: true });
  });

  test(
    'one crash loads the console again, and it logs in again',
    { timeout: 2 * START_MS },
    async () => {
      const loggedIn = await watchForNewLogin(sim, { timeoutMs: START_MS });
      await crashPage();
      await loggedIn();
      const { stderr } = program.output();
      assert.match(stderr, /the web view's process crashed: loading the console's page again/);
      assert.doesNotMatch(stderr, /error while running application/);
    },
  );

  test(
    'a second crash within the minute ends the run with its line',
    { timeout: START_MS },
    async () => {
      await crashPage();
      const code = await Promise.race([
        program.exited,
        new Promise((resolve) => setTimeout(() => resolve('still running'), 30000)),
      ]);
      assert.equal(code, 1, program.output().stderr);
      assert.match(
        program.output().stderr,
        /error while running application: the web view's process crashed/,
      );
    },
  );
});
