// The real ASP.NET Core Agent peer (agent-peer/) for the browser and window
// tests: whether it can run here, its build, and one running peer on loopback.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { buildDir, controlClient, root, spawnUntil, stopChild } from './harness.mjs';

const dotnetEnv = { DOTNET_CLI_TELEMETRY_OPTOUT: '1', DOTNET_NOLOGO: '1' };
export const peerArtifacts = path.join(buildDir, 'agent-peer');
export const peerProgram = path.join(peerArtifacts, 'bin/AgentPeer/release/agent-peer.dll');
const READY = /Agent peer at (http:\/\/127\.0\.0\.1:(\d+))\//g;

/**
 * Why the peer suites cannot run here, or null when they can. Under CI a
 * missing .NET SDK is a failure, not a reason to skip.
 */
export function peerUnavailable() {
  const probe = spawnSync('dotnet', ['--version'], { env: { ...process.env, ...dotnetEnv } });
  if (probe.status === 0) return null;
  const reason = 'dotnet (the .NET SDK) is not installed';
  if (process.env.CI === 'true') throw new Error(`the Agent peer suites need ${reason}`);
  return reason;
}

/**
 * Builds the peer into the build folder, unless the test run has built it
 * already (scripts/test.sh sets TOVANEL_AGENT_PEER_BUILT).
 */
export function buildPeer() {
  if (process.env.TOVANEL_AGENT_PEER_BUILT === '1' && existsSync(peerProgram)) return;
  execFileSync(
    'dotnet',
    ['build', path.join(root, 'agent-peer'), '-c', 'Release', '--artifacts-path', peerArtifacts],
    { env: { ...process.env, ...dotnetEnv }, stdio: ['ignore', 'pipe', 'inherit'] },
  );
}

/**
 * Starts the peer on a free loopback port. `origins` are the console origins
 * its CORS policy admits (the window's by default), `transports` the hub
 * transports it offers (all by default).
 * Gives { origin, port, baseUrl, control(path, body?), connections(), pushLocation(),
 * restart(), stop() }.
 */
export async function startPeer({ origins = [], transports } = {}) {
  const args = [peerProgram, '--port', '0'];
  for (const o of origins) args.push('--origin', o);
  if (transports) args.push('--transports', transports.join(','));
  const { child, match, output } = await spawnUntil('dotnet', args, {
    ready: new RegExp(READY.source),
    env: dotnetEnv,
  });
  const origin = match[1];
  const control = controlClient(origin);
  const readyCount = () => output().stdout.match(READY)?.length ?? 0;
  return {
    origin,
    port: Number(match[2]),
    baseUrl: `${origin}/api`,
    control,
    /** Every hub connection so far: { id, transport, connected }. */
    connections: () => control('connections'),
    /** Pushes a ConfigChanged with the peer's record renamed to `locationName`. */
    async pushLocation(locationName) {
      const record = await control('state');
      const configuration = { ...record.configuration, locationName };
      return control('push', { target: 'ConfigChanged', argument: { ...record, configuration } });
    },
    /**
     * Stops the web server, keeps it down for `downMs`, and starts it again
     * on the same port, offering `transports` when given (else the same as
     * before); resolves once it is back.
     */
    async restart({ downMs = 0, transports } = {}) {
      const before = readyCount();
      await control('restart', { downMs, ...(transports ? { transports } : {}) });
      const end = Date.now() + downMs + 20000;
      while (readyCount() === before) {
        if (Date.now() > end) throw new Error(`the peer did not come back\n${output().stderr}`);
        await new Promise((r) => setTimeout(r, 25));
      }
    },
    stop: () => stopChild(child),
  };
}
