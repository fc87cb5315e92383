import { beforeEach, describe, expect, it, vi } from 'vitest';

const { invokeFacility } = vi.hoisted(() => ({ invokeFacility: vi.fn() }));
vi.mock('./host', () => ({ invokeFacility }));

type HttpModule = typeof import('./http');
let http: HttpModule;

// A fresh module for every test: the page's client lives in the module.
beforeEach(async () => {
  vi.resetModules();
  invokeFacility.mockReset();
  http = await import('./http');
});

const record = {
  url: 'http://localhost:9000/api/x',
  status: 200,
  headers: {},
  rawHeaders: {},
  data: '{}',
};
const options = { method: 'GET', url: 'http://localhost:9000/api/x', responseType: 2 } as const;

/** A fake host: numbers clients from 100 and answers requests with `answer`. */
function fakeHost(answer: (message: Record<string, unknown>) => unknown = () => record) {
  let next = 100;
  invokeFacility.mockImplementation(async (module: string, message: Record<string, unknown>) => {
    expect(module).toBe('Http');
    if (message.cmd === 'createClient') return next++;
    return answer(message);
  });
}

function calls(cmd: string) {
  return invokeFacility.mock.calls.filter(([, m]) => m.cmd === cmd).map(([, m]) => m);
}

describe('httpRequest', () => {
  it('creates the client at the first call and sends the options with its handle', async () => {
    fakeHost();
    await expect(http.httpRequest(options)).resolves.toEqual(record);
    await http.httpRequest(options);
    expect(calls('createClient')).toEqual([{ cmd: 'createClient' }]);
    expect(calls('httpRequest')).toEqual([
      { cmd: 'httpRequest', client: 100, options },
      { cmd: 'httpRequest', client: 100, options },
    ]);
  });

  it('shares one client between concurrent first calls', async () => {
    fakeHost();
    await Promise.all([
      http.httpRequest(options),
      http.httpRequest(options),
      http.httpRequest(options),
    ]);
    expect(calls('createClient')).toHaveLength(1);
    expect(calls('httpRequest').map((m) => m.client)).toEqual([100, 100, 100]);
  });

  it('does not keep a client whose creation failed', async () => {
    fakeHost();
    invokeFacility.mockRejectedValueOnce('The host command channel is not available');
    await expect(http.httpRequest(options)).rejects.toBe(
      'The host command channel is not available',
    );
    await expect(http.httpRequest(options)).resolves.toEqual(record);
    expect(calls('httpRequest')).toEqual([{ cmd: 'httpRequest', client: 100, options }]);
  });

  it('rejects with the host error text as it came', async () => {
    const refusal = 'url not allowed on the configured scope: http://agent-pc:9000/api';
    fakeHost(() => Promise.reject(refusal));
    await expect(http.httpRequest(options)).rejects.toBe(refusal);
    expect(calls('createClient')).toHaveLength(1);
  });

  it('replaces a dropped client once, then gives up', async () => {
    let gone = new Set([100]);
    fakeHost((m) =>
      gone.has(m.client as number) ? Promise.reject(http.CLIENT_GONE_TEXT) : record,
    );
    await expect(http.httpRequest(options)).resolves.toEqual(record);
    expect(calls('httpRequest').map((m) => m.client)).toEqual([100, 101]);
    // The new client is kept.
    await http.httpRequest(options);
    expect(calls('createClient')).toHaveLength(2);

    gone = new Set([101, 102]);
    await expect(http.httpRequest(options)).rejects.toBe(http.CLIENT_GONE_TEXT);
  });
});

describe('createClient and dropClient', () => {
  it('post the facility messages', async () => {
    fakeHost(() => null);
    await expect(http.createClient()).resolves.toBe(100);
    await expect(http.createClient({ maxRedirections: 2, connectTimeout: 5 })).resolves.toBe(101);
    await expect(http.dropClient(100)).resolves.toBeNull();
    expect(invokeFacility.mock.calls).toEqual([
      ['Http', { cmd: 'createClient' }],
      ['Http', { cmd: 'createClient', options: { maxRedirections: 2, connectTimeout: 5 } }],
      ['Http', { cmd: 'dropClient', client: 100 }],
    ]);
  });
});
