"""Proportional set size of a process and all its descendants.

Pss shares each page among the processes that map it, so the sum over a
process tree counts shared libraries once, not once per process. It also
shares them with every other process on the machine that maps the same
library, so it drops while others run WebKit. The private part (pages only
one process maps) drops too, less: a library page stops being private as soon
as another process maps it. The private dirty part (heaps, the script
engine's code and objects, written pages) depends on nothing outside the
tree; it is what a program's own changes move, and is given beside them.

Usage: tree_pss.py PID   prints one "pid name pss-kb private-kb dirty-kb" line
per process, then "total-pss-kb N", "total-private-kb N" and
"total-dirty-kb N".
"""
import os
import sys


def children_of() -> dict:
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue  # ended meanwhile
        # The name is in parentheses and may hold spaces; the parent follows it.
        parent = int(stat[stat.rindex(")") + 2 :].split()[1])
        children.setdefault(parent, []).append(int(entry))
    return children


def rollup_kb(pid: int) -> tuple:
    """(Pss, Private_Clean + Private_Dirty, Private_Dirty) of one process, in KiB."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                fields[parts[0].rstrip(":")] = int(parts[1])
    if "Pss" not in fields:
        raise ValueError(f"no Pss line for process {pid}")
    dirty = fields.get("Private_Dirty", 0)
    return fields["Pss"], fields.get("Private_Clean", 0) + dirty, dirty


def name_of(pid: int) -> str:
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


def main() -> int:
    root = int(sys.argv[1])
    tree = children_of()
    pending, total, total_private, total_dirty = [root], 0, 0, 0
    while pending:
        pid = pending.pop()
        pending.extend(tree.get(pid, []))
        try:
            kb, private, dirty = rollup_kb(pid)
            name = name_of(pid)
        except (OSError, ValueError) as e:
            if pid == root:
                print(f"tree_pss: cannot read process {pid}: {e}", file=sys.stderr)
                return 1
            continue
        print(pid, name, kb, private, dirty)
        total += kb
        total_private += private
        total_dirty += dirty
    print("total-pss-kb", total)
    print("total-private-kb", total_private)
    print("total-dirty-kb", total_dirty)
    return 0


if __name__ == "__main__":
    sys.exit(main())
