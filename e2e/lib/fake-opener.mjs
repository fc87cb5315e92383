// A stand-in for the desktop's `xdg-open`: put first on a program's PATH, it
// appends each argument it is given, one a line, to a file, so that a test can
// see what the console asked to open without a real file manager starting.
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

/** Gives { dir, record, env, opened(), remove() }; `env` holds the PATH to start programs with. */
export function fakeOpener() {
  const dir = mkdtempSync(path.join(tmpdir(), 'tovanel-bin-'));
  const record = path.join(dir, 'opened.txt');
  const opener = path.join(dir, 'xdg-open');
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${record}'\n`);
  chmodSync(opener, 0o755);
  return {
    dir,
    record,
    env: { PATH: `${dir}:${process.env.PATH}` },
    /** What has been opened so far, one argument a line; empty before the first call. */
    opened: () => (existsSync(record) ? readFileSync(record, 'utf8') : ''),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}
