// The processes below one process, read from /proc (Linux), for tests that
// end a window's helper process the way a crash would.
import { readdirSync, readFileSync } from 'node:fs';

/** [{pid, ppid, name}] of every process readable now. */
function processTable() {
  const table = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // "pid (name) state ppid ...": the name may hold spaces and parentheses.
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const name = stat.slice(stat.indexOf('(') + 1, close);
      const ppid = Number(stat.slice(close + 2).split(' ')[1]);
      table.push({ pid: Number(entry), ppid, name });
    } catch {
      // ended while being read
    }
  }
  return table;
}

/** Every living process below `pid`, at any depth. */
export function descendants(pid) {
  const table = processTable();
  const found = [];
  let parents = new Set([pid]);
  while (parents.size) {
    const children = table.filter((p) => parents.has(p.ppid));
    found.push(...children);
    parents = new Set(children.map((p) => p.pid));
  }
  return found;
}

/** Whether `pid` still runs (a zombie does not). */
export function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/s.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}
