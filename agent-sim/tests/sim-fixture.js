// Starts a simulator in this process on a free loopback port for one test.
import { createSimulator } from '../src/simulator.js';

export async function startSim(options = {}) {
  const simulator = createSimulator(options);
  const origin = await simulator.listen(0, '127.0.0.1');
  const events = [];
  simulator.sim.on('hub', (target, args) => events.push({ target, args }));

  /** One request; gives { status, type, text, json }. */
  async function call(method, path, body) {
    const res = await fetch(`${origin}${path}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    let json;
    try {
      json = JSON.parse(text);
    } catch {
      json = undefined;
    }
    return { status: res.status, type: res.headers.get('content-type'), text, json };
  }

  return {
    origin,
    sim: simulator.sim,
    events,
    call,
    control: (action, body) =>
      call(body === undefined ? 'GET' : 'POST', `/__control/${action}`, body),
    stop: () => simulator.close(),
  };
}
