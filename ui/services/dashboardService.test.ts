import { describe, expect, it, vi } from 'vitest';
import { createDashboardService } from './dashboardService';
import type { DashboardInfo } from './agent';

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
