// The bridge's memory while one tab stays open: the scripts it streams to the
// tab are let go once sent. Each reply here carries 1 MiB (an HTTP answer
// from a loopback server, as the page's own client asks for it); kept, 200 of
// them would add some 200 MiB to the bridge.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, startBridge } from '../lib/harness.mjs';

const MiB = 1024 * 1024;
const REPLIES = 200;
// Far above what the run leaves behind in the allocator, far below what it
// would hold were the replies kept.
const BOUND = 96 * MiB;

/** The resident memory of a process, in bytes. */
function residentBytes(pid) {
  const kB = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB$/m)[1];
  return Number(kB) * 1024;
}

// Runs in the page: `count` requests for `url`, one after the other, each
// answered through the tab's one event stream; gives the lengths received.
async function fetchMany([url, count]) {
  const call = (message) =>
    new Promise((resolve) => {
      const [callback, error] = crypto.getRandomValues(new Uint32Array(2));
      window[`_${callback}`] = (value) => resolve({ ok: true, value });
      window[`_${error}`] = (value) => resolve({ ok: false, value });
      window.chrome.webview.postMessage(
        JSON.stringify({ cmd: '__facility', module: 'Http', message, callback, error }),
      );
    });
  const { value: client } = await call({ cmd: 'createClient' });
  const lengths = [];
  for (let i = 0; i < count; i++) {
    const answer = await call({
      cmd: 'httpRequest',
      client,
      options: { method: 'GET', url, responseType: 2 },
    });
    lengths.push(answer.ok ? answer.value.data.length : -1);
  }
  return lengths;
}

describe('the bridge on one long-lived tab', () => {
  let server;
  let bridge;
  let browser;

  before(async () => {
    const body = 'x'.repeat(MiB);
    server = createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/plain' });
      res.end(body);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    bridge = await startBridge();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    server?.close();
  });

  test(`${REPLIES} replies of 1 MiB on one stream leave the bridge's memory about where it was`, async () => {
    const page = await browser.newPage();
    await page.goto(bridge.url);
    await page.waitForFunction(() => window.chrome?.webview);
    const url = `http://127.0.0.1:${server.address().port}/big`;
    // A few first, so that what the allocator keeps for one reply is counted
    // in the start figure.
    assert.deepEqual(await page.evaluate(fetchMany, [url, 5]), Array(5).fill(MiB));
    const start = residentBytes(bridge.child.pid);
    assert.deepEqual(await page.evaluate(fetchMany, [url, REPLIES]), Array(REPLIES).fill(MiB));
    const growth = residentBytes(bridge.child.pid) - start;
    assert.ok(
      growth < BOUND,
      `the bridge grew by ${(growth / MiB).toFixed(1)} MiB over ${REPLIES} replies`,
    );
    await page.close();
  });
});
