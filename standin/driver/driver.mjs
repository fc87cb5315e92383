#!/usr/bin/env node
// The Linux side of a WebView2 stand-in used only by tests, never shipped:
// a test build of WebView2Loader.dll, loaded by a Windows program under
// Wine, reaches this driver over loopback TCP (the address in
// TOVANEL_STANDIN), and the driver shows the program's web view in Debian's
// Chromium through the DevTools protocol. One TCP connection is one
// WebView2 environment with one web view.
//
// Usage: node --experimental-websocket driver.mjs [--cdp WS_URL] [--record FILE]
//          [--hold-hello FILE] [--hold-create-view FILE] [--port PORT]
//   Prints "Stand-in driver at 127.0.0.1:PORT" once it listens.
//   --cdp     show the page in a new tab of the browser at this DevTools
//             WebSocket address instead of starting a headless Chromium on the
//             program's profile folder.
//   --record  append every message the program sends, one JSON line each
//             (bodies replaced by their length), so a test can read what the
//             program asked for, e.g. its settings; and a line
//             {"shown":"contextMenu"} for each right click that the runtime
//             would answer with its default menu (the menu is not enforced).
//             A setting made once the first navigation has started applies
//             only from the next navigation, as WebView2's do.
//   --hold-hello  answer `hello` (its browser started) only once FILE exists,
//             so a test can close the program's window while its environment
//             is still coming; prints "Stand-in driver holds hello until
//             FILE exists" when it starts waiting.
//   --hold-create-view  the same for `createView` (the page is made, the
//             answer waits), so a test can close the window while its web
//             view is being made.
//   --port    listen on this loopback port instead of any free one.
//
// The wire, every op, event and answer with its fields: ../PROTOCOL.md.
import { appendFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { attachBrowser, launchChromium } from './browser.mjs';
import { filterSet } from './filters.mjs';
import { openPageView } from './page-view.mjs';
import { memoryPermissions, profilePermissions } from './permission-store.mjs';
import { jsonLines } from './wire.mjs';

const RECORDED_BODY = 'body';

// The op that answers each kind of decision, and the event key it carries.
const DECISIONS = {
  request: ['respond', 'continue'],
  navigation: ['navigationDecision'],
  window: ['newWindowDecision'],
  download: ['downloadDecision'],
  permission: ['permissionDecision'],
};
// What a decision left open when the connection ends amounts to.
const UNDECIDED = {
  request: { op: 'continue' },
  navigation: { cancel: false },
  window: { handled: false, cancel: true },
  download: { cancel: true },
  permission: { state: 0 }, // the browser's default: a prompt no one answers
};

/** Serves one environment on `socket` until it closes. */
function serveEnvironment(socket, { cdpUrl, record, holdHello, holdCreateView }) {
  const pending = new Map(); // `${key} ${number}` -> resolve
  const counters = { request: 0, navigation: 0, window: 0, download: 0, permission: 0 };
  const filters = filterSet();
  // The settings in force, and those made once a navigation had started,
  // which WebView2 applies only from the next navigation.
  const settings = {};
  let pendingSettings = {};
  let navigated = false;
  let browser = null;
  let launching = null; // the browser while it starts
  let view = null;
  let bounds = null; // the latest, for a view made after it came
  let downloads = null;
  let ended = false;
  let profile = null; // the program's profile folder, when the browser is ours

  const wire = jsonLines(socket, {
    onMessage: (m) => handle(m).catch((e) => fail(m, e)),
    onBadLine: (line) => process.stderr.write(`stand-in driver: not a JSON object: ${line}\n`),
  });
  const answer = (id, fields = {}) => wire.write({ id, ...fields });
  const fail = (m, e) => {
    if (m.id !== undefined) answer(m.id, { error: e.message });
    else process.stderr.write(`stand-in driver: ${m.op}: ${e.message}\n`);
  };

  const events = {
    emit: (event) => wire.write(event),
    ask(key, event) {
      if (key === 'navigation' && !event.frame) {
        navigated = true;
        Object.assign(settings, pendingSettings);
        pendingSettings = {};
      }
      const number = ++counters[key];
      const value = key === 'request' ? String(number) : number;
      return new Promise((resolve) => {
        if (ended) return resolve(UNDECIDED[key]);
        pending.set(`${key} ${value}`, resolve);
        wire.write({ ...event, [key]: value });
      });
    },
  };

  function decide(key, m) {
    const slot = `${key} ${m[key]}`;
    const resolve = pending.get(slot);
    if (!resolve) throw new Error(`no open ${key} ${m[key]}`);
    pending.delete(slot);
    resolve(m);
  }

  async function handle(m) {
    if (record) appendFileSync(record, `${JSON.stringify(recorded(m))}\n`);
    for (const [key, ops] of Object.entries(DECISIONS)) {
      if (ops.includes(m.op)) return decide(key, m);
    }
    switch (m.op) {
      case 'hello':
        if (launching) throw new Error('hello was already said');
        if (!cdpUrl) profile = requiredText(m, 'profile');
        launching = cdpUrl ? attachBrowser(cdpUrl) : launchChromium(profile, m.args ?? '');
        browser = await launching;
        browser.exited.then(() => {
          if (ended) return;
          wire.write({ event: 'browserExited' });
          socket.end();
        });
        await hold('hello', holdHello);
        return answer(m.id, { version: browser.version });
      case 'createView':
        if (!browser) throw new Error('createView before hello');
        if (view) throw new Error('this environment already has its web view');
        downloads = mkdtempSync(path.join(tmpdir(), 'tovanel-standin-downloads-'));
        view = await openPageView(browser.cdp, {
          events,
          filters,
          downloadPath: downloads,
          permissions: profile ? profilePermissions(profile) : memoryPermissions(),
          // Dialogs show only in a browser someone can see.
          dialogs: () => settings.scriptDialogs !== false && Boolean(cdpUrl),
          // Only noted: a headless browser shows no menu.
          contextMenu: () => {
            if (record && settings.contextMenus !== false)
              appendFileSync(record, `${JSON.stringify({ shown: 'contextMenu' })}\n`);
          },
        });
        if (bounds) await view.bounds(bounds);
        // The first colour, from the loader's environment, before any document.
        if (m.background) await view.background(colour(m.background));
        await hold('createView', holdCreateView);
        return answer(m.id);
      case 'settings':
        for (const [key, value] of Object.entries(m)) {
          if (typeof value === 'boolean') (navigated ? pendingSettings : settings)[key] = value;
        }
        return undefined;
      case 'background':
        return requireView().background(colour(m));
      case 'addFilter':
        filters.add(requiredText(m, 'uri'), requiredContext(m), sourceKinds(m));
        return answer(m.id);
      case 'removeFilter':
        filters.remove(requiredText(m, 'uri'), requiredContext(m), sourceKinds(m));
        return answer(m.id);
      case 'navigate':
        await requireView().navigate(requiredText(m, 'uri'));
        return answer(m.id);
      case 'execute':
        return answer(m.id, { result: await requireView().execute(requiredText(m, 'script')) });
      case 'setPermission':
        if (!Number.isInteger(m.kind) || !Number.isInteger(m.state)) {
          throw new Error('setPermission: kind and state must be numbers');
        }
        await requireView().setPermission(m.kind, requiredText(m, 'origin'), m.state);
        return answer(m.id);
      case 'bounds':
        bounds = m;
        return view?.bounds(m);
      case 'parentMoved':
        return undefined; // the page shows no pop-up outside its own area to move
      case 'close':
        await end();
        return answer(m.id);
      default:
        throw new Error(`unknown op ${JSON.stringify(m.op)}`);
    }
  }

  // Holds the answer to `op` until `file` exists (or the connection ends).
  async function hold(op, file) {
    if (!file) return;
    process.stdout.write(`Stand-in driver holds ${op} until ${file} exists\n`);
    while (!ended && !existsSync(file)) await pause(50);
  }

  function requireView() {
    if (!view) throw new Error('no web view yet');
    return view;
  }

  // One ending, however often asked: a signal that comes while the
  // connection's own ending runs waits for its browser to close.
  let ending = null;
  function end() {
    ending ??= (async () => {
      ended = true;
      for (const [slot, resolve] of pending) resolve(UNDECIDED[slot.split(' ')[0]]);
      pending.clear();
      await view?.close();
      // A browser still starting is closed once it is up.
      await (browser ?? (await launching?.catch(() => null)))?.close();
      if (downloads) rmSync(downloads, { recursive: true, force: true });
    })();
    return ending;
  }

  socket.on('error', () => {});
  socket.on('close', () => end().catch(() => {}));
  return { end };
}

function requiredText(m, key) {
  if (typeof m[key] !== 'string') throw new Error(`${m.op}: ${key} must be text`);
  return m[key];
}

function requiredContext(m) {
  if (!Number.isInteger(m.context) || m.context < 0) {
    throw new Error(`${m.op}: context must be a resource context number`);
  }
  return m.context;
}

/** A filter's source kinds (32 bits), or undefined for the deprecated call's filter. */
function sourceKinds(m) {
  if (m.sourceKinds === undefined) return undefined;
  if (!Number.isInteger(m.sourceKinds) || m.sourceKinds <= 0 || m.sourceKinds > 0xffffffff) {
    throw new Error(`${m.op}: sourceKinds must be request source kinds (1 to 4294967295)`);
  }
  return m.sourceKinds;
}

/** {r, g, b, a} of a message, each a byte. */
function colour({ r, g, b, a }) {
  const values = [r, g, b, a];
  if (!values.every((v) => Number.isInteger(v) && v >= 0 && v <= 255)) {
    throw new Error(`background: not a colour: ${JSON.stringify(values)}`);
  }
  return { r, g, b, a };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A message as the record keeps it: bodies only by their length. */
function recorded(m) {
  if (typeof m[RECORDED_BODY] !== 'string') return m;
  return { ...m, [RECORDED_BODY]: `${Buffer.from(m[RECORDED_BODY], 'base64').length} bytes` };
}

const { values } = parseArgs({
  options: {
    cdp: { type: 'string' },
    record: { type: 'string' },
    'hold-hello': { type: 'string' },
    'hold-create-view': { type: 'string' },
    port: { type: 'string' },
  },
});
const environments = new Set();
const server = createServer((socket) => {
  const environment = serveEnvironment(socket, {
    cdpUrl: values.cdp,
    record: values.record,
    holdHello: values['hold-hello'],
    holdCreateView: values['hold-create-view'],
  });
  environments.add(environment);
  socket.on('close', () => environments.delete(environment));
});
server.listen(Number(values.port ?? 0), '127.0.0.1', () => {
  process.stdout.write(`Stand-in driver at 127.0.0.1:${server.address().port}\n`);
});
for (const signal of ['SIGTERM', 'SIGINT']) {
  process.on(signal, async () => {
    server.close();
    await Promise.all([...environments].map((e) => e.end().catch(() => {})));
    process.exit(0);
  });
}
