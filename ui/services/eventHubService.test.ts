import { LogLevel } from '@microsoft/signalr';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./http', () => ({ httpRequest: vi.fn() }));
vi.mock('./host', () => ({ invokeCommand: vi.fn() }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import {
  createConsoleLogger,
  createEventHubService,
  hubUrl,
  type HubClient,
} from './eventHubService';

describe('hubUrl', () => {
  it.each([
    ['http://localhost:9000/api', 'http://localhost:9000/events'],
    ['http://127.0.0.1:4321/api', 'http://127.0.0.1:4321/events'],
    ['http://h:9000/api/v2/api', 'http://h:9000/v2/api/events'],
    ['http://h:9000/xapi', 'http://h:9000/xapi/events'],
    ['http://h:9000//api', 'http://h:9000//events'],
  ])('%s -> %s', (base, url) => {
    expect(hubUrl(base)).toBe(url);
  });

  it('is fixed when the shared service is first made', async () => {
    vi.resetModules();
    const { baseUrlService } = await import('./baseUrlService');
    baseUrlService.setBaseUrl('http://127.0.0.1:9002');
    const { eventHubService } = await import('./eventHubService');
    expect(eventHubService.hubUrl).toBe('http://127.0.0.1:9002/events');
    baseUrlService.setBaseUrl('http://127.0.0.1:9003');
    expect(eventHubService.hubUrl).toBe('http://127.0.0.1:9002/events');
  });
});

/** A hub connection whose start the test settles by hand. */
class FakeClient implements HubClient {
  handlers = new Map<string, (...args: unknown[]) => void>();
  log: string[] = [];
  settle!: { resolve: () => void; reject: (e: unknown) => void };
  start = vi.fn(() => {
    this.log.push(`start with ${[...this.handlers.keys()].join(',')}`);
    return new Promise<void>((resolve, reject) => (this.settle = { resolve, reject }));
  });
  stop = vi.fn(() => Promise.resolve());
  on(target: string, handler: (...args: unknown[]) => void) {
    this.handlers.set(target, handler);
  }
  invoke(target: string, ...args: unknown[]) {
    this.handlers.get(target)?.(...args);
  }
}

describe('eventHubService', () => {
  let clients: FakeClient[];
  const dashboard = { setDashboard: vi.fn(), setSyncHistory: vi.fn(), addLog: vi.fn() };
  const notifications = { setError: vi.fn() };
  const make = () =>
    createEventHubService({
      hubUrl: 'http://127.0.0.1:1/events',
      dashboard,
      notifications,
      connect: (url) => {
        expect(url).toBe('http://127.0.0.1:1/events');
        const c = new FakeClient();
        clients.push(c);
        return c;
      },
    });
  const flush = () => new Promise((r) => setTimeout(r, 0));

  beforeEach(() => {
    clients = [];
    vi.clearAllMocks();
  });

  it('registers the three handlers before starting, and passes the first argument only', () => {
    const hub = make();
    hub.start();
    const [c] = clients;
    expect(c.log).toEqual(['start with ConfigChanged,HistoryChanged,LogAdded']);

    const info = { configuration: { locationName: 'Dock 9' } };
    c.invoke('ConfigChanged', info, 'extra');
    c.invoke('HistoryChanged', { logSync: {} });
    c.invoke('LogAdded', 'entry', 2);
    expect(dashboard.setDashboard).toHaveBeenCalledWith(info);
    expect(dashboard.setSyncHistory).toHaveBeenCalledWith({ logSync: {} });
    expect(dashboard.addLog).toHaveBeenCalledWith('entry');
    for (const fn of Object.values(dashboard)) expect(fn.mock.calls[0]).toHaveLength(1);
  });

  it('returns before the connection has started', () => {
    const hub = make();
    hub.start();
    expect(clients[0].start).toHaveBeenCalledTimes(1);
    expect(notifications.setError).not.toHaveBeenCalled();
  });

  it("shows a failed start once, with the failure's message", async () => {
    const hub = make();
    hub.start();
    clients[0].settle.reject(
      new Error('Failed to complete negotiation with the server: TypeError: x'),
    );
    await flush();
    expect(notifications.setError.mock.calls).toEqual([
      ['Failed to complete negotiation with the server: TypeError: x'],
    ]);
  });

  it('says nothing about a start cut short by stop', async () => {
    const hub = make();
    hub.start();
    hub.stop();
    expect(clients[0].stop).toHaveBeenCalledTimes(1);
    clients[0].settle.reject(new Error('The connection was stopped during negotiation.'));
    await flush();
    expect(notifications.setError).not.toHaveBeenCalled();
  });

  it('stop before any start does nothing; stop after start stops that connection', () => {
    const hub = make();
    hub.stop();
    hub.start();
    hub.stop();
    expect(clients).toHaveLength(1);
    expect(clients[0].stop).toHaveBeenCalledTimes(1);
  });

  it('each start builds a new connection, and a connection still running is stopped first', async () => {
    const hub = make();
    hub.start();
    hub.stop();
    hub.start();
    expect(clients).toHaveLength(2);
    expect(clients[0].stop).toHaveBeenCalledTimes(1);
    hub.start();
    expect(clients[1].stop).toHaveBeenCalledTimes(1);
    expect(clients[2].stop).not.toHaveBeenCalled();
    // A later failure of the current connection is still shown.
    clients[2].settle.reject(new Error('Negotiate redirection limit exceeded.'));
    await flush();
    expect(notifications.setError).toHaveBeenCalledWith('Negotiate redirection limit exceeded.');
  });
});

describe('createConsoleLogger', () => {
  const out = () => ({ error: vi.fn(), warn: vi.fn(), info: vi.fn(), log: vi.fn() });

  it('writes Information and above with the time and level name', () => {
    const o = out();
    const logger = createConsoleLogger(o);
    logger.log(LogLevel.Trace, 'trace');
    logger.log(LogLevel.Debug, 'debug');
    logger.log(LogLevel.Information, 'Using HubProtocol json.');
    logger.log(LogLevel.Warning, 'careful');
    logger.log(LogLevel.Error, 'broken');
    logger.log(LogLevel.Critical, 'down');
    logger.log(LogLevel.None, 'never');
    const stamp = String.raw`^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\] `;
    expect(o.log).not.toHaveBeenCalled();
    expect(o.info.mock.calls).toEqual([
      [expect.stringMatching(`${stamp}Information: Using HubProtocol json.$`)],
    ]);
    expect(o.warn.mock.calls).toEqual([[expect.stringMatching(`${stamp}Warning: careful$`)]]);
    expect(o.error.mock.calls).toEqual([
      [expect.stringMatching(`${stamp}Error: broken$`)],
      [expect.stringMatching(`${stamp}Critical: down$`)],
    ]);
  });
});
