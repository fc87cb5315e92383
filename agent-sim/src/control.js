// The control interface under /__control/, kept apart from the Agent's paths,
// through which tests steer the simulator. Each action gives { status, body }.
import { JOBS } from './agent-state.js';
import { parseJson } from './http-io.js';

export const CONTROL_PREFIX = '/__control/';

const done = (body = { ok: true }) => ({ status: 200, body });

/**
 * @param {{ sim, hub, scripted, requests }} parts
 * @returns {(method: string, action: string, bodyText: string) => Promise<{status, body}>}
 */
export function createControl({ sim, hub, scripted, requests }) {
  const post = {
    reset: () => {
      sim.reset();
      scripted.clear();
      requests.clear();
      return done();
    },
    next: (body) => done({ waiting: scripted.add(body) }),
    state: (body) => done(sim.applyState(body)),
    expire: () => {
      sim.expireNow();
      return done(sim.describe());
    },
    'run-job': ({ job }) => {
      if (!(job in JOBS)) throw new Error(`job must be one of ${Object.keys(JOBS).join(', ')}`);
      return done(sim.runJob(job));
    },
    'pull-config': () => done(sim.pullConfiguration()),
    log: ({ level = 'Information', message }) => {
      if (typeof message !== 'string') throw new Error('log needs a message');
      return done(sim.log(String(level), message));
    },
    'requests/clear': () => {
      requests.clear();
      return done();
    },
  };
  const get = {
    requests: () => done(requests.list()),
    state: () => done(sim.describe()),
  };

  return async function control(method, action, bodyText) {
    try {
      if (action.startsWith('hub/')) {
        const body = method === 'GET' ? {} : parseJson(bodyText);
        return done(await hub.control(action.slice('hub/'.length), body));
      }
      const table = method === 'GET' ? get : method === 'POST' ? post : {};
      const run = Object.hasOwn(table, action) ? table[action] : undefined;
      if (!run) return { status: 404, body: { error: `unknown control ${method} ${action}` } };
      return await run(parseJson(bodyText));
    } catch (e) {
      return { status: 400, body: { error: e instanceof Error ? e.message : String(e) } };
    }
  };
}
