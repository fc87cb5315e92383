// The simulator's live event hub. createHub(sim) gives the object that main.js
// routes hub traffic and hub control requests to:
//   handles(req)                       -> true when the request belongs to the hub
//   handleRequest(req, res)            -> answers hub HTTP traffic (negotiate, polls, sends, CORS)
//   handleUpgrade(req, socket, head)   -> takes WebSocket upgrades for the hub
//   control(action, body)              -> Promise of a JSON-able answer for /__control/hub/<action>
//   close()                            -> ends every hub connection (simulator shutdown)
// `sim` emits 'hub' events (target, args) whenever the Agent pushes something.
//
// The hub lives at /events under the service root and speaks the SignalR hub
// protocol (JSON, negotiate version 1) over WebSockets, Server-Sent Events and
// long polling. Control actions (body fields in brackets):
//   invoke      {target, args = [], invocationId?}  invocation on every ready connection
//   close       {allowReconnect?, error?}           close message, then the transport ends
//   silence     {silent = true, handshake = false}  stop pings (and handshake answers)
//   ping        {intervalMs}                        change the ping interval (default 15 s)
//   drop        {}                                  cut every connection abruptly
//   transports  {transports: [names] | null}        offer only these in negotiate (null: all)
//   connections (GET)                               every connection: id, transport, state, ...
//   reset       {}                                  default settings, forget ended connections
import { randomBytes } from 'node:crypto';
import { WebSocketServer } from 'ws';
import { answerPreflight, corsHeaders, isConsoleOrigin } from './hub-cors.js';
import { HubConnection } from './hub-connection.js';
import { invocation, ping } from './hub-protocol.js';
import { readBody } from './http-io.js';

export const HUB_PATH = '/events';
export const ALL_TRANSPORTS = Object.freeze(['WebSockets', 'ServerSentEvents', 'LongPolling']);
const TRANSFER_FORMATS = {
  WebSockets: ['Text', 'Binary'],
  ServerSentEvents: ['Text'],
  LongPolling: ['Text', 'Binary'],
};
const DEFAULTS = Object.freeze({
  pingIntervalMs: 15000,
  pollTimeoutMs: 90000,
  silent: false,
  silentHandshake: false,
  transports: null,
});

const newToken = () => randomBytes(16).toString('base64url');

function hubPath(req) {
  const pathname = new URL(req.url, 'http://127.0.0.1').pathname;
  return pathname.length > 1 ? pathname.replace(/\/+$/, '') : pathname;
}

function answer(res, status, headers, body = '') {
  const type = typeof body === 'string' ? 'text/plain' : 'application/json';
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, { ...headers, 'Content-Type': type }).end(text);
}

