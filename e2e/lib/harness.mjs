// Shared harness for the browser and window tests: starts the Agent simulator
// and the console bridge on loopback, launches Debian's Chromium, and stops
// everything it started.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = process.env.TOVANEL_BUILD_DIR
  ? path.resolve(root, process.env.TOVANEL_BUILD_DIR)
  : path.join(root, 'build');

/**
 * Spawns a program and waits until a line of its standard output matches `ready`.
 * Resolves with { child, match, output() }; rejects when it exits first or after `timeoutMs`.
 */
export function spawnUntil(command, args, { ready, env = {}, timeoutMs = 20000, cwd = root } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, {
      cwd,
      env: { ...process.env, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let err = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${command} not ready after ${timeoutMs} ms\n${out}\n${err}`));
    }, timeoutMs);
    child.stderr.on('data', (d) => (err += d));
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(ready);
      if (m) {
        clearTimeout(timer);
        resolve({ child, match: m, output: () => ({ stdout: out, stderr: err }) });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${command} exited with ${code} before it was ready\n${out}\n${err}`));
    });
  });
}

/** A loopback port that was free a moment ago. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Ends a spawned child and waits for it. */
export function stopChild(child, signal = 'SIGTERM') {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill(signal);
  });
}

/**
 * A caller of a test Agent's control endpoints under `origin`/__control:
 * `control(path)` GETs, `control(path, body)` POSTs JSON; gives the parsed answer.
 */
export function controlClient(origin) {
  return async (p, body) => {
    const res = await fetch(`${origin}/__control/${p}`, {
      method: body === undefined ? 'GET' : 'POST',
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`control ${p}: ${res.status} ${text}`);
    return text ? JSON.parse(text) : null;
  };
}

/**
 * Starts the Agent simulator on an ephemeral loopback port.
 * Gives { origin, baseUrl, port, control(path, body?), stop() }.
 */
export async function startSimulator({ port = 0, args = [] } = {}) {
  const { child, match } = await spawnUntil(
    process.execPath,
    [path.join(root, 'agent-sim/src/main.js'), '--port', String(port), ...args],
    { ready: /Agent simulator at (http:\/\/127\.0\.0\.1:(\d+))\// },
  );
  const origin = match[1];
  return {
    origin,
    port: Number(match[2]),
    baseUrl: `${origin}/api`,
    control: controlClient(origin),
    child,
    stop: () => stopChild(child),
  };
}

/**
 * Starts console-bridge on an ephemeral loopback port. Gives { url, child,
 * output(), stop() }; `url` is the printed address, with the token that its
 * first request turns into the browser's cookie.
 */
export async function startBridge({ port = 0, env = {} } = {}) {
  const { child, match, output } = await spawnUntil(
    path.join(buildDir, 'bin/console-bridge'),
    ['--port', String(port)],
    { ready: /Console at (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+)\n/, env },
  );
  return { url: match[1], child, output, stop: () => stopChild(child) };
}

/** The Cookie header a browser sends once it has opened the bridge's printed address. */
export async function bridgeCookie(bridgeUrl) {
  const answer = await fetch(bridgeUrl, { redirect: 'manual' });
  await answer.arrayBuffer();
  return answer.headers.get('set-cookie').split(';')[0];
}

/** Launches Debian's Chromium headless, with a fresh profile that is removed on close. */
export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'tovanel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  return {
    context,
    newPage: () => context.newPage(),
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * Opens the console in a new page with the stored base URL set before any
 * script runs; `setUp(page)`, when given, runs before the page is loaded.
 */
export async function openConsole(browser, bridgeUrl, { baseUrl, path: route = '', setUp } = {}) {
  const page = await browser.newPage();
  await setUp?.(page);
  if (baseUrl !== undefined) {
    await page.addInitScript((url) => {
      if (!sessionStorage.getItem('__tovanelBaseUrlSet')) {
        localStorage.setItem('baseUrl', url);
        sessionStorage.setItem('__tovanelBaseUrlSet', '1');
      }
    }, baseUrl);
  }
  // The printed address's token comes along: the first request turns it into
  // the cookie and leads on to the route without it.
  const target = new URL(route, bridgeUrl);
  target.search = new URL(bridgeUrl).search;
  await page.goto(target.href);
  return page;
}
