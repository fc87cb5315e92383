// The Agent service's records as the console reads them, and every endpoint the
// console calls, in one place. Fields the console does not read are kept as
// they arrive; everything may be absent, since an empty success body counts as
// an empty record.

/** One sync job's state: the times are shown as the service sends them. */
export interface SyncDetail {
  name?: string;
  syncTime?: string;
  nextSyncTime?: string;
  [field: string]: unknown;
}

export interface SyncHistory {
  configSync?: SyncDetail;
  menuSync?: SyncDetail;
  item86Sync?: SyncDetail;
  logSync?: SyncDetail;
  [field: string]: unknown;
}

export interface PosConfig {
  /** A boolean or its text form ("true"/"false"), depending on the service version. */
  inStoreOrdering?: boolean | string;
  [field: string]: unknown;
}

export interface StoreConfiguration {
  locationName?: string;
  posType?: number | string;
  posConfig?: PosConfig;
  [field: string]: unknown;
}

export interface DashboardInfo {
  configuration?: StoreConfiguration;
  syncStatus?: string;
  history?: SyncHistory;
  [field: string]: unknown;
}

/** The body of an error answer. Code 16 means the registration has expired. */
export interface ApiError {
  code: number;
  message: string;
}

export const EXPIRED_REGISTRATION_CODE = 16;

/** The answer of `actions/testPosConnectivity`. */
export interface ConnectivityAnswer {
  healthy: boolean;
  message: string;
}

/** The answer of `version` under the service root. */
export interface VersionAnswer {
  version: string;
}

export type HttpMethod = 'GET' | 'POST';

export interface Endpoint {
  /** Relative to the base URL, without a leading slash. */
  path: string;
  method: HttpMethod;
  /** True when the path is under the service root instead of the base URL. */
  underRoot?: boolean;
}

export const agentEndpoints = {
  login: { path: 'actions/login', method: 'POST' },
  newConfig: { path: 'actions/newConfig', method: 'GET' },
  exportLog: { path: 'actions/exportLog', method: 'POST' },
  exportMenu: { path: 'actions/exportMenu', method: 'POST' },
  exportItem86: { path: 'actions/exportItem86', method: 'POST' },
  testPosConnectivity: { path: 'actions/testPosConnectivity', method: 'POST' },
  /** The login code follows, percent-encoded as one path segment. */
  register: { path: 'actions/register/', method: 'POST' },
  logout: { path: 'actions/logout', method: 'POST' },
  version: { path: 'version', method: 'GET', underRoot: true },
} as const satisfies Record<string, Endpoint>;

/** The event hub's path under the service root, and the events it pushes. */
export const agentHub = {
  path: 'events',
  events: {
    configChanged: 'ConfigChanged',
    historyChanged: 'HistoryChanged',
    logAdded: 'LogAdded',
  },
} as const;
