import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import WebSocket from 'ws';
import { isConsoleOrigin } from '../src/hub-cors.js';
import {
  CONSOLE_ORIGIN,
  HANDSHAKE,
  RS,
  connectEventStream,
  connectLongPolling,
  connectWebSocket,
  negotiate,
  records,
  startHub,
  until,
} from './hub-fixture.js';

let server;
before(async () => {
  server = await startHub();
});
after(() => server.stop());
beforeEach(async () => {
  await server.hub.control('drop');
  await server.hub.control('reset');
});

const control = (action, body) => server.hub.control(action, body);
const live = async () => (await control('connections')).filter((c) => c.state === 'connected');

describe('negotiate', () => {
  test('version 1 gives a connection token and every transport with its formats', async () => {
    const { res, body } = await negotiate(server.origin);
    assert.equal(res.status, 200);
    assert.equal(body.negotiateVersion, 1);
    assert.ok(body.connectionId);
    assert.ok(body.connectionToken);
    assert.notEqual(body.connectionToken, body.connectionId);
    assert.deepEqual(body.availableTransports, [
      { transport: 'WebSockets', transferFormats: ['Text', 'Binary'] },
      { transport: 'ServerSentEvents', transferFormats: ['Text'] },
      { transport: 'LongPolling', transferFormats: ['Text', 'Binary'] },
    ]);
  });

  test('without a version the connection id is the token', async () => {
    const { body } = await negotiate(server.origin, { version: null });
    assert.equal(body.negotiateVersion, 0);
    assert.equal(body.connectionToken, undefined);
    const ws = new WebSocket(
      `${server.origin.replace('http', 'ws')}/events?id=${body.connectionId}`,
    );
    await new Promise((resolve, reject) => {
      ws.once('open', resolve);
      ws.once('error', reject);
    });
    ws.close();
  });

  test('restricted transports are the only ones offered, until reset', async () => {
    await control('transports', { transports: ['LongPolling'] });
    assert.deepEqual(
      (await negotiate(server.origin)).body.availableTransports.map((t) => t.transport),
      ['LongPolling'],
    );
    await control('transports', { transports: [] });
    assert.deepEqual((await negotiate(server.origin)).body.availableTransports, []);
    await control('reset');
    assert.equal((await negotiate(server.origin)).body.availableTransports.length, 3);
  });

  test('GET is not a negotiation', async () => {
    const res = await fetch(`${server.origin}/events/negotiate?negotiateVersion=1`);
    assert.equal(res.status, 405);
  });
});

