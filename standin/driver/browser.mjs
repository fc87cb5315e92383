// The engine behind the stand-in: Debian's Chromium started headless on a
// given profile, or a browser the caller started and lends us.
import { spawn } from 'node:child_process';
import { connectCdp } from './cdp.mjs';

const DEVTOOLS = /DevTools listening on (ws:\/\/\S+)/;

/**
 * Starts Chromium on `profile`, headless, with remote debugging on
 * loopback, plus the browser arguments `args` (text, split at spaces).
 * Gives { url (the browser's DevTools WebSocket), exited (a promise), stop() }.
 */
export async function startChromium(profile, args = '') {
  const child = spawn(
    process.env.CHROMIUM || '/usr/bin/chromium',
    [
      '--headless=new',
      '--no-sandbox',
      '--disable-gpu',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // WebView2 has no pop-up blocker: every window.open reaches the program.
      '--disable-popup-blocking',
      '--remote-debugging-address=127.0.0.1',
      '--remote-debugging-port=0',
      `--user-data-dir=${profile}`,
      ...args.split(/\s+/).filter(Boolean),
      'about:blank',
    ],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  const exited = new Promise((r) => child.once('exit', () => r()));
  const url = await new Promise((resolve, reject) => {
    let err = '';
    const timer = setTimeout(() => fail(new Error(`Chromium did not start\n${err}`)), 30000);
    function fail(e) {
      clearTimeout(timer);
      child.kill('SIGKILL');
      reject(e);
    }
    child.stderr.on('data', (d) => {
      err += d;
      const m = err.match(DEVTOOLS);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.once('exit', (code) => fail(new Error(`Chromium exited with ${code}\n${err}`)));
    child.once('error', fail);
  });
  return {
    url,
    exited,
    /** Ends the browser (SIGKILL after 5 s) and waits for it. */
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}

/** Starts Chromium on `profile` and attaches to it; close() ends the browser. */
export async function launchChromium(profile, args = '') {
  const chromium = await startChromium(profile, args);
  const cdp = await connectCdp(chromium.url);
  return {
    cdp,
    version: await versionOf(cdp),
    exited: chromium.exited,
    async close() {
      await cdp.send('Browser.close').catch(() => {});
      await Promise.race([chromium.exited, new Promise((r) => setTimeout(r, 5000))]);
      await chromium.stop();
    },
  };
}

/** Attaches to the browser at DevTools endpoint `url`; close() leaves it running. */
export async function attachBrowser(url) {
  const cdp = await connectCdp(url);
  return {
    cdp,
    version: await versionOf(cdp),
    exited: cdp.closed,
    close: () => cdp.close(),
  };
}

/** The engine's version number, as WebView2's BrowserVersionString gives it. */
async function versionOf(cdp) {
  const { product } = await cdp.send('Browser.getVersion');
  return product.slice(product.indexOf('/') + 1);
}
