import { describe, expect, it, vi } from 'vitest';
import {
  createBaseUrlService,
  createDashboardService,
  DEFAULT_BASE_URL,
  normaliseBaseUrl,
  type SettingStorage,
} from './baseUrlService';
import type { DashboardInfo } from './agent';

function memoryStorage(
  initial: Record<string, string> = {},
): SettingStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => void data.set(k, v),
  };
}

describe('normaliseBaseUrl', () => {
  it.each([
    ['http://localhost:9000/api', 'http://localhost:9000/api'],
    ['http://localhost:9000', 'http://localhost:9000/api'],
    ['http://localhost:9000/', 'http://localhost:9000//api'],
    ['http://host/xapi', 'http://host/xapi'],
    ['http://host/API', 'http://host/API/api'],
    [' http://host ', ' http://host /api'],
    ['', '/api'],
  ])('%j -> %j', (text, stored) => {
    expect(normaliseBaseUrl(text)).toBe(stored);
  });
});

describe('baseUrlService', () => {
  it('starts from the default when nothing is stored', () => {
    expect(createBaseUrlService(memoryStorage()).getBaseUrl()).toBe(DEFAULT_BASE_URL);
  });

  it('uses a stored text unchanged, even one that would not pass normalisation', () => {
    const storage = memoryStorage({ baseUrl: 'http://10.0.0.5:9000' });
    expect(createBaseUrlService(storage).getBaseUrl()).toBe('http://10.0.0.5:9000');
  });

  it('stores the normalised address and publishes it; a new service reads it back', () => {
    const storage = memoryStorage();
    const service = createBaseUrlService(storage);
    const seen: string[] = [];
    service.url.subscribe((u) => seen.push(u));
    service.setBaseUrl('http://127.0.0.1:9002/');
    expect(storage.data.get('baseUrl')).toBe('http://127.0.0.1:9002//api');
    expect(seen).toEqual([DEFAULT_BASE_URL, 'http://127.0.0.1:9002//api']);
    expect(createBaseUrlService(storage).getBaseUrl()).toBe('http://127.0.0.1:9002//api');
  });

  it('reads local storage only once, at creation', () => {
    const storage = memoryStorage({ baseUrl: 'http://a/api' });
    const service = createBaseUrlService(storage);
    storage.data.set('baseUrl', 'http://b/api');
    expect(service.getBaseUrl()).toBe('http://a/api');
  });

  it('keeps working when local storage is missing or throws', () => {
    const throwing: SettingStorage = {
      getItem: () => {
        throw new Error('SecurityError');
      },
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    for (const storage of [null, throwing]) {
      const service = createBaseUrlService(storage);
      expect(service.getBaseUrl()).toBe(DEFAULT_BASE_URL);
      service.setBaseUrl('http://127.0.0.1:9003');
      expect(service.getBaseUrl()).toBe('http://127.0.0.1:9003/api');
    }
    warn.mockRestore();
  });
});

describe('dashboardService', () => {
  it('setSyncHistory without a held record stores a record holding only the history', () => {
    const service = createDashboardService();
    const history = { configSync: { name: 'Config' } };
    service.setSyncHistory(history);
    expect(service.dashboard.get()).toEqual({ history });
  });

  it.each([
    ['a text', 'ok'],
    ['a number', 42],
    ['true', true],
    ['a list', [1, 2]],
  ])(
    'setSyncHistory over a held value that is %s stores a record holding only the history',
    (_, held) => {
      const service = createDashboardService();
      service.setDashboard(held as unknown as DashboardInfo);
      const history = { logSync: { name: 'Logs' } };
      service.setSyncHistory(history);
      expect(service.dashboard.get()).toEqual({ history });
    },
  );

  it('setSyncHistory keeps the other fields and redraws views of the same record', () => {
    const service = createDashboardService();
    const info: DashboardInfo = {
      syncStatus: 'Synced',
      configuration: { locationName: 'Main St' },
    };
    service.setDashboard(info);
    const run = vi.fn();
    service.dashboard.subscribe(run);
    run.mockClear();
    service.setSyncHistory({ menuSync: { name: 'Menu' } });
    service.setDashboard(info);
    expect(run).toHaveBeenCalledTimes(2);
    expect(service.dashboard.get()).toEqual({
      syncStatus: 'Synced',
      configuration: { locationName: 'Main St' },
      history: { menuSync: { name: 'Menu' } },
    });
  });

  it('clearAll holds null and clearLogs a new empty list', () => {
    const service = createDashboardService();
    service.setDashboard({ syncStatus: 'x' });
    service.addLog('a');
    const before = service.logs.get();
    service.clearAll();
    service.clearLogs();
    expect(service.dashboard.get()).toBeNull();
    expect(service.logs.get()).toEqual([]);
    expect(service.logs.get()).not.toBe(before);
  });

  it('addLog grows the list to 1001 entries, then reuses the last place for the newest', () => {
    const service = createDashboardService();
    const run = vi.fn();
    service.logs.subscribe(run);
    for (let i = 1; i <= 1001; i++) service.addLog({ n: i });
    let logs = service.logs.get() as Array<{ n: number }>;
    expect(logs).toHaveLength(1001);
    expect(logs.map((e) => e.n)).toEqual(Array.from({ length: 1001 }, (_, i) => i + 1));

    service.addLog({ n: 1002 });
    service.addLog({ n: 1003 });
    logs = service.logs.get() as Array<{ n: number }>;
    expect(logs).toHaveLength(1001);
    expect(logs.slice(0, 1000).map((e) => e.n)).toEqual(
      Array.from({ length: 1000 }, (_, i) => i + 1),
    );
    expect(logs[1000]).toEqual({ n: 1003 });
    // Once at subscription, then once per entry.
    expect(run).toHaveBeenCalledTimes(1 + 1003);
  });
});
