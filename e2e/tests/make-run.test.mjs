// `make run` stops the simulator and the bridge it started on every ending
// signal, whoever of its processes gets it.
import { execFileSync, spawn } from 'node:child_process';
import { connect } from 'node:net';
import { describe, test } from 'node:test';
import { freePort, root } from '../lib/harness.mjs';
import { until } from '../lib/dashboard-fixture.mjs';

function listening(port) {
  return new Promise((resolve) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

// Starts `make run` without a display (so the bridge is the console) as the
// leader of a process group of its own, the way a terminal or `timeout` runs it.
async function startMakeRun() {
  const [agentPort, bridgePort] = [await freePort(), await freePort()];
  const env = { ...process.env, TOVANEL_AGENT_PORT: String(agentPort) };
  env.TOVANEL_BRIDGE_PORT = String(bridgePort);
  env.BUILD_DIR = process.env.TOVANEL_BUILD_DIR ?? 'build';
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'MAKEFLAGS', 'MAKELEVEL', 'MFLAGS']) {
    delete env[name];
  }
  const make = spawn('make', ['run'], { cwd: root, env, detached: true, stdio: 'ignore' });
  const exited = new Promise((resolve) => make.once('exit', resolve));
  await until(async () => (await listening(agentPort)) && (await listening(bridgePort)), {
    timeoutMs: 60000,
    what: 'the simulator and the bridge listening',
  });
  return { make, exited, agentPort, bridgePort };
}

// The script make runs for `run`: the one child of make.
function scriptOf(make) {
  const out = execFileSync('pgrep', ['-P', String(make.pid)], { encoding: 'utf8' });
  return Number(out.trim().split('\n')[0]);
}

describe('make run', () => {
  // `to`: the whole process group (a closed terminal, `timeout`), make alone
  // (which passes on SIGTERM, and dies outright on SIGKILL), or the script alone.
  const cases = [
    { signal: 'SIGTERM', to: 'group' },
    { signal: 'SIGHUP', to: 'group' },
    { signal: 'SIGTERM', to: 'make' },
    { signal: 'SIGKILL', to: 'make' },
    { signal: 'SIGHUP', to: 'script' },
    { signal: 'SIGQUIT', to: 'script' },
  ];
  for (const { signal, to } of cases) {
    test(`stops its simulator and bridge on ${signal} to the ${to}`, async () => {
      const run = await startMakeRun();
      try {
        const pid = { group: -run.make.pid, make: run.make.pid, script: scriptOf(run.make) }[to];
        process.kill(pid, signal);
        await until(
          async () => !(await listening(run.agentPort)) && !(await listening(run.bridgePort)),
          { timeoutMs: 20000, what: 'both ports closed' },
        );
        await run.exited;
      } finally {
        try {
          process.kill(-run.make.pid, 'SIGKILL');
        } catch {
          // The group is gone, as it should be.
        }
      }
    });
  }
});
