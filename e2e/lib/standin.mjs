// Test-side helpers for the WebView2 stand-in: its driver started on
// loopback, and a Chromium with remote debugging for the driver to show its
// page in (and the test to look at).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { root, spawnUntil, stopChild } from './harness.mjs';
import { startChromium } from '../../standin/driver/browser.mjs';

export const driverScript = path.join(root, 'standin/driver/driver.mjs');

/**
 * Starts the driver; `args` go to it (e.g. ['--cdp', url]). Gives
 * { address ("127.0.0.1:PORT"), output(), stop() }.
 */
export async function startStandinDriver(args = []) {
  const { child, match, output } = await spawnUntil(
    process.execPath,
    ['--experimental-websocket', '--no-warnings', driverScript, ...args],
    { ready: /Stand-in driver at (127\.0\.0\.1:\d+)/ },
  );
  return { address: match[1], output, stop: () => stopChild(child) };
}

/**
 * Starts a headless Chromium on `profile`, or on a fresh profile that stop()
 * removes. Gives { url (its DevTools WebSocket), stop() }.
 */
export async function startDebuggableChromium({ profile } = {}) {
  const folder = profile ?? mkdtempSync(path.join(tmpdir(), 'tovanel-chromium-'));
  const chromium = await startChromium(folder);
  return {
    url: chromium.url,
    async stop() {
      await chromium.stop();
      if (profile) return;
      // Chromium's helper processes may outlive it by a moment, still writing;
      // a profile still busy after that is left in the temporary folder
      // rather than failing the test it served.
      try {
        rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
      } catch (error) {
        console.warn(`test browser profile left in ${folder}: ${error.message}`);
      }
    },
  };
}
