// The Agent service address (persisted in local storage) and the last record
// and log entries received from the service.
import type { DashboardInfo, SyncHistory } from './agent';
import { isJsonObject } from './configText';
import { lazy } from './lazy';
import { createStore, type ReadableStore } from './store';

export const BASE_URL_KEY = 'baseUrl';
export const DEFAULT_BASE_URL = 'http://localhost:9000/api';
/** The log list grows to one more than this, then its last place is reused. */
export const LOG_LIMIT = 1000;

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

export interface DashboardService {
  readonly dashboard: ReadableStore<DashboardInfo | null>;
  readonly logs: ReadableStore<unknown[]>;
  setDashboard(info: DashboardInfo | null): void;
  setSyncHistory(history: SyncHistory): void;
  addLog(entry: unknown): void;
  clearAll(): void;
  clearLogs(): void;
}

export function createDashboardService(): DashboardService {
  const dashboard = createStore<DashboardInfo | null>(null);
  const logs = createStore<unknown[]>([]);
  return {
    dashboard: dashboard.readable,
    logs: logs.readable,
    setDashboard: (info) => dashboard.set(info),
    setSyncHistory(history) {
      // A held value that is not a record (a login answered with a bare text,
      // say) counts as none: there is nothing to keep beside the history.
      const held = dashboard.get();
      const record: DashboardInfo = isJsonObject(held) ? held : {};
      record.history = history;
      dashboard.set(record);
    },
    addLog(entry) {
      // The bound is checked before the append, so the list holds up to
      // LOG_LIMIT + 1 entries and the newest always takes the last place.
      const list = logs.get();
      if (list.length > LOG_LIMIT) list.pop();
      list.push(entry);
      logs.set(list);
    },
    clearAll: () => dashboard.set(null),
    clearLogs: () => logs.set([]),
  };
}

export const baseUrlService: BaseUrlService = lazy(() => createBaseUrlService());
export const dashboardService: DashboardService = lazy(() => createDashboardService());
