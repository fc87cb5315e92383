// Which of the page's requests the Windows program answers, seen through the
// WebView2 stand-in: a worker's requests of the console's origin reach the
// program's resource handler on a runtime with the request source kinds
// (ICoreWebView2_22), and on an older runtime the program falls back to the
// deprecated filter and its page still loads.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { startDebuggableChromium } from '../lib/standin.mjs';
import {
  CONSOLE_ORIGIN,
  closeProgramWindow,
  consolePage,
  freshDataFolder,
  programFolder,
  recorded,
  standinUnavailable,
  startProgram,
} from '../lib/standin-program.mjs';

const START_MS = 60000;
const SOURCE_KINDS_ALL = 0xffffffff; // COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL

// A null skip still marks a suite skipped in node:test: give it a boolean or a reason.
const skip = standinUnavailable() ?? false;

/**
 * In the console's page: what a shared and a dedicated worker read from the
 * console's origin, and what the page itself reads there. Equal only when the
 * program's resource handler answered both. Up to `tries` workers, one after
 * the other, until one reads what the page read: Playwright, attached to the
 * same browser, may let a new worker run before the stand-in's driver
 * intercepts its requests (standin/PROTOCOL.md).
 */
async function readFromWorkerAndPage({ origin, tries }) {
  const url = `${origin}/index.html`;
  const page = await fetch(url).then((r) => r.text());
  const reader = (post) =>
    `fetch(${JSON.stringify(url)}).then((r) => r.text(), (e) => 'failed: ' + e).then((t) => ${post}(t));`;
  const blob = (script) => URL.createObjectURL(new Blob([script]));
  let worker;
  for (let i = 0; i < tries && worker !== page; i++) {
    const shared = new SharedWorker(blob(`onconnect = (c) => ${reader('c.ports[0].postMessage')}`));
    worker = await new Promise((resolve) => (shared.port.onmessage = (e) => resolve(e.data)));
  }
  const dedicated = new Worker(blob(reader('postMessage')));
  const fromDedicated = await new Promise(
    (resolve) => (dedicated.onmessage = (e) => resolve(e.data)),
  );
  return { worker, dedicated: fromDedicated, page };
}

describe("the Windows program answers its workers' requests", { skip }, () => {
  let exe;
  let dataFolder;
  let work;
  let browser;
  let playwright;

  before(async () => {
    dataFolder = await freshDataFolder();
    exe = programFolder();
    work = mkdtempSync(path.join(tmpdir(), 'tovanel-requests-'));
    browser = await startDebuggableChromium();
    playwright = await chromium.connectOverCDP(browser.url);
  });

  after(async () => {
    await playwright?.close().catch(() => {});
    await browser?.stop();
    if (dataFolder) rmSync(dataFolder, { recursive: true, force: true });
    if (exe) rmSync(path.dirname(exe), { recursive: true, force: true });
    if (work) rmSync(work, { recursive: true, force: true });
  });

  /** Runs the program in the test's browser; gives its filter ops and what the page and a worker read. */
  async function run(name, env, tries) {
    const record = path.join(work, `${name}.record`);
    const program = startProgram(exe, {
      cdpUrl: browser.url,
      env: { TOVANEL_STANDIN_RECORD: record, ...env },
    });
    let ended = false;
    program.exited.then(() => (ended = true));
    try {
      const page = await consolePage(playwright, { timeoutMs: START_MS });
      await page.waitForFunction(() => document.body.innerText.trim() !== '', null, {
        timeout: START_MS,
      });
      const read = await page.evaluate(readFromWorkerAndPage, { origin: CONSOLE_ORIGIN, tries });
      await closeProgramWindow();
      assert.equal(await program.exited, 0, program.output().stderr);
      const filters = recorded(record).filter((m) => m.op === 'addFilter');
      return { filters, read };
    } finally {
      // standin-run.sh acts on a signal only once the program is gone.
      if (!ended) await closeProgramWindow().catch(() => {});
      program.kill();
      await program.exited;
    }
  }

  test(
    "a shared worker's request of the console's origin is the program's to answer",
    { timeout: 2 * START_MS },
    async () => {
      const { filters, read } = await run('newest', {}, 5);
      assert.deepEqual(
        filters.map(({ uri, context, sourceKinds }) => ({ uri, context, sourceKinds })),
        [{ uri: `${CONSOLE_ORIGIN}/*`, context: 0, sourceKinds: SOURCE_KINDS_ALL }],
      );
      assert.match(read.page, /<html/i);
      assert.equal(read.worker, read.page);
      assert.equal(read.dedicated, read.page);
    },
  );

  test(
    'a runtime without the source kinds gets the deprecated filter, and the page still loads',
    { timeout: 2 * START_MS },
    async () => {
      const { filters, read } = await run(
        'older',
        { TOVANEL_STANDIN_WITHOUT_SOURCE_KINDS: '1' },
        1,
      );
      assert.deepEqual(
        filters.map(({ uri, context, sourceKinds }) => ({ uri, context, sourceKinds })),
        [{ uri: `${CONSOLE_ORIGIN}/*`, context: 0, sourceKinds: undefined }],
      );
      assert.match(read.page, /<html/i);
      // That runtime's filter does not see the shared worker: its request left
      // for the network. (A dedicated worker's would count as the page's here:
      // Playwright gives it a network id, see standin/PROTOCOL.md.)
      assert.notEqual(read.worker, read.page);
    },
  );
});
