// The Agent service's REST interface: under /api the console's actions, at the
// root `version`. Each answer is { status, body }; bodies are JSON records.
import { apiErrors, errorBody } from './errors.js';

const REGISTER_PREFIX = '/api/actions/register/';
const EXPORTS = {
  '/api/actions/exportLog': 'logSync',
  '/api/actions/exportMenu': 'menuSync',
  '/api/actions/exportItem86': 'item86Sync',
};

const ok = (body) => ({ status: 200, body });
const refuse = (error) => ({ status: error.status, body: errorBody(error) });

// Every action but registration needs a live registration.
function registered(sim, run) {
  const error = sim.accessError();
  return error ? refuse(error) : run();
}

const routes = {
  '/version': { GET: (sim) => ok({ version: sim.version }) },
  '/api/actions/login': { POST: (sim) => registered(sim, () => ok(sim.record)) },
  '/api/actions/newConfig': {
    GET: (sim) => registered(sim, () => ok(sim.pullConfiguration())),
  },
  '/api/actions/testPosConnectivity': {
    POST: (sim) => registered(sim, () => ok({ ...sim.connectivity })),
  },
  '/api/actions/logout': {
    POST: (sim) =>
      registered(sim, () => {
        sim.logout();
        return ok({});
      }),
  },
  ...Object.fromEntries(
    Object.entries(EXPORTS).map(([path, job]) => [
      path,
      { POST: (sim) => registered(sim, () => ok(sim.runJob(job))) },
    ]),
  ),
};

function registerAnswer(sim, encodedCode) {
  // The code is one path segment; anything else is not this endpoint.
  if (encodedCode.includes('/')) return refuse(apiErrors.notFound);
  let code;
  try {
    code = decodeURIComponent(encodedCode);
  } catch {
    return refuse(apiErrors.invalidCode);
  }
  const error = sim.register(code);
  return error ? refuse(error) : ok({});
}

/** The simulated Agent's answer to one request. */
export function agentAnswer(sim, method, path) {
  if (path.startsWith(REGISTER_PREFIX) || path === '/api/actions/register') {
    if (method !== 'POST') return refuse(apiErrors.wrongMethod);
    return registerAnswer(sim, path.slice(REGISTER_PREFIX.length));
  }
  const route = routes[path];
  if (!route) return refuse(apiErrors.notFound);
  const run = route[method];
  if (!run) return refuse(apiErrors.wrongMethod);
  return run(sim);
}
