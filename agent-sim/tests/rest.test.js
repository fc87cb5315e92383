import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { startSim } from './sim-fixture.js';

describe('the Agent REST interface', () => {
  let s;
  before(async () => (s = await startSim()));
  after(() => s.stop());
  beforeEach(async () => {
    await s.control('reset', {});
    s.events.length = 0;
  });

  it('logs in with the store record, as JSON', async () => {
    const r = await s.call('POST', '/api/actions/login', {});
    assert.equal(r.status, 200);
    assert.equal(r.type, 'application/json');
    assert.equal(r.json.configuration.locationName, 'Harbour Street Bistro');
    assert.equal(typeof r.json.configuration.posType, 'number');
    assert.equal(typeof r.json.configuration.posConfig, 'object');
    assert.deepEqual(Object.keys(r.json.history).sort(), [
      'configSync',
      'item86Sync',
      'logSync',
      'menuSync',
    ]);
    for (const detail of Object.values(r.json.history)) {
      assert.match(detail.syncTime, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
      assert.ok(detail.nextSyncTime > detail.syncTime);
    }
  });

  it('reports its version at the root, not under /api', async () => {
    assert.deepEqual((await s.call('GET', '/version')).json, { version: '3.8.2' });
    assert.equal((await s.call('GET', '/api/version')).status, 404);
  });

  it('exports run their job, answer the history and push HistoryChanged', async () => {
    const before = (await s.call('POST', '/api/actions/login', {})).json.history;
    for (const [path, job] of [
      ['exportMenu', 'menuSync'],
      ['exportItem86', 'item86Sync'],
      ['exportLog', 'logSync'],
    ]) {
      const r = await s.call('POST', `/api/actions/${path}`, {});
      assert.equal(r.status, 200, path);
      assert.notEqual(r.json[job].syncTime, before[job].syncTime, path);
      assert.deepEqual(r.json.configSync, before.configSync, path);
    }
    const pushed = s.events.filter((e) => e.target === 'HistoryChanged');
    assert.equal(pushed.length, 3);
    assert.ok(s.events.some((e) => e.target === 'LogAdded' && /Menu sync/.test(e.args[0].message)));
  });

  it('a configuration pull answers and pushes the record with a new revision', async () => {
    const r = await s.call('GET', '/api/actions/newConfig');
    assert.equal(r.status, 200);
    assert.equal(r.json.configuration.revision, 2);
    const config = s.events.find((e) => e.target === 'ConfigChanged');
    assert.deepEqual(config.args[0], r.json);
  });

  it('tests the POS connection as the state says', async () => {
    assert.deepEqual((await s.call('POST', '/api/actions/testPosConnectivity', {})).json, {
      healthy: true,
      message: '',
    });
    await s.control('state', { connectivity: { healthy: false, message: 'POS did not answer' } });
    assert.deepEqual((await s.call('POST', '/api/actions/testPosConnectivity', {})).json, {
      healthy: false,
      message: 'POS did not answer',
    });
  });

  it('refuses empty and "BAD" login codes with code 5 and accepts others', async () => {
    await s.call('POST', '/api/actions/logout', {});
    for (const path of [
      '/api/actions/register/',
      '/api/actions/register/BAD123',
      '/api/actions/register/bad%20x',
    ]) {
      const r = await s.call('POST', path, {});
      assert.equal(r.status, 400, path);
      assert.deepEqual(r.json, { code: 5, message: 'Invalid login code' }, path);
    }
    assert.equal((await s.call('POST', '/api/actions/login', {})).json.code, 4);
    const ok = await s.call('POST', `/api/actions/register/${encodeURIComponent('AB 12/3')}`, {});
    assert.equal(ok.status, 200);
    assert.equal((await s.call('POST', '/api/actions/login', {})).status, 200);
    assert.ok(
      s.events.some((e) => e.target === 'LogAdded' && e.args[0].message.includes('AB 12/3')),
    );
  });

  it('after logout every action but registration and version is refused', async () => {
    assert.equal((await s.call('POST', '/api/actions/logout', {})).status, 200);
    for (const [method, path] of [
      ['POST', '/api/actions/login'],
      ['GET', '/api/actions/newConfig'],
      ['POST', '/api/actions/exportMenu'],
      ['POST', '/api/actions/logout'],
    ]) {
      const r = await s.call(method, path, method === 'GET' ? undefined : {});
      assert.equal(r.status, 401, path);
      assert.equal(r.json.code, 4, path);
    }
    assert.equal((await s.call('GET', '/version')).status, 200);
  });

  it('answers unknown paths and wrong methods with an error record', async () => {
    const unknown = await s.call('GET', '/api/actions/nothing');
    assert.equal(unknown.status, 404);
    assert.equal(typeof unknown.json.message, 'string');
    const wrong = await s.call('GET', '/api/actions/login');
    assert.equal(wrong.status, 405);
    assert.equal(typeof wrong.json.code, 'number');
  });
});

describe('registration expiry', () => {
  it('answers code 16 once the configured time has passed, and a new registration lifts it', async () => {
    // A clock of the test's own: a busy machine cannot make the registration
    // expire before the first call.
    let now = Date.now();
    const s = await startSim({ expireAfterMs: 150, now: () => now });
    try {
      assert.equal((await s.call('POST', '/api/actions/login', {})).status, 200);
      now += 149;
      assert.equal((await s.call('POST', '/api/actions/login', {})).status, 200);
      now += 1;
      const expired = await s.call('POST', '/api/actions/login', {});
      assert.equal(expired.status, 401);
      assert.equal(expired.json.code, 16);
      assert.equal((await s.call('POST', '/api/actions/register/NEW1', {})).status, 200);
      assert.equal((await s.call('POST', '/api/actions/login', {})).status, 200);
    } finally {
      await s.stop();
    }
  });

  it('expires at once through the control interface', async () => {
    const s = await startSim();
    try {
      await s.control('expire', {});
      assert.equal((await s.call('POST', '/api/actions/exportLog', {})).json.code, 16);
    } finally {
      await s.stop();
    }
  });
});

describe('sync jobs on the timer', () => {
  it('run when due and push the advanced history', async () => {
    const s = await startSim({ jobIntervalMs: 100, tickMs: 20 });
    try {
      const first = (await s.call('POST', '/api/actions/login', {})).json.history;
      await new Promise((r) => setTimeout(r, 1200));
      const later = (await s.call('POST', '/api/actions/login', {})).json.history;
      assert.notEqual(later.menuSync.syncTime, first.menuSync.syncTime);
      assert.ok(s.events.filter((e) => e.target === 'HistoryChanged').length >= 4);
    } finally {
      await s.stop();
    }
  });

  it('do not run while the machine is not registered', async () => {
    const s = await startSim({ jobIntervalMs: 50, tickMs: 10, registered: false });
    try {
      await new Promise((r) => setTimeout(r, 200));
      assert.deepEqual(s.events, []);
    } finally {
      await s.stop();
    }
  });
});
