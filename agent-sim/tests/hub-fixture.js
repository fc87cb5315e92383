// A loopback server around the hub alone, and raw-protocol clients for its
// three transports, for the hub's tests.
import { EventEmitter } from 'node:events';
import http from 'node:http';
import WebSocket from 'ws';
import { createHub } from '../src/hub.js';

export const RS = '\u001e';
export const CONSOLE_ORIGIN = 'http://127.0.0.1:47001';
export const HANDSHAKE = JSON.stringify({ protocol: 'json', version: 1 }) + RS;

/** Starts a server that routes everything to a fresh hub. Gives { origin, hub, sim, stop() }. */
export async function startHub(options) {
  const sim = new EventEmitter();
  const hub = createHub(sim, options);
  const server = http.createServer((req, res) => {
    if (hub.handles(req)) hub.handleRequest(req, res);
    else res.writeHead(404).end();
  });
  server.on('upgrade', (req, socket, head) => hub.handleUpgrade(req, socket, head));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    hub,
    sim,
    stop: async () => {
      hub.close();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

/** Parses the JSON records of a delivery. */
export function records(text) {
  return text
    .split(RS)
    .filter((r) => r !== '')
    .map((r) => JSON.parse(r));
}

/** Collects messages as they arrive; next(pred) waits for the first unread one that matches. */
class Inbox {
  constructor() {
    this.items = [];
    this.waiters = [];
  }
  push(item) {
    this.items.push(item);
    for (const w of this.waiters.slice()) w();
  }
  next(pred = () => true, timeoutMs = 3000) {
    return new Promise((resolve, reject) => {
      const check = () => {
        const i = this.items.findIndex(pred);
        if (i < 0) return false;
        const [item] = this.items.splice(i, 1);
        this.waiters = this.waiters.filter((w) => w !== check);
        clearTimeout(timer);
        resolve(item);
        return true;
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== check);
        reject(
          new Error(
            `no matching message within ${timeoutMs} ms; have ${JSON.stringify(this.items)}`,
          ),
        );
      }, timeoutMs);
      if (!check()) this.waiters.push(check);
    });
  }
}

export async function negotiate(origin, { version = 1, headers = {} } = {}) {
  const query = version === null ? '' : `?negotiateVersion=${version}`;
  const res = await fetch(`${origin}/events/negotiate${query}`, { method: 'POST', headers });
  return { res, body: await res.json() };
}

/** Opens a WebSocket connection and completes the handshake. */
export async function connectWebSocket(origin) {
  const { body } = await negotiate(origin);
  const inbox = new Inbox();
  const ws = new WebSocket(`${origin.replace('http', 'ws')}/events?id=${body.connectionToken}`);
  const closed = new Promise((resolve) => ws.on('close', (code) => resolve(code)));
  ws.on('message', (data) => records(data.toString()).forEach((m) => inbox.push(m)));
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  ws.send(HANDSHAKE);
  const handshake = await inbox.next();
  return {
    id: body.connectionId,
    handshake,
    inbox,
    closed,
    send: (message) => ws.send(JSON.stringify(message) + RS),
    stop: () => ws.close(),
  };
}

/** Opens a Server-Sent Events stream, sends the handshake by POST and reads its answer. */
export async function connectEventStream(origin) {
  const { body } = await negotiate(origin);
  const url = `${origin}/events?id=${body.connectionToken}`;
  const inbox = new Inbox();
  let buffer = '';
  const { response, request } = await new Promise((resolve, reject) => {
    const request = http.get(
      url,
      { headers: { Accept: 'text/event-stream', Origin: CONSOLE_ORIGIN } },
      (response) => resolve({ response, request }),
    );
    request.on('error', reject);
  });
  const closed = new Promise((resolve) => response.on('close', resolve));
  response.setEncoding('utf8');
  response.on('data', (chunk) => {
    buffer += chunk;
    let end;
    while ((end = buffer.indexOf('\r\n\r\n')) >= 0) {
      const event = buffer.slice(0, end);
      buffer = buffer.slice(end + 4);
      const data = event
        .split(/\r?\n/)
        .filter((line) => line.startsWith('data: '))
        .map((line) => line.slice(6))
        .join('\n');
      records(data).forEach((m) => inbox.push(m));
    }
  });
  const send = (text) =>
    fetch(url, {
      method: 'POST',
      headers: { 'Content-Type': 'text/plain;charset=UTF-8' },
      body: text,
    });
  await send(HANDSHAKE);
  const handshake = await inbox.next();
  return {
    id: body.connectionId,
    headers: response.headers,
    handshake,
    inbox,
    closed,
    send: (message) => send(JSON.stringify(message) + RS),
    stop: () => request.destroy(),
  };
}

/** Opens a long-polling connection; poll() gives { status, messages }. */
export async function connectLongPolling(origin) {
  const { body } = await negotiate(origin);
  const url = `${origin}/events?id=${body.connectionToken}`;
  const poll = async () => {
    const res = await fetch(`${url}&_=${Date.now()}`);
    const text = await res.text();
    return { status: res.status, messages: res.status === 200 ? records(text) : [] };
  };
  const first = await poll();
  const send = (text) => fetch(url, { method: 'POST', body: text });
  await send(HANDSHAKE);
  return {
    id: body.connectionId,
    first,
    poll,
    send: (message) => send(JSON.stringify(message) + RS),
    delete: () => fetch(url, { method: 'DELETE' }),
  };
}

/** Waits until `probe()` gives a truthy value. */
export async function until(probe, timeoutMs = 3000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error('condition not met in time');
    await new Promise((r) => setTimeout(r, 20));
  }
}
