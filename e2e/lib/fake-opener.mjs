// A stand-in for the desktop's openers: a program that appends each argument
// it is given, one a line, to a file. It is first on the PATH as `xdg-open`
// (links) and the desktop's only default handler for folders (which the host
// is given file:// URIs), so that a test can see what the console asked to
// open without a real browser or file manager starting.
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

/**
 * Gives { env, opened(), remove() }; `env` holds the PATH and the
 * desktop folders to start programs with. `format` is the printf format of
 * one recorded argument.
 */
export function fakeOpener({ format = '%s\\n' } = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), 'tovanel-bin-'));
  const record = path.join(dir, 'opened.txt');
  const opener = path.join(dir, 'xdg-open');
  writeFileSync(opener, `#!/bin/sh\nprintf '${format}' "$@" >> '${record}'\n`);
  chmodSync(opener, 0o755);
  mkdirSync(path.join(dir, 'share/applications'), { recursive: true });
  mkdirSync(path.join(dir, 'config'));
  writeFileSync(
    path.join(dir, 'share/applications/tovanel-fake-files.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake Files\nExec=${opener} %u\nMimeType=inode/directory;\n`,
  );
  writeFileSync(
    path.join(dir, 'config/mimeapps.list'),
    '[Default Applications]\ninode/directory=tovanel-fake-files.desktop\n',
  );
  return {
    env: {
      PATH: `${dir}:${process.env.PATH}`,
      XDG_CONFIG_HOME: path.join(dir, 'config'),
      // The system's folders stay behind ours: GTK needs their settings schemas.
      XDG_DATA_DIRS: `${path.join(dir, 'share')}:/usr/local/share:/usr/share`,
    },
    /** What has been opened so far, one argument a line; empty before the first call. */
    opened: () => (existsSync(record) ? readFileSync(record, 'utf8') : ''),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

/**
 * The folder that one recorded argument names: the host hands a folder on as
 * a file:// URI, which GLib may give the handler as the plain path.
 */
export function openedFolder(argument) {
  const text = argument.trim();
  return text.startsWith('file://') ? fileURLToPath(text) : text;
}