export function createHub(sim, options = {}) {
  const settings = { ...DEFAULTS, ...options };
  const connections = new Map(); // connection token -> HubConnection
  const wss = new WebSocketServer({ noServer: true });
  let pingTimer = null;

  const ready = () => [...connections.values()].filter((c) => c.ready);

  function startPings() {
    clearInterval(pingTimer);
    pingTimer = setInterval(() => {
      if (settings.silent) return;
      for (const c of ready()) c.write(ping());
    }, settings.pingIntervalMs);
    pingTimer.unref?.();
  }
  startPings();

  function broadcast(target, args = [], invocationId) {
    const live = ready();
    const record = invocation(target, Array.isArray(args) ? args : [args], invocationId);
    for (const c of live) c.write(record);
    return live.length;
  }

  const onSimEvent = (target, args) => broadcast(target, args);
  sim?.on?.('hub', onSimEvent);

  function negotiate(req, res, url, headers) {
    const requested = Number(url.searchParams.get('negotiateVersion')) || 0;
    const version = Math.min(Math.max(requested, 0), 1);
    const id = newToken();
    const token = version >= 1 ? newToken() : id;
    connections.set(token, new HubConnection({ id, token, settings }));
    const offered = settings.transports ?? ALL_TRANSPORTS;
    const body = {
      connectionId: id,
      negotiateVersion: version,
      availableTransports: offered.map((transport) => ({
        transport,
        transferFormats: TRANSFER_FORMATS[transport] ?? ['Text'],
      })),
    };
    if (version >= 1) body.connectionToken = token;
    answer(res, 200, headers, body);
  }

  function connectionFor(url, res, headers) {
    const token = url.searchParams.get('id');
    if (!token) {
      answer(res, 400, headers, 'Connection ID required');
      return null;
    }
    const connection = connections.get(token);
    if (!connection || connection.state === 'closed') {
      answer(res, 404, headers, 'No Connection with that ID');
      return null;
    }
    return connection;
  }

  async function handleRequest(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    const path = hubPath(req);
    const headers = corsHeaders(req);
    if (req.method === 'OPTIONS') return answerPreflight(req, res);
    if (path === `${HUB_PATH}/negotiate`) {
      if (req.method !== 'POST') return answer(res, 405, headers, 'Method Not Allowed');
      await readBody(req);
      return negotiate(req, res, url, headers);
    }
    if (path !== HUB_PATH) return answer(res, 404, headers, 'Not Found');

    if (req.method === 'POST') {
      const body = await readBody(req);
      const connection = connectionFor(url, res, headers);
      if (!connection) return undefined;
      if (connection.transport !== 'ServerSentEvents' && connection.transport !== 'LongPolling') {
        return answer(
          res,
          405,
          headers,
          'POST requests are not allowed for WebSocket connections.',
        );
      }
      connection.receive(body);
      return answer(res, 200, headers);
    }
    const connection = connectionFor(url, res, headers);
    if (!connection) return undefined;
    if (req.method === 'DELETE') {
      connection.deleteByClient();
      return answer(res, 202, headers);
    }
    if (req.method !== 'GET') return answer(res, 405, headers, 'Method Not Allowed');
    const wantsStream = (req.headers.accept ?? '').includes('text/event-stream');
    if (wantsStream) {
      if (connection.transport !== null)
        return answer(res, 409, headers, 'Connection already in use');
      return connection.attachEventStream(res, headers);
    }
    if (connection.transport !== null && connection.transport !== 'LongPolling') {
      return answer(res, 409, headers, 'Connection already in use');
    }
    return connection.acceptPoll(res, headers);
  }

  function refuseUpgrade(socket, status, text) {
    socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
  }

  function handleUpgrade(req, socket, head) {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (hubPath(req) !== HUB_PATH) return refuseUpgrade(socket, 404, 'Not Found');
    // Browsers do not apply CORS to WebSockets, so the origin is checked here.
    if (req.headers.origin !== undefined && !isConsoleOrigin(req.headers.origin)) {
      return refuseUpgrade(socket, 403, 'Forbidden');
    }
    const connection = connections.get(url.searchParams.get('id') ?? '');
    if (!connection || connection.state !== 'negotiated')
      return refuseUpgrade(socket, 404, 'Not Found');
    wss.handleUpgrade(req, socket, head, (ws) => connection.attachWebSocket(ws));
    return undefined;
  }

  const actions = {
    invoke: ({ target, args = [], invocationId } = {}) => {
      if (typeof target !== 'string' || target === '') throw new Error('invoke needs a target');
      return { sent: broadcast(target, args, invocationId) };
    },
    close: ({ allowReconnect, error } = {}) => {
      const live = ready();
      for (const c of live) c.end({ allowReconnect, error });
      return { closed: live.length };
    },
    silence: ({ silent = true, handshake = false } = {}) => {
      settings.silent = Boolean(silent);
      settings.silentHandshake = Boolean(handshake);
      return { silent: settings.silent, handshake: settings.silentHandshake };
    },
    ping: ({ intervalMs } = {}) => {
      if (!Number.isFinite(intervalMs) || intervalMs <= 0)
        throw new Error('ping needs a positive intervalMs');
      settings.pingIntervalMs = intervalMs;
      startPings();
      return { intervalMs };
    },
    drop: () => {
      const live = [...connections.values()].filter((c) => c.state !== 'closed');
      for (const c of live) c.drop();
      return { dropped: live.length };
    },
    transports: ({ transports = null } = {}) => {
      if (transports !== null && !Array.isArray(transports)) {
        throw new Error('transports must be a list of names or null');
      }
      settings.transports = transports;
      return { transports: settings.transports ?? ALL_TRANSPORTS };
    },
    connections: () => [...connections.values()].map((c) => c.summary()),
    reset: () => {
      Object.assign(settings, DEFAULTS, options);
      startPings();
      for (const [token, c] of connections) if (c.state === 'closed') connections.delete(token);
      return { ok: true };
    },
  };

  return {
    handles: (req) => {
      const path = hubPath(req);
      return path === HUB_PATH || path.startsWith(`${HUB_PATH}/`);
    },
    handleRequest: (req, res) =>
      handleRequest(req, res).catch((e) => {
        if (!res.headersSent) answer(res, 500, corsHeaders(req), String(e?.message ?? e));
      }),
    handleUpgrade,
    control: async (action, body) => {
      const run = Object.hasOwn(actions, action) ? actions[action] : null;
      if (!run) throw new Error(`unknown hub control ${action}`);
      return run(body ?? {});
    },
    close: () => {
      clearInterval(pingTimer);
      sim?.off?.('hub', onSimEvent);
      for (const c of connections.values()) c.drop();
      connections.clear();
      wss.close();
    },
  };
}
