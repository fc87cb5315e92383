// The real console window under Xvfb, watched frame by frame from the moment
// it maps until its page has painted: every frame is the page's background,
// never GTK's light grey, WebKit's white or an unpainted black.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { buildDir, stopChild } from '../lib/harness.mjs';

const TITLE = 'Pos Tovanel Agent';
const PAGE_BACKGROUND = [47, 47, 47]; // ui/style/app.css, :root
const WATCH_SECONDS = 8; // past the first paint even on a busy machine
// The share of a frame's pixels that must be the page's colour: the start
// screen's text and logo cover far less than half of it, a flash all of it.
const LEAST_SHARE = 0.5;
const windowBinary = path.join(buildDir, 'bin/tovanel-agent');
const frameWatch = path.join(buildDir, 'tests/frame_watch');

/** Runs `command` to its end; gives its exit code and output. */
function finish(child) {
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stderr += d));
  return new Promise((resolve) => child.once('exit', (code) => resolve({ code, stdout, stderr })));
}

test(
  'from mapping to the first paint every frame is the page background',
  { skip: !existsSync(frameWatch) && 'frame_watch is not built', timeout: 60000 },
  async () => {
    const dataHome = mkdtempSync(path.join(tmpdir(), 'tovanel-frames-'));
    // The watcher waits for the window, so it is up before the window maps.
    const watching = finish(
      spawn(frameWatch, [TITLE, ...PAGE_BACKGROUND.map(String), String(WATCH_SECONDS)]),
    );
    const program = spawn(windowBinary, [], {
      env: { ...process.env, XDG_DATA_HOME: dataHome },
      stdio: 'ignore',
    });
    try {
      const watched = await watching;
      assert.equal(watched.code, 0, watched.stderr);
      const frames = watched.stdout
        .split('\n')
        .filter((line) => line.startsWith('frame '))
        .map((line) => {
          const [, ms, share, centre] = line.split(' ');
          return { ms: Number(ms), share: Number(share), centre };
        });
      assert.ok(frames.length >= 10, `only ${frames.length} frames seen`);
      const off = frames.filter((f) => f.share < LEAST_SHARE);
      assert.deepEqual(off, [], `frames of another colour, of ${frames.length}`);
      // The watch lasted past the page's first paint: its content shows.
      assert.ok(
        frames.some((f) => f.share < 0.999),
        'the page never painted while the window was watched',
      );
    } finally {
      await stopChild(program);
      rmSync(dataHome, { recursive: true, force: true });
    }
  },
);
