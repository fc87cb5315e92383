// One web view's page in Chromium, as WebView2 would show it to the program:
// every request passes the Fetch domain before it leaves, document requests
// first raise a navigation the program may cancel, filtered requests wait
// for the program's answer, postMessage calls become messages with the
// sending document's URL, window.open and downloads wait for a decision,
// and a crash of the page's process is reported. A request into a more
// private address space than its document's (Local Network Access) first
// raises a permission request; the program's answer is given to Chromium,
// which lets the request go or fails it.
import { addressSpace, permissionName, requiredPermission } from './address-space.mjs';
import { BINDING, MENU_BINDING, MENU_WATCH, MENU_WORLD, PAGE_SHIM } from './page-shim.mjs';
import { memoryPermissions } from './permission-store.mjs';
import {
  PAGE_SOURCE,
  SOURCE_DOCUMENT,
  SOURCE_SERVICE_WORKER,
  SOURCE_SHARED_WORKER,
  resourceContext,
} from './filters.mjs';

const PROCESS_FAILED_RENDER_EXITED = 1;
// A dedicated worker's requests count as its document's kind, not its process.
const WORKER_SOURCE = { kind: SOURCE_DOCUMENT, isolated: true };
const dedicatedWorker = (paused) => paused.resourceType !== 'Document' && !paused.networkId;
// The request source kind of each kind of worker target.
const WORKER_SOURCES = {
  shared_worker: SOURCE_SHARED_WORKER,
  service_worker: SOURCE_SERVICE_WORKER,
};
const POPUP_URL_WAIT_MS = 1000;
const PERMISSION_STATE_DEFAULT = 0;
const PERMISSION_STATE_ALLOW = 1;

/**
 * Opens a page target showing about:blank in the browser behind `cdp`.
 * `events.emit(event)` sends an event needing no decision;
 * `events.ask(key, event)` sends one and resolves with the program's
 * decision (its `key` field is filled in). `filters` says which requests the
 * program sees; `dialogs()` whether script dialogs are left to the browser;
 * `contextMenu()` is called for every right click whose default the page
 * left alone, where the browser would show its menu. `permissions` keeps
 * the program's permission answers as its profile would: `known(kind,
 * origin)` gives a kept state or undefined, and `keep(kind, origin, state)`
 * keeps one. Gives the view's operations.
 */
