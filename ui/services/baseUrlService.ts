// The Agent service address, persisted in local storage.
import { lazy } from './lazy';
import { createStore, type ReadableStore } from './store';

export const BASE_URL_KEY = 'baseUrl';
export const DEFAULT_BASE_URL = 'http://localhost:9000/api';

/** The part of the web view's local storage the console uses. */
export interface SettingStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

// Local storage may be missing (tests, locked-down profiles) or throw on access;
// the console then keeps working with the default address.
function pageStorage(): SettingStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** Adds "/api" unless the text already ends with "api" (case-sensitive); nothing else changes. */
export function normaliseBaseUrl(text: string): string {
  return text.endsWith('api') ? text : `${text}/api`;
}

export interface BaseUrlService {
  readonly url: ReadableStore<string>;
  getBaseUrl(): string;
  setBaseUrl(text: string): void;
}

export function createBaseUrlService(
  storage: SettingStorage | null = pageStorage(),
): BaseUrlService {
  let stored: string | null = null;
  try {
    stored = storage?.getItem(BASE_URL_KEY) ?? null;
  } catch {
    stored = null;
  }
  const url = createStore(stored ?? DEFAULT_BASE_URL);
  return {
    url: url.readable,
    getBaseUrl: () => url.get(),
    setBaseUrl(text: string) {
      const next = normaliseBaseUrl(text);
      try {
        storage?.setItem(BASE_URL_KEY, next);
      } catch (e) {
        // A full or refused storage only loses persistence; this page still uses the address.
        console.warn('Could not store the base URL', e);
      }
      url.set(next);
    },
  };
}

export const baseUrlService: BaseUrlService = lazy(() => createBaseUrlService());