describe('cross-origin rules', () => {
  test('console origins are admitted, other web sites are not', () => {
    const cases = [
      ['http://127.0.0.1:5173', true],
      ['http://127.9.0.1', true],
      ['http://localhost:9000', true],
      ['https://app.localhost', true],
      ['http://[::1]:8080', true],
      ['tovanel://app', true],
      ['https://example.com', false],
      ['http://192.168.1.20:9000', false],
      ['http://127.0.0.1.example.com', false],
      ['null', false],
      ['file:///tmp/x.html', false],
      ['', false],
      [undefined, false],
      ['not a url', false],
    ];
    for (const [origin, admitted] of cases)
      assert.equal(isConsoleOrigin(origin), admitted, String(origin));
  });

  test('a preflight for the client headers is answered with the origin echoed and credentials', async () => {
    const res = await fetch(`${server.origin}/events/negotiate?negotiateVersion=1`, {
      method: 'OPTIONS',
      headers: {
        Origin: CONSOLE_ORIGIN,
        'Access-Control-Request-Method': 'POST',
        'Access-Control-Request-Headers':
          'x-requested-with,x-signalr-user-agent,accept,content-type',
      },
    });
    assert.equal(res.status, 204);
    assert.equal(res.headers.get('access-control-allow-origin'), CONSOLE_ORIGIN);
    assert.equal(res.headers.get('access-control-allow-credentials'), 'true');
    const allowed = res.headers
      .get('access-control-allow-headers')
      .split(',')
      .map((h) => h.trim().toLowerCase());
    for (const h of ['x-requested-with', 'x-signalr-user-agent', 'accept', 'content-type']) {
      assert.ok(allowed.includes(h), h);
    }
    const methods = res.headers
      .get('access-control-allow-methods')
      .split(',')
      .map((m) => m.trim());
    assert.deepEqual(methods.sort(), ['DELETE', 'GET', 'POST']);
  });

  test('a foreign origin gets no grant', async () => {
    const preflight = await fetch(`${server.origin}/events/negotiate`, {
      method: 'OPTIONS',
      headers: { Origin: 'https://example.com', 'Access-Control-Request-Method': 'POST' },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get('access-control-allow-origin'), null);
    assert.equal(preflight.headers.get('access-control-allow-headers'), null);
    const { res } = await negotiate(server.origin, { headers: { Origin: 'https://example.com' } });
    assert.equal(res.headers.get('access-control-allow-origin'), null);
  });

  test('negotiate, polls and the event stream carry the grant', async () => {
    const headers = { Origin: CONSOLE_ORIGIN };
    const { res, body } = await negotiate(server.origin, { headers });
    assert.equal(res.headers.get('access-control-allow-origin'), CONSOLE_ORIGIN);
    assert.equal(res.headers.get('access-control-allow-credentials'), 'true');
    const poll = await fetch(`${server.origin}/events?id=${body.connectionToken}&_=1`, { headers });
    assert.equal(poll.status, 200);
    assert.equal(poll.headers.get('access-control-allow-origin'), CONSOLE_ORIGIN);
    assert.equal(poll.headers.get('access-control-allow-credentials'), 'true');

    const stream = await connectEventStream(server.origin);
    assert.equal(stream.headers['content-type'], 'text/event-stream');
    assert.equal(stream.headers['access-control-allow-origin'], CONSOLE_ORIGIN);
    assert.equal(stream.headers['access-control-allow-credentials'], 'true');
    stream.stop();
  });

  test('a WebSocket from a foreign origin is refused', async () => {
    const { body } = await negotiate(server.origin);
    const ws = new WebSocket(
      `${server.origin.replace('http', 'ws')}/events?id=${body.connectionToken}`,
      {
        origin: 'https://example.com',
      },
    );
    const status = await new Promise((resolve) => {
      ws.once('unexpected-response', (_req, res) => resolve(res.statusCode));
      ws.once('open', () => resolve('open'));
      ws.once('error', () => {});
    });
    assert.equal(status, 403);
  });
});

describe('WebSockets', () => {
  test('handshake, invocation from the Agent, and a completion for an unknown client call', async () => {
    const c = await connectWebSocket(server.origin);
    assert.deepEqual(c.handshake, {});
    const [summary] = await live();
    assert.equal(summary.transport, 'WebSockets');
    assert.equal(summary.id, c.id);

    assert.deepEqual(
      await control('invoke', { target: 'configchanged', args: [{ a: 1 }, 'extra'] }),
      { sent: 1 },
    );
    assert.deepEqual(await c.inbox.next(), {
      type: 1,
      target: 'configchanged',
      arguments: [{ a: 1 }, 'extra'],
    });

    c.send({ type: 1, invocationId: '7', target: 'Refresh', arguments: [] });
    assert.deepEqual(await c.inbox.next(), {
      type: 3,
      invocationId: '7',
      error: "Unknown hub method 'Refresh'",
    });
    c.stop();
    await c.closed;
  });

  test('an invocation with an id reaches the client, and its answer is kept', async () => {
    const c = await connectWebSocket(server.origin);
    await control('invoke', { target: 'LogAdded', args: ['line'], invocationId: 5 });
    assert.deepEqual(await c.inbox.next(), {
      type: 1,
      target: 'LogAdded',
      arguments: ['line'],
      invocationId: '5',
    });
    c.send({ type: 3, invocationId: '5', error: "Client didn't provide a result." });
    const [summary] = await until(async () => {
      const l = await live();
      return l[0]?.received.length ? l : null;
    });
    assert.deepEqual(summary.received, [
      { type: 3, invocationId: '5', error: "Client didn't provide a result." },
    ]);
    c.stop();
  });

  test('the Agent pushes its own events through the hub', async () => {
    const c = await connectWebSocket(server.origin);
    server.sim.emit('hub', 'HistoryChanged', [{ configSync: { name: 'config sync' } }]);
    assert.deepEqual(await c.inbox.next(), {
      type: 1,
      target: 'HistoryChanged',
      arguments: [{ configSync: { name: 'config sync' } }],
    });
    c.stop();
  });

  test('a refused protocol gets a handshake error and the connection ends', async () => {
    const { body } = await negotiate(server.origin);
    const ws = new WebSocket(
      `${server.origin.replace('http', 'ws')}/events?id=${body.connectionToken}`,
    );
    const messages = [];
    ws.on('message', (d) => messages.push(...records(d.toString())));
    await new Promise((resolve) => ws.once('open', resolve));
    ws.send(JSON.stringify({ protocol: 'messagepack', version: 1 }) + RS);
    await new Promise((resolve) => ws.once('close', resolve));
    assert.deepEqual(messages, [{ error: "The protocol 'messagepack' is not supported." }]);
  });
});

describe('close messages', () => {
  const transports = [
    ['WebSockets', connectWebSocket],
    ['ServerSentEvents', connectEventStream],
  ];
  for (const [name, connect] of transports) {
    for (const allowReconnect of [true, undefined]) {
      test(`${name}: close ${allowReconnect ? 'with' : 'without'} allowReconnect ends the transport`, async () => {
        const c = await connect(server.origin);
        assert.deepEqual(await control('close', { allowReconnect }), { closed: 1 });
        const expected = allowReconnect ? { type: 7, allowReconnect: true } : { type: 7 };
        assert.deepEqual(await c.inbox.next(), expected);
        await c.closed;
        assert.deepEqual(await live(), []);
      });
    }
  }

  test('LongPolling: the close message comes in a poll, the next poll is told the end', async () => {
    const c = await connectLongPolling(server.origin);
    assert.deepEqual((await c.poll()).messages, [{}]);
    const waiting = c.poll();
    await control('close', { allowReconnect: true });
    assert.deepEqual(await waiting, { status: 200, messages: [{ type: 7, allowReconnect: true }] });
    assert.equal((await c.poll()).status, 204);
    assert.deepEqual(await live(), []);
  });
});

describe('Server-Sent Events', () => {
  test('handshake and invocations come as data events; sends are POSTs', async () => {
    const c = await connectEventStream(server.origin);
    assert.deepEqual(c.handshake, {});
    await control('invoke', {
      target: 'ConfigChanged',
      args: [{ configuration: { locationName: 'Dock 9' } }],
    });
    assert.deepEqual(await c.inbox.next(), {
      type: 1,
      target: 'ConfigChanged',
      arguments: [{ configuration: { locationName: 'Dock 9' } }],
    });
    const sent = await c.send({ type: 1, invocationId: '1', target: 'Nope', arguments: [] });
    assert.equal(sent.status, 200);
    assert.deepEqual(await c.inbox.next(), {
      type: 3,
      invocationId: '1',
      error: "Unknown hub method 'Nope'",
    });
    assert.equal((await live())[0].transport, 'ServerSentEvents');
    c.stop();
    await until(async () => (await live()).length === 0);
  });
});

describe('long polling', () => {
  test('the first poll answers at once, later polls wait for records', async () => {
    const c = await connectLongPolling(server.origin);
    assert.deepEqual(c.first, { status: 200, messages: [] });
    assert.deepEqual((await c.poll()).messages, [{}]);
    const waiting = c.poll();
    await control('invoke', { target: 'LogAdded', args: ['entry'] });
    assert.deepEqual(await waiting, {
      status: 200,
      messages: [{ type: 1, target: 'LogAdded', arguments: ['entry'] }],
    });
    assert.equal((await live())[0].transport, 'LongPolling');
  });

  test('records sent between polls are delivered together in the next poll', async () => {
    const c = await connectLongPolling(server.origin);
    await c.poll();
    await control('invoke', { target: 'A', args: [1] });
    await control('invoke', { target: 'B', args: [2] });
    assert.deepEqual(
      (await c.poll()).messages.map((m) => m.target),
      ['A', 'B'],
    );
  });

  test('DELETE ends the connection; polls for it are then unknown', async () => {
    const c = await connectLongPolling(server.origin);
    assert.equal((await c.delete()).status, 202);
    assert.deepEqual(await live(), []);
    assert.equal((await c.poll()).status, 404);
  });

  test('an unknown or missing id is refused', async () => {
    assert.equal((await fetch(`${server.origin}/events?id=nope`)).status, 404);
    assert.equal((await fetch(`${server.origin}/events`)).status, 400);
    assert.equal(
      (await fetch(`${server.origin}/events?id=nope`, { method: 'POST', body: HANDSHAKE })).status,
      404,
    );
  });
});

describe('keep-alive and failures', () => {
  test('pings come at the interval; silence stops them', async () => {
    await control('ping', { intervalMs: 40 });
    const c = await connectWebSocket(server.origin);
    assert.deepEqual(await c.inbox.next((m) => m.type === 6), { type: 6 });
    await control('silence', { silent: true });
    c.inbox.items = [];
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(c.inbox.items, []);
    await control('silence', { silent: false });
    assert.deepEqual(await c.inbox.next((m) => m.type === 6), { type: 6 });
    c.stop();
  });

  test('a silent handshake is never answered', async () => {
    await control('silence', { silent: true, handshake: true });
    const { body } = await negotiate(server.origin);
    const ws = new WebSocket(
      `${server.origin.replace('http', 'ws')}/events?id=${body.connectionToken}`,
    );
    const messages = [];
    ws.on('message', (d) => messages.push(d.toString()));
    await new Promise((resolve) => ws.once('open', resolve));
    ws.send(HANDSHAKE);
    await new Promise((r) => setTimeout(r, 200));
    assert.deepEqual(messages, []);
    assert.equal((await live())[0].handshake, false);
    ws.close();
  });

  test('drop cuts every transport without a close message', async () => {
    const ws = await connectWebSocket(server.origin);
    const sse = await connectEventStream(server.origin);
    const lp = await connectLongPolling(server.origin);
    await lp.poll();
    const waiting = lp.poll().catch((e) => e);
    await until(async () => (await live()).some((c) => c.polling));
    assert.equal((await live()).length, 3);

    assert.deepEqual(await control('drop'), { dropped: 3 });
    assert.equal(await ws.closed, 1006);
    await sse.closed;
    assert.ok((await waiting) instanceof Error);
    assert.deepEqual(ws.inbox.items, []);
    assert.deepEqual(sse.inbox.items, []);
    const all = await control('connections');
    assert.deepEqual(all.map((c) => [c.transport, c.state]).sort(), [
      ['LongPolling', 'closed'],
      ['ServerSentEvents', 'closed'],
      ['WebSockets', 'closed'],
    ]);
  });

  test('invoke reaches every ready connection and nothing else', async () => {
    const a = await connectWebSocket(server.origin);
    const b = await connectEventStream(server.origin);
    await negotiate(server.origin); // negotiated, never opened
    assert.deepEqual(await control('invoke', { target: 'HistoryChanged', args: [{}] }), {
      sent: 2,
    });
    await a.inbox.next((m) => m.type === 1);
    await b.inbox.next((m) => m.type === 1);
    a.stop();
    b.stop();
  });

  test('bad control requests are errors', async () => {
    await assert.rejects(control('invoke', {}), /target/);
    await assert.rejects(control('transports', { transports: 'WebSockets' }), /list/);
    await assert.rejects(control('explode'), /unknown hub control explode/);
    await assert.rejects(control('toString'), /unknown hub control/);
  });
});
