import { describe, expect, it, vi } from 'vitest';
import {
  createBaseUrlService,
  DEFAULT_BASE_URL,
  normaliseBaseUrl,
  type SettingStorage,
} from './baseUrlService';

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
