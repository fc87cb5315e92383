// The simulated Agent service's own state: the store record it serves, the
// machine's registration, the four sync jobs and the POS connection. It is the
// `sim` the hub listens to: every push of the Agent is emitted as
// 'hub' (target, args).
import { EventEmitter } from 'node:events';
import { apiErrors } from './errors.js';
import fixture, { initialConfiguration } from './fixture.js';

const MINUTE = 60_000;
export const JOBS = Object.freeze(
  Object.fromEntries(
    Object.entries(fixture.jobs).map(([key, job]) => [
      key,
      Object.freeze({ name: job.name, intervalMs: job.intervalMinutes * MINUTE }),
    ]),
  ),
);
export const DEFAULT_VERSION = fixture.version;

const pad = (n) => String(n).padStart(2, '0');
/** Local time as "2025-03-20 14:05:09", the way the service writes its times. */
export function formatTime(ms) {
  const d = new Date(ms);
  return (
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ` +
    `${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`
  );
}

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

export class AgentState extends EventEmitter {
  /**
   * @param {{ now?: () => number, registered?: boolean, expireAfterMs?: number | null,
   *           jobIntervalMs?: number | null, version?: string }} options
   */
  constructor(options = {}) {
    super();
    this.now = options.now ?? Date.now;
    this.defaults = {
      registered: options.registered ?? true,
      expireAfterMs: options.expireAfterMs ?? null,
      jobIntervalMs: options.jobIntervalMs ?? null,
      version: options.version ?? DEFAULT_VERSION,
    };
    this.reset();
  }

  /** Back to the state at start. */
  reset() {
    const now = this.now();
    this.version = this.defaults.version;
    this.expireAfterMs = this.defaults.expireAfterMs;
    this.jobIntervalMs = this.defaults.jobIntervalMs;
    this.registration = { registered: this.defaults.registered, since: now, expired: false };
    this.connectivity = { healthy: true, message: '' };
    this.logSequence = 0;
    this.jobs = {};
    const history = {};
    for (const [key, job] of Object.entries(JOBS)) {
      // Each job last ran a little while ago, staggered so they come due apart.
      const last = now - this.intervalOf(key) / 2;
      this.jobs[key] = { lastRunAt: last, nextRunAt: last + this.intervalOf(key) };
      history[key] = this.detail(key, job.name);
    }
    this.record = {
      configuration: initialConfiguration(),
      syncStatus: fixture.syncStatus,
      history,
    };
  }

  intervalOf(job) {
    return this.jobIntervalMs ?? JOBS[job].intervalMs;
  }

  detail(job, name = JOBS[job].name) {
    const { lastRunAt, nextRunAt } = this.jobs[job];
    return { name, syncTime: formatTime(lastRunAt), nextSyncTime: formatTime(nextRunAt) };
  }

  isExpired() {
    const r = this.registration;
    if (!r.registered) return false;
    if (r.expired) return true;
    return this.expireAfterMs !== null && this.now() - r.since >= this.expireAfterMs;
  }

  /** The error that refuses a call needing a live registration, or null. */
  accessError() {
    if (!this.registration.registered) return apiErrors.notRegistered;
    if (this.isExpired()) return apiErrors.expired;
    return null;
  }

  /** Registers with a login code; gives the refusal, or null on success. */
  register(code) {
    const refused = code.toUpperCase().startsWith(fixture.refusedCodePrefix);
    if (code.trim() === '' || refused) return apiErrors.invalidCode;
    this.registration = { registered: true, since: this.now(), expired: false };
    this.log('Information', `Registered with login code ${code}`);
    return null;
  }

  logout() {
    this.registration = { registered: false, since: this.now(), expired: false };
    this.log('Information', 'Logged out');
  }

  expireNow() {
    this.registration.expired = true;
  }

  /** Runs one sync job now: its times advance and the new history is pushed. */
  runJob(job) {
    if (!(job in JOBS)) throw new Error(`unknown job ${job}`);
    const now = this.now();
    this.jobs[job] = { lastRunAt: now, nextRunAt: now + this.intervalOf(job) };
    this.record.history[job] = this.detail(job, this.record.history[job]?.name);
    this.record.syncStatus = 'Synced';
    this.emit('hub', 'HistoryChanged', [this.record.history]);
    this.log('Information', `${JOBS[job].name} sync finished`);
    return this.record.history;
  }

  /** A configuration pull: the configuration's revision moves on and the record is pushed. */
  pullConfiguration() {
    this.record.configuration.revision = (Number(this.record.configuration.revision) || 0) + 1;
    this.runJob('configSync');
    this.emit('hub', 'ConfigChanged', [this.record]);
    return this.record;
  }

  /** Runs every job that is due, while the machine is registered. */
  tick() {
    if (this.accessError()) return [];
    const now = this.now();
    const due = Object.keys(this.jobs).filter((job) => this.jobs[job].nextRunAt <= now);
    for (const job of due) this.runJob(job);
    return due;
  }

  log(level, message) {
    this.logSequence += 1;
    const entry = { id: this.logSequence, time: formatTime(this.now()), level, message };
    this.emit('hub', 'LogAdded', [entry]);
    return entry;
  }

  /** Replaces parts of the state; `record` replaces top-level fields of the store record. */
  applyState(changes) {
    if (!isRecord(changes)) throw new Error('state must be a JSON object');
    const { record, registered, expired, expireAfterMs, connectivity, version } = changes;
    if (record !== undefined) {
      if (!isRecord(record)) throw new Error('record must be a JSON object');
      Object.assign(this.record, record);
    }
    if (registered !== undefined) {
      this.registration = { registered: Boolean(registered), since: this.now(), expired: false };
    }
    if (expired !== undefined) this.registration.expired = Boolean(expired);
    if (expireAfterMs !== undefined) {
      if (expireAfterMs !== null && !(Number.isFinite(expireAfterMs) && expireAfterMs >= 0)) {
        throw new Error('expireAfterMs must be a number of milliseconds or null');
      }
      this.expireAfterMs = expireAfterMs;
    }
    if (connectivity !== undefined) {
      if (!isRecord(connectivity)) throw new Error('connectivity must be a JSON object');
      this.connectivity = { ...this.connectivity, ...connectivity };
    }
    if (version !== undefined) this.version = String(version);
    return this.describe();
  }

  describe() {
    return {
      record: this.record,
      registered: this.registration.registered,
      expired: this.isExpired(),
      expireAfterMs: this.expireAfterMs,
      connectivity: this.connectivity,
      version: this.version,
    };
  }
}
