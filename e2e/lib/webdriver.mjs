// A small W3C WebDriver client over fetch, for driving the console's real
// window through Debian's WebKitWebDriver (package webkit2gtk-driver). Only
// the loopback driver is ever contacted.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { buildDir, freePort, stopChild } from './harness.mjs';

/** The key under which WebDriver names an element in its answers. */
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** The window program that allows WebDriver automation. */
export const automationBinary = path.join(buildDir, 'bin/tovanel-agent-automation');

async function waitForDriver(base, child, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const res = await fetch(`${base}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`WebKitWebDriver not ready after ${timeoutMs} ms`);
}

/**
 * Starts WebKitWebDriver on a free loopback port. `env` is added to the
 * environment of the driver and so of every window program it starts.
 * Gives { newSession(), stop() }.
 */
export async function startDriver({ env = {}, timeoutMs = 10000 } = {}) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=local'], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const base = `http://127.0.0.1:${port}`;
  await waitForDriver(base, child, timeoutMs);

  async function call(method, route, body) {
    const res = await fetch(base + route, {
      method,
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) {
      const v = json.value || {};
      throw new Error(`WebDriver ${method} ${route}: ${v.error} ${v.message}\n${stderr}`);
    }
    return json.value;
  }

  /** Starts the window program and gives a session driving its window. */
  async function newSession(binary = automationBinary) {
    const value = await call('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } },
      },
    });
    const id = value.sessionId;
    const s = `/session/${id}`;
    const el = (element) => `${s}/element/${element[ELEMENT]}`;
    return {
      id,
      url: () => call('GET', `${s}/url`),
      /** Loads `url` in the window and waits for the page to load. */
      navigate: (url) => call('POST', `${s}/url`, { url }),
      /** The first element found by a W3C locator ("css selector", "xpath", "link text"). */
      find: (using, selector) => call('POST', `${s}/element`, { using, value: selector }),
      /** Clicks an element as the pointer would, scrolling it into view first. */
      click: (element) => call('POST', `${el(element)}/click`, {}),
      clear: (element) => call('POST', `${el(element)}/clear`, {}),
      /** Types `text` into an element, one key event after another. */
      type: (element, text) => call('POST', `${el(element)}/value`, { text }),
      /** Runs `script` (a function body; `arguments` holds `args`) and gives its value. */
      execute: (script, args = []) => call('POST', `${s}/execute/sync`, { script, args }),
      /** Like execute; the script ends by calling arguments[arguments.length - 1](value). */
      executeAsync: (script, args = []) => call('POST', `${s}/execute/async`, { script, args }),
      setScriptTimeout: (ms) => call('POST', `${s}/timeouts`, { script: ms }),
      setPageLoadTimeout: (ms) => call('POST', `${s}/timeouts`, { pageLoad: ms }),
      /** Ends the session, which closes the window and so ends the program. */
      close: () => call('DELETE', s),
    };
  }

  return { newSession, pid: child.pid, stop: () => stopChild(child), stderr: () => stderr };
}

/** Polls `check` until it gives a truthy value or `timeoutMs` passes. */
export async function waitFor(
  check,
  { timeoutMs = 10000, intervalMs = 100, what = 'condition' } = {},
) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await new Promise((r) => setTimeout(r, intervalMs));
  }
  throw new Error(`timed out waiting for ${what}; last: ${last}`);
}

/** The address of the console's start page inside its window. */
export const START_PAGE = 'tovanel://localhost/index.html';

/**
 * Points a newly opened window at the Agent at `baseUrl`: its first page has
 * already tried the default address, so the address is stored and the start
 * page loaded again.
 */
export async function pointWindowAt(session, baseUrl, { timeoutMs = 30000 } = {}) {
  await waitFor(() => session.execute('return document.readyState === "complete";'), {
    what: 'the first page',
    timeoutMs,
  });
  await session.execute('localStorage.setItem("baseUrl", arguments[0]);', [baseUrl]);
  await session.navigate(START_PAGE);
}