export async function openPageView(
  cdp,
  { events, filters, dialogs, contextMenu, downloadPath, permissions = memoryPermissions() },
) {
  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId: top } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
  const sessions = new Set([top]);
  // Where each session's requests come from, as WebView2 tells its filters.
  const sources = new Map([[top, PAGE_SOURCE]]);
  const contexts = new Map(); // `${session} ${context id}` -> frame id
  const frames = new Map(); // frame id -> document URL
  const parents = new Map(); // frame id -> its parent's
  // Address space of each frame's document. One the program answered has no
  // network address, and Chromium counts it as public.
  const spaces = new Map(); // frame id -> 'public' | 'local' | 'loopback'
  const permissionAnswers = new Map(); // `${kind} ${origin}` -> promise of the answer
  const documentsSeen = new Set(); // network ids of document requests
  const windowOpens = []; // URLs from Page.windowOpen, oldest first
  const windowOpenWaiters = [];
  let topStatus = 0;
  let topNavigation = 0; // the key of the latest top-level navigationStarting
  let closed = false;

  const on = (method, listener) =>
    cdp.on(method, (params, session) => {
      if (!closed && sessions.has(session)) listener(params, session);
    });

  async function prepare(session) {
    const send = (method, params) => cdp.send(method, params, session);
    await Promise.all([
      send('Page.enable'),
      send('Runtime.enable'),
      send('Network.enable'),
      send('Runtime.addBinding', { name: BINDING }),
      send('Page.addScriptToEvaluateOnNewDocument', { source: PAGE_SHIM, runImmediately: true }),
      send('Runtime.addBinding', { name: MENU_BINDING, executionContextName: MENU_WORLD }),
      send('Page.addScriptToEvaluateOnNewDocument', {
        source: MENU_WATCH,
        worldName: MENU_WORLD,
        runImmediately: true,
      }),
      send('Fetch.enable', { patterns: [{ urlPattern: '*', requestStage: 'Request' }] }),
      // Every request the page makes is to be seen, so none comes from the cache.
      send('Network.setCacheDisabled', { cacheDisabled: true }),
      send('Target.setAutoAttach', {
        autoAttach: true,
        waitForDebuggerOnStart: true,
        flatten: true,
      }),
    ]);
  }

  on('Runtime.executionContextCreated', ({ context }, session) => {
    if (context.auxData?.frameId) contexts.set(`${session} ${context.id}`, context.auxData.frameId);
  });
  on('Runtime.executionContextDestroyed', ({ executionContextId }, session) =>
    contexts.delete(`${session} ${executionContextId}`),
  );
  on('Page.frameNavigated', ({ frame }) => {
    frames.set(frame.id, frame.url + (frame.urlFragment ?? ''));
    if (frame.parentId) parents.set(frame.id, frame.parentId);
  });
  on('Page.navigatedWithinDocument', ({ frameId, url }) => frames.set(frameId, url));
  on('Page.frameDetached', ({ frameId, reason }) => {
    if (reason !== 'swap') frames.delete(frameId);
  });

  on('Runtime.bindingCalled', ({ name, payload, executionContextId }, session) => {
    if (name === MENU_BINDING) return contextMenu();
    if (name !== BINDING) return;
    const frameId = contexts.get(`${session} ${executionContextId}`);
    const source = frames.get(frameId) ?? '';
    let value;
    try {
      value = JSON.parse(payload);
    } catch {
      return; // not from the page's own postMessage
    }
    events.emit({
      event: 'message',
      source,
      json: payload,
      ...(typeof value === 'string' ? { text: value } : {}),
      frame: frameId !== targetId,
    });
  });

  on('Fetch.requestPaused', (p, session) => {
    requestPaused(p, session).catch(() => {}); // the request or the page is gone
  });

  async function requestPaused(p, session) {
    const send = (method, params) => cdp.send(method, params, session);
    const uri = p.request.url + (p.request.urlFragment ?? '');
    if (p.resourceType === 'Document') {
      const redirect = documentsSeen.has(p.networkId);
      if (p.networkId) documentsSeen.add(p.networkId);
      const frame = p.frameId !== targetId;
      const { cancel, navigation } = await events.ask('navigation', {
        event: 'navigationStarting',
        uri,
        frame,
        userInitiated: false,
        redirect,
      });
      if (!frame && navigation !== undefined) topNavigation = navigation;
      if (cancel) {
        await send('Fetch.failRequest', { requestId: p.requestId, errorReason: 'Aborted' });
        if (!frame) completed(false, 0);
        return;
      }
    }
    const context = resourceContext(p.resourceType);
    const own = sources.get(session) ?? PAGE_SOURCE;
    const source = own.kind === SOURCE_DOCUMENT && dedicatedWorker(p) ? WORKER_SOURCE : own;
    if (!filters.matches(uri, context, source)) {
      await letGo(p, uri, send);
      return;
    }
    const answer = await events.ask('request', {
      event: 'request',
      uri,
      method: p.request.method,
      headers: p.request.headers,
      context,
      sourceKind: source.kind,
      isolated: source.isolated,
      ...requestBody(p.request),
    });
    if (answer.op === 'respond') {
      if (p.resourceType === 'Document') spaces.set(p.frameId, 'public');
      if (p.resourceType === 'Document' && p.frameId === targetId) topStatus = answer.status;
      await send('Fetch.fulfillRequest', {
        requestId: p.requestId,
        responseCode: answer.status,
        ...(answer.reason ? { responsePhrase: answer.reason } : {}),
        responseHeaders: headerList(answer.headers),
        body: answer.body ?? '',
      });
    } else {
      if (p.resourceType === 'Document' && p.frameId === targetId) topStatus = 200;
      await letGo(p, uri, send);
    }
  }

  // Lets a request go to the network, once a local-network request has the
  // program's permission answer in Chromium (which fails it on a denial).
  async function letGo(p, uri, send) {
    const document = p.resourceType === 'Document';
    // A frame's navigation is its parent's request; the page's own is free.
    const from = document ? parents.get(p.frameId) : p.frameId;
    if (document) spaces.set(p.frameId, addressSpace(uri));
    const kind = from === undefined ? null : requiredPermission(spaces.get(from) ?? 'public', uri);
    if (kind !== null) await permission(kind, frames.get(from) ?? '');
    await send('Fetch.continueRequest', { requestId: p.requestId });
  }

  // The program's answer for `kind` to the document at `uri`, asked once per
  // origin (or kept from an earlier run), and handed to Chromium.
  function permission(kind, uri) {
    let origin = 'null';
    try {
      origin = new URL(uri).origin;
    } catch {
      // no document yet: an opaque origin, which Chromium denies anyway
    }
    const slot = `${kind} ${origin}`;
    if (!permissionAnswers.has(slot)) {
      permissionAnswers.set(
        slot,
        (async () => {
          let state = permissions.known(kind, origin);
          if (state === undefined) {
            const answer = await events.ask('permission', {
              event: 'permission',
              uri,
              kind,
              userInitiated: false,
            });
            state = answer.state;
            if (answer.savesInProfile !== false && state !== PERMISSION_STATE_DEFAULT) {
              permissions.keep(kind, origin, state);
            }
          }
          // The browser's default would be its prompt, which no one answers here.
          const setting = state === PERMISSION_STATE_ALLOW ? 'granted' : 'denied';
          await cdp
            .send('Browser.setPermission', {
              permission: { name: permissionName(kind) },
              setting,
              origin,
            })
            .catch(() => {}); // an opaque origin: Chromium denies it anyway
        })(),
      );
    }
    return permissionAnswers.get(slot);
  }

  on('Page.loadEventFired', (_p, session) => {
    if (session === top) completed(true, topStatus);
  });

  // WebView2 gives a navigation's completion the id of its start.
  function completed(success, status) {
    events.emit({ event: 'navigationCompleted', navigation: topNavigation, success, status });
  }

  on('Page.javascriptDialogOpening', (_p, session) => {
    if (!dialogs())
      cdp.send('Page.handleJavaScriptDialog', { accept: false }, session).catch(() => {});
  });

  on('Inspector.targetCrashed', (_p, session) => {
    if (session === top)
      events.emit({ event: 'processFailed', kind: PROCESS_FAILED_RENDER_EXITED });
  });

  on('Page.windowOpen', ({ url }) => {
    const waiter = windowOpenWaiters.shift();
    if (waiter) waiter(url);
    else windowOpens.push(url);
  });

  // Frames of other sites and workers run in targets of their own: each is
  // prepared before it may run, a frame like the page, a worker so that its
  // requests pass the Fetch domain too.
  on('Target.attachedToTarget', ({ sessionId, targetInfo, waitingForDebugger }) =>
    adopt(sessionId, targetInfo, waitingForDebugger),
  );

  function adopt(sessionId, targetInfo, waitingForDebugger) {
    const run = () =>
      waitingForDebugger && cdp.send('Runtime.runIfWaitingForDebugger', {}, sessionId);
    const kind =
      WORKER_SOURCES[targetInfo.type] ?? (targetInfo.type === 'iframe' && SOURCE_DOCUMENT);
    if (!kind) {
      Promise.resolve(run()).catch(() => {});
      return;
    }
    sessions.add(sessionId);
    sources.set(sessionId, { kind, isolated: true });
    (targetInfo.type === 'iframe' ? prepare(sessionId) : prepareWorker(sessionId))
      .then(run)
      .catch(() => {});
  }

  // A dedicated worker's requests reach the Fetch domain of its document's
  // target, without the network id the document's own requests have there
  // (the worker's Network domain is not enabled); a shared or service
  // worker's reach its own target's.
  async function prepareWorker(session) {
    // Fetch alone: a Network command to a worker may cost its requests'
    // interception.
    await cdp
      .send('Fetch.enable', { patterns: [{ urlPattern: '*', requestStage: 'Request' }] }, session)
      .catch(() => {}); // a worker gone meanwhile
  }

  // New windows: every new page of the browser starts paused; those the
  // page opened wait for the program's decision, the rest run at once.
  // Shared and service workers are the browser's own targets: the page's.
  cdp.on('Target.attachedToTarget', ({ sessionId, targetInfo, waitingForDebugger }, parent) => {
    if (parent || closed || sessionId === top) return;
    if (targetInfo.type === 'shared_worker' || targetInfo.type === 'service_worker') {
      adopt(sessionId, targetInfo, waitingForDebugger);
      return;
    }
    const release = async () => {
      if (waitingForDebugger) await cdp.send('Runtime.runIfWaitingForDebugger', {}, sessionId);
      await cdp.send('Target.detachFromTarget', { sessionId });
    };
    if (targetInfo.type !== 'page' || targetInfo.openerId !== targetId) {
      release().catch(() => {});
      return;
    }
    newWindow(targetInfo, sessionId, release).catch(() => {});
  });

  async function newWindow(targetInfo, session, release) {
    // Another client of the browser may let the new page run before the
    // program decides: its requests wait here instead.
    const held = cdp.send(
      'Fetch.enable',
      { patterns: [{ urlPattern: '*', requestStage: 'Request' }] },
      session,
    );
    const uri = await popupUrl(targetInfo);
    const { handled, cancel } = await events.ask('window', {
      event: 'newWindow',
      uri,
      userInitiated: false,
    });
    await held.catch(() => {});
    if (handled || cancel) {
      await cdp.send('Target.closeTarget', { targetId: targetInfo.targetId });
    } else {
      await cdp.send('Fetch.disable', {}, session);
      await release();
    }
  }

  function popupUrl(targetInfo) {
    if (windowOpens.length) return Promise.resolve(windowOpens.shift());
    return new Promise((resolve) => {
      const waiter = (url) => {
        clearTimeout(timer);
        resolve(url);
      };
      const timer = setTimeout(() => {
        windowOpenWaiters.splice(windowOpenWaiters.indexOf(waiter), 1);
        resolve(targetInfo.url);
      }, POPUP_URL_WAIT_MS);
      windowOpenWaiters.push(waiter);
    });
  }

  cdp.on('Browser.downloadWillBegin', ({ frameId, guid, url }) => {
    if (closed || !frames.has(frameId)) return;
    events
      .ask('download', { event: 'download', uri: url })
      .then(({ cancel }) => cancel && cdp.send('Browser.cancelDownload', { guid }))
      .catch(() => {});
  });

  await prepare(top);
  await cdp.send('Inspector.enable', {}, top);
  await cdp.send('Browser.setDownloadBehavior', {
    behavior: 'allowAndName',
    downloadPath,
    eventsEnabled: true,
  });
  await cdp.send('Target.setAutoAttach', {
    autoAttach: true,
    waitForDebuggerOnStart: true,
    flatten: true,
  });
  frames.set(targetId, 'about:blank');

  const send = (method, params) => cdp.send(method, params, top);
  return {
    targetId,
    /** Hands `uri` to the engine; resolves once handed over (not loaded). */
    async navigate(uri) {
      const url = new URL(uri); // throws on a URI that is none
      if (!/^https?:$/.test(url.protocol)) {
        // No network request: the navigation is raised here instead.
        const { cancel, navigation } = await events.ask('navigation', {
          event: 'navigationStarting',
          uri,
          frame: false,
          userInitiated: false,
          redirect: false,
        });
        if (navigation !== undefined) topNavigation = navigation;
        if (cancel) return;
      }
      send('Page.navigate', { url: uri }).catch(() => {});
    },
    /** The JSON text of the script's completion value; "null" when it has none or throws. */
    async execute(script) {
      const { result, exceptionDetails } = await send('Runtime.evaluate', {
        expression: script,
        returnByValue: true,
      });
      if (exceptionDetails || !('value' in result)) return 'null';
      return JSON.stringify(result.value) ?? 'null';
    },
    /**
     * The web view's size in the window's pixels at its rasterization scale:
     * the page sees it in CSS pixels of that device scale, as in WebView2.
     */
    async bounds({ width, height, scale = 1 }) {
      if (width > 0 && height > 0 && scale > 0) {
        await send('Emulation.setDeviceMetricsOverride', {
          width: Math.round(width / scale),
          height: Math.round(height / scale),
          deviceScaleFactor: scale,
          mobile: false,
        });
      }
    },
    /** SetPermissionState: kept as an answer in the profile would be, and handed to Chromium. */
    async setPermission(kind, origin, state) {
      const name = permissionName(kind);
      if (!name) throw new Error(`setPermission: permission kind ${kind} is not modelled`);
      const key = new URL(origin).origin; // throws on an origin that is none
      permissions.keep(kind, key, state === PERMISSION_STATE_DEFAULT ? undefined : state);
      permissionAnswers.delete(`${kind} ${key}`);
      const setting = { [PERMISSION_STATE_DEFAULT]: 'prompt', [PERMISSION_STATE_ALLOW]: 'granted' };
      await cdp.send('Browser.setPermission', {
        permission: { name },
        setting: setting[state] ?? 'denied',
        origin: key,
      });
    },
    /** The colour shown under the page's documents, and where there is none. */
    async background({ r, g, b, a }) {
      await send('Emulation.setDefaultBackgroundColorOverride', { color: { r, g, b, a: a / 255 } });
    },
    async close() {
      closed = true;
      await cdp.send('Target.closeTarget', { targetId }).catch(() => {});
    },
  };
}

function requestBody(request) {
  if (request.postDataEntries?.length) {
    const parts = request.postDataEntries.map((e) => Buffer.from(e.bytes ?? '', 'base64'));
    return { body: Buffer.concat(parts).toString('base64') };
  }
  if (request.postData !== undefined)
    return { body: Buffer.from(request.postData).toString('base64') };
  return {};
}

/** "Name: value\r\n..." as the DevTools protocol's header list. */
export function headerList(text = '') {
  return text
    .split(/\r?\n/)
    .map((line) => line.match(/^([^:]+):\s?(.*)$/))
    .filter(Boolean)
    .map(([, name, value]) => ({ name: name.trim(), value }));
}
