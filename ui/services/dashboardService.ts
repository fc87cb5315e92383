// The last dashboard record and log entries received from the Agent service.
import type { DashboardInfo, SyncHistory } from './agent';
import { isJsonObject } from './exactJson';
import { lazy } from './lazy';
import { createStore, type ReadableStore } from './store';

/** The log list grows to one more than this, then its last place is reused. */
export const LOG_LIMIT = 1000;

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

export const dashboardService: DashboardService = lazy(() => createDashboardService());
