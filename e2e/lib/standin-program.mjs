// The Windows console program under the WebView2 stand-in, as the window
// scenarios run it: a folder with the program and a recording explorer.exe,
// the program started through scripts/windows/standin-run.sh, and closed as a
// user would close its window.
import { execFile, spawn } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { until } from './dashboard-fixture.mjs';
import { root } from './harness.mjs';

const windowsBuild = path.resolve(root, process.env.WINDOWS_BUILD_DIR || 'build-windows');
export const programName = 'tovanel-agent.exe';
/** The console's private origin, as the program shows its page. */
export const CONSOLE_ORIGIN = 'http://tovanel.localhost';
const program = path.join(windowsBuild, 'bin', programName);
const recordingExplorer = path.join(windowsBuild, 'tests/explorer.exe');
const closeWhileHeldTool = path.join(windowsBuild, 'tests/close_while_held.exe');
const windowActionTool = path.join(windowsBuild, 'tests/window_action.exe');
// standin-run.sh takes the same variable.
const standinLoader =
  process.env.TOVANEL_STANDIN_DLL || path.join(windowsBuild, 'standin/WebView2Loader.dll');
const standinRun = path.join(root, 'scripts/windows/standin-run.sh');
const wineRun = path.join(root, 'scripts/windows/wine-run.sh');

/**
 * Why the stand-in scenarios cannot run here, or null when they can. Under
 * CI a missing build is a failure, not a reason to skip.
 */
export function standinUnavailable() {
  const missing = [
    program,
    recordingExplorer,
    closeWhileHeldTool,
    windowActionTool,
    standinLoader,
  ].filter((f) => !existsSync(f));
  if (!missing.length) return null;
  const reason = `not built: ${missing.map((f) => path.relative(root, f)).join(', ')}`;
  if (process.env.CI === 'true') throw new Error(`the stand-in scenarios need ${reason}`);
  return reason;
}

/**
 * The Wine processes running now whose command line names `argument`: each
 * as { pid, program, args }, the Windows command line that Wine shows as the
 * process's own.
 */
export function wineProcessesWith(argument) {
  const found = [];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let words;
    try {
      words = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
    } catch {
      continue; // ended meanwhile
    }
    // A process Wine is still starting shows its loader's command line first.
    if (/^[a-z]:\\/i.test(words[0] ?? '') && words.slice(1).includes(argument))
      found.push({ pid: Number(pid), program: words[0], args: words.slice(1) });
  }
  return found;
}

/** A Unix path as the Windows program sees it under Wine. */
export const windowsPath = (unixPath) => `Z:${unixPath.replaceAll('/', '\\')}`;

/**
 * A temporary folder holding the program, the files beside it, and a
 * recording explorer.exe planted beside it, which the program must never
 * start (it opens folders with the Windows folder's explorer only). Gives
 * its program's path.
 */
export function programFolder() {
  const dir = mkdtempSync(path.join(tmpdir(), 'tovanel-windows-program-'));
  const bin = path.dirname(program);
  for (const name of readdirSync(bin)) {
    if (statSync(path.join(bin, name)).isFile())
      copyFileSync(path.join(bin, name), path.join(dir, name));
  }
  copyFileSync(recordingExplorer, path.join(dir, 'explorer.exe'));
  return path.join(dir, programName);
}

/**
 * Starts `exe` under the stand-in (in the browser at `cdpUrl` when given).
 * Gives { exited (a promise of the exit code), output() }.
 */
export function startProgram(exe, { cdpUrl, env = {} } = {}) {
  const args = [...(cdpUrl ? ['--cdp', cdpUrl] : []), '--', exe];
  const child = spawn(standinRun, args, {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
  return {
    exited,
    output: () => ({ stdout, stderr }),
    kill: () => child.exitCode === null && child.kill('SIGTERM'),
  };
}

/**
 * Starts `exe` under the stand-in with its driver holding its answer to the
 * program's hello until `release` exists, and the program's messages kept in
 * `record`; resolves once the driver holds it (its browser is up and the
 * program's window long shown). Gives what startProgram gives.
 */
export async function startHeldAtHello(exe, { record, release, timeoutMs }) {
  const program = startProgram(exe, {
    env: { TOVANEL_STANDIN_RECORD: record, TOVANEL_STANDIN_HOLD_HELLO: release },
  });
  try {
    await until(() => program.output().stdout.includes(`holds hello until ${release}`), {
      what: "the driver's held hello",
      timeoutMs,
    });
  } catch (error) {
    program.kill();
    throw error;
  }
  return program;
}

/** The program's messages to the stand-in, as TOVANEL_STANDIN_RECORD keeps them. */
export function recorded(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));
}

const wine = (...args) => promisify(execFile)(wineRun, args).then((r) => r.stdout.trim());

/**
 * The Unix path of %LOCALAPPDATA% in the tests' Wine prefix: Wine sets it
 * from the prefix, whatever the environment says.
 */
export async function wineLocalAppData() {
  const folder = await wine('cmd', '/c', 'echo', '%LOCALAPPDATA%');
  return wine('winepath', '-u', folder);
}

/** Each test file gets the program in a fresh data folder of the Wine prefix. */
export async function freshDataFolder() {
  const folder = path.join(await wineLocalAppData(), 'Silvanode.Desktop');
  rmSync(folder, { recursive: true, force: true });
  return folder;
}

/** Closes the program's window as its close button would (WM_CLOSE). */
export async function closeProgramWindow() {
  await wine('taskkill', '/im', programName);
}

/**
 * Closes the program's window while its thread is held, then creates
 * `releaseFile` (for a driver holding its hello answer) and lets the thread
 * go on once the answer had time to arrive: the close comes first.
 */
export async function closeWhileHeld(releaseFile) {
  await wine(closeWhileHeldTool, windowsPath(releaseFile));
}

/**
 * Does to the program's window what a user would, from another process:
 * ('move', x, y) puts its top-left corner at x,y on the screen; ('minimize')
 * and ('restore') minimise and restore it; ('moving') sends it the WM_MOVING
 * of a drag that has not moved it yet; ('endsession') sends it the
 * WM_ENDSESSION of an installer's Restart Manager closing the program.
 * ('colour') gives the colour at the centre of its client area as "R G B".
 */
export async function windowAction(...args) {
  return wine(windowActionTool, ...args.map(String));
}

/** The console's page among the tabs of the browser `playwright` is attached to, once it is there. */
export function consolePage(playwright, { timeoutMs }) {
  return until(
    () =>
      playwright
        .contexts()
        .flatMap((c) => c.pages())
        .find((p) => p.url().startsWith(`${CONSOLE_ORIGIN}/`)),
    { what: 'the console page', timeoutMs },
  );
}
