import assert from 'node:assert/strict';
import net from 'node:net';
import { after, before, beforeEach, describe, it } from 'node:test';
import { startSim } from './sim-fixture.js';

describe('the control interface', () => {
  let s;
  before(async () => (s = await startSim()));
  after(() => s.stop());
  beforeEach(() => s.control('reset', {}));

  it('plays a scripted answer the given number of times, then the Agent answers again', async () => {
    await s.control('next', {
      path: 'actions/login',
      status: 500,
      body: { code: 9, message: 'Busy' },
      times: 2,
    });
    for (let i = 0; i < 2; i++) {
      const r = await s.call('POST', '/api/actions/login', {});
      assert.equal(r.status, 500);
      assert.deepEqual(r.json, { code: 9, message: 'Busy' });
    }
    assert.equal((await s.call('POST', '/api/actions/login', {})).status, 200);
  });

  it('plays raw and empty bodies, and a path under the root', async () => {
    await s.control('next', {
      path: 'actions/login',
      rawBody: '<html>hi</html>',
      contentType: 'text/html',
    });
    await s.control('next', { path: 'actions/logout', status: 204, empty: true });
    await s.control('next', { path: '/version', status: 200, body: { version: '9.9' } });
    const raw = await s.call('POST', '/api/actions/login', {});
    assert.equal(raw.text, '<html>hi</html>');
    assert.equal(raw.type, 'text/html');
    const empty = await s.call('POST', '/api/actions/logout', {});
    assert.equal(empty.status, 204);
    assert.equal(empty.text, '');
    assert.deepEqual((await s.call('GET', '/version')).json, { version: '9.9' });
  });

  it('times: null answers every request until reset; method limits the answer', async () => {
    await s.control('next', { path: 'actions/login', status: 503, times: null, method: 'post' });
    for (let i = 0; i < 3; i++)
      assert.equal((await s.call('POST', '/api/actions/login', {})).status, 503);
    assert.equal((await s.call('GET', '/api/actions/login')).status, 405);
    await s.control('reset', {});
    assert.equal((await s.call('POST', '/api/actions/login', {})).status, 200);
  });

  it('delays a scripted answer', async () => {
    await s.control('next', { path: 'actions/login', delayMs: 300 });
    const start = Date.now();
    await s.call('POST', '/api/actions/login', {});
    assert.ok(Date.now() - start >= 280);
  });

  it('drops the connection for a scripted drop', async () => {
    await s.control('next', { path: 'actions/login', drop: true });
    await assert.rejects(s.call('POST', '/api/actions/login', {}));
  });

  it('refuses malformed control bodies with a readable error', async () => {
    for (const body of [
      { status: 200 },
      { path: 'x', status: 99 },
      { path: 'x', times: 0 },
      { path: 'x', rawBody: 5 },
    ]) {
      const r = await s.control('next', body);
      assert.equal(r.status, 400, JSON.stringify(body));
      assert.equal(typeof r.json.error, 'string');
    }
    const notJson = await fetch(`${s.origin}/__control/state`, { method: 'POST', body: '{' });
    assert.equal(notJson.status, 400);
    assert.equal((await s.control('no-such-action', {})).status, 404);
    assert.equal((await s.control('state', { record: [1] })).status, 400);
  });

  it('records Agent requests with method, path, headers and body, but not control calls', async () => {
    await s.call('POST', '/api/actions/login', {});
    await s.call('GET', '/version');
    const { json } = await s.control('requests');
    assert.deepEqual(
      json.map((r) => [r.method, r.path, r.body]),
      [
        ['POST', '/api/actions/login', '{}'],
        ['GET', '/version', ''],
      ],
    );
    assert.equal(json[0].headers['content-type'], 'application/json');
  });

  it('replaces top-level parts of the record and keeps the rest', async () => {
    const state = await s.control('state', {
      record: {
        syncStatus: 'Failed',
        configuration: { locationName: 'Quay Kitchen', posType: 'Micros' },
      },
    });
    assert.equal(state.status, 200);
    const login = (await s.call('POST', '/api/actions/login', {})).json;
    assert.equal(login.syncStatus, 'Failed');
    assert.deepEqual(login.configuration, { locationName: 'Quay Kitchen', posType: 'Micros' });
    assert.ok(login.history.menuSync);
  });

  it('runs a job and pulls the configuration on request', async () => {
    const history = await s.control('run-job', { job: 'item86Sync' });
    assert.equal(history.status, 200);
    assert.ok(history.json.item86Sync.syncTime);
    assert.equal((await s.control('run-job', { job: 'nope' })).status, 400);
    assert.equal((await s.control('pull-config', {})).json.configuration.revision, 2);
  });

  it('passes hub actions to the hub', async () => {
    const r = await s.control('hub/invoke', { target: 'LogAdded', args: [{ message: 'x' }] });
    assert.equal(r.status, 200);
    assert.equal(typeof r.json.sent, 'number');
    assert.equal((await s.control('hub/invoke', {})).status, 400);
  });

  it('keeps control requests apart from what the Agent answers', async () => {
    // A raw request proves no Agent path under /__control/ is shadowed.
    const text = await new Promise((resolve, reject) => {
      const socket = net.connect(new URL(s.origin).port, '127.0.0.1', () =>
        socket.end('GET /api/__control/requests HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n'),
      );
      let data = '';
      socket.on('data', (d) => (data += d));
      socket.on('end', () => resolve(data));
      socket.on('error', reject);
    });
    assert.match(text, /^HTTP\/1.1 404/);
  });
});
