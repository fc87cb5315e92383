// The live connection to the Agent service's event hub while the dashboard
// frame is shown. The service pushes configuration changes, sync history and
// log entries; the handlers write them into the dashboard service. The
// SignalR client carries the whole protocol (negotiation, transports,
// keep-alive, automatic reconnect).
import { HubConnectionBuilder, LogLevel, type ILogger } from '@microsoft/signalr';
import { agentHub, type DashboardInfo, type SyncHistory } from './agent';
import { requestUrl } from './auth';
import { baseUrlService } from './baseUrlService';
import { dashboardService, type DashboardService } from './dashboardService';
import { errorText } from './errorText';
import { lazy } from './lazy';
import { notificationService, type NotificationService } from './notificationService';

/** Sent with every HTTP request of the hub client (not on WebSocket or event-stream openings). */
export const HUB_HEADERS = Object.freeze({
  Accept: 'application/json, text/html',
  'Content-Type': 'application/json, text/html',
});

/** The hub's address: the base URL without its first "/api", then "/events". */
export function hubUrl(baseUrl: string): string {
  return requestUrl(baseUrl, agentHub.path, true);
}

type ConsoleOut = Pick<Console, 'error' | 'warn' | 'info' | 'log'>;

/**
 * Writes diagnostics at `minLevel` and above to the developer console as
 * "[ISO time] Level: message". No file is ever written.
 */
export function createConsoleLogger(
  out: ConsoleOut = console,
  minLevel: LogLevel = LogLevel.Information,
): ILogger {
  return {
    log(level: LogLevel, message: string) {
      if (level < minLevel || level === LogLevel.None) return;
      const line = `[${new Date().toISOString()}] ${LogLevel[level]}: ${message}`;
      if (level >= LogLevel.Error) out.error(line);
      else if (level === LogLevel.Warning) out.warn(line);
      else if (level === LogLevel.Information) out.info(line);
      else out.log(line);
    },
  };
}

/** What the service needs of a hub connection. */
export interface HubClient {
  on(target: string, handler: (...args: unknown[]) => void): void;
  start(): Promise<void>;
  stop(): Promise<void>;
}

/**
 * Builds a connection with the console's options. The SignalR client has two
 * loggers: the one in the connection options serves the connection and
 * transport layer (negotiation, transports, polling), the builder's own serves
 * the hub layer (HubConnection). Only the first is given, so the hub layer's
 * messages go to the client's null logger and are dropped. The JSON hub
 * protocol is the builder's default; the transports are left unrestricted.
 */
export function buildHubConnection(url: string): HubClient {
  return new HubConnectionBuilder()
    .withUrl(url, { headers: { ...HUB_HEADERS }, logger: createConsoleLogger() })
    .withAutomaticReconnect()
    .build();
}

export interface EventHubService {
  /** The address fixed when the service was made. */
  readonly hubUrl: string;
  /** Builds and starts a new connection without waiting for it. */
  start(): void;
  /** Asks the current connection, if any, to stop; does not wait. */
  stop(): void;
}

export interface EventHubDependencies {
  hubUrl: string;
  dashboard: Pick<DashboardService, 'setDashboard' | 'setSyncHistory' | 'addLog'>;
  notifications: Pick<NotificationService, 'setError'>;
  connect?: (url: string) => HubClient;
}

interface Session {
  client: HubClient;
  stopRequested: boolean;
}

export function createEventHubService({
  hubUrl: url,
  dashboard,
  notifications,
  connect = buildHubConnection,
}: EventHubDependencies): EventHubService {
  let current: Session | null = null;

  const stopSession = (session: Session) => {
    session.stopRequested = true;
    session.client.stop().catch((e) => console.warn('Stopping the event hub connection failed', e));
  };

  return {
    hubUrl: url,
    start() {
      // One connection at a time, so that no event is handled twice.
      if (current && !current.stopRequested) stopSession(current);
      const session: Session = { client: connect(url), stopRequested: false };
      current = session;
      const { events } = agentHub;
      // Registered before the start, so nothing after the handshake is missed.
      // Each handler takes the first argument only.
      session.client.on(events.configChanged, (info) =>
        dashboard.setDashboard(info as DashboardInfo),
      );
      session.client.on(events.historyChanged, (history) =>
        dashboard.setSyncHistory(history as SyncHistory),
      );
      session.client.on(events.logAdded, (entry) => dashboard.addLog(entry));
      session.client.start().catch((e) => {
        // A start cut short because the frame was left is no failure to report.
        if (!session.stopRequested) notifications.setError(errorText(e));
      });
    },
    stop() {
      if (current) stopSession(current);
    },
  };
}

export const eventHubService: EventHubService = lazy(() =>
  createEventHubService({
    hubUrl: hubUrl(baseUrlService.getBaseUrl()),
    dashboard: dashboardService,
    notifications: notificationService,
  }),
);
