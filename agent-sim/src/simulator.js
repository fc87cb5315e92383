// The simulated Agent service: one HTTP server on loopback that answers the
// control interface, the event hub and the REST interface, in that order.
import http from 'node:http';
import { AgentState } from './agent-state.js';
import { CONTROL_PREFIX, createControl } from './control.js';
import { readBody, sendJson, sendText } from './http-io.js';
import { createHub } from './hub.js';
import { RequestLog } from './request-log.js';
import { agentAnswer } from './rest.js';
import { ScriptedAnswers } from './scripted-answers.js';

const TICK_MS = 1000;

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function play(answer, res) {
  if (answer.drop) {
    res.socket?.destroy();
    return;
  }
  if (answer.empty) return sendJson(res, answer.status, undefined);
  if (answer.rawBody !== undefined) {
    return sendText(res, answer.status, answer.rawBody, answer.contentType ?? 'text/plain');
  }
  return sendJson(res, answer.status, answer.body ?? {});
}

/**
 * @param {{ registered?: boolean, expireAfterMs?: number | null, jobIntervalMs?: number | null,
 *           version?: string, tickMs?: number }} options
 */
export function createSimulator(options = {}) {
  const sim = new AgentState(options);
  const hub = createHub(sim);
  const scripted = new ScriptedAnswers();
  const requests = new RequestLog();
  const control = createControl({ sim, hub, scripted, requests });

  async function handle(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname.startsWith(CONTROL_PREFIX)) {
      const action = url.pathname.slice(CONTROL_PREFIX.length);
      const answer = await control(req.method, action, await readBody(req));
      return sendJson(res, answer.status, answer.body);
    }
    if (hub.handles(req)) return hub.handleRequest(req, res);

    const body = await readBody(req);
    requests.add(req, body);
    const scriptedAnswer = scripted.take(req.method, url.pathname);
    if (scriptedAnswer) {
      if (scriptedAnswer.delayMs > 0) await delay(scriptedAnswer.delayMs);
      return play(scriptedAnswer, res);
    }
    const answer = agentAnswer(sim, req.method, url.pathname);
    return sendJson(res, answer.status, answer.body);
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((e) => {
      console.error('agent-sim: request failed', e);
      if (!res.headersSent) sendJson(res, 500, { code: 1, message: 'Simulator fault' });
      else res.destroy();
    });
  });
  server.on('upgrade', (req, socket, head) => hub.handleUpgrade(req, socket, head));

  const ticker = setInterval(() => sim.tick(), options.tickMs ?? TICK_MS);
  ticker.unref();

  return {
    sim,
    hub,
    server,
    /** Starts listening; gives the origin, e.g. http://127.0.0.1:9000. */
    listen(port = 9000, host = '127.0.0.1') {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => {
          server.off('error', reject);
          const { address, port: bound } = server.address();
          const shown = address.includes(':') ? `[${address}]` : address;
          resolve(`http://${shown}:${bound}`);
        });
      });
    },
    /** Ends every connection and the timers. */
    close() {
      clearInterval(ticker);
      hub.close();
      server.closeAllConnections();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
