// Where the program's permission answers are kept. WebView2 keeps an answer
// given in PermissionRequested in the profile unless the program sets
// SavesInProfile to false, and then raises no event for that kind and
// origin again: a profile folder keeps them across runs here too.
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const FILE = 'standin-permissions.json';

/** Answers kept for the view's life only (a browser the caller lent has no profile of ours). */
export function memoryPermissions() {
  const kept = new Map();
  return {
    known: (kind, origin) => kept.get(`${kind} ${origin}`),
    keep: (kind, origin, state) => kept.set(`${kind} ${origin}`, state),
  };
}

/** Answers kept in `folder` (the program's profile), read at the start. */
export function profilePermissions(folder) {
  const file = path.join(folder, FILE);
  let kept = {};
  try {
    kept = JSON.parse(readFileSync(file, 'utf8'));
  } catch {
    kept = {}; // none kept yet, or unreadable: nothing is known
  }
  return {
    known: (kind, origin) => kept[`${kind} ${origin}`],
    keep(kind, origin, state) {
      kept[`${kind} ${origin}`] = state;
      writeFileSync(file, JSON.stringify(kept));
    },
  };
}
