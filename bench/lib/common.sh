# shellcheck shell=bash
# Shared by the benchmark scripts in bench/; they run from the repository root.
source bench/lib/gbench.sh

# For the scripts that source this file.
# shellcheck disable=SC2034
{
  BUILD_DIR=${TOVANEL_BUILD_DIR:-build}
  AGENT_PORT=9000 # where the console looks for the Agent service
}

figures() { python3 bench/lib/figures.py "$@"; }

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# require FILE...: ends the script with a "skipped" line when a program of the
# build is missing (for example a build made without the benchmarks).
require() {
  local f
  for f in "$@"; do
    if [ ! -x "$f" ]; then
      echo "skipped: $f is not built (make build, with TOVANEL_BUILD_BENCHMARKS on)"
      exit 0
    fi
  done
}

# ensure_xvfb "$@": runs the calling script again inside its own Xvfb and
# D-Bus session, so that no window shows on a desktop, every run draws on the
# same kind of screen, and no start pays for launching a session bus (without
# one, GTK starts a bus for the display on first use, and only that start pays).
ensure_xvfb() {
  if [ -z "${TOVANEL_BENCH_XVFB:-}" ]; then
    TOVANEL_BENCH_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" \
      dbus-run-session --dbus-daemon="$PWD/bench/lib/quiet-dbus-daemon" -- bash "$0" "$@"
  fi
}

# running PID: the process exists and has not ended (a zombie has).
running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# remove_run_dir DIR: removes a run's XDG folders. The web view's processes
# end a moment after their program and may still write their shader cache
# there meanwhile, so the removal is tried again for up to 5 s.
remove_run_dir() {
  local _
  for _ in $(seq 50); do
    rm -rf "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  rm -rf "$1"
}

# stop_pid PID: ends a process this script started (its child or not), waits
# up to 5 s for it, then kills it.
stop_pid() {
  kill "$1" 2>/dev/null || return 0
  local _
  for _ in $(seq 50); do
    running "$1" || break
    sleep 0.1
  done
  running "$1" && kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null || true
}

# wait_for_line FILE PATTERN PID: waits up to 20 s for a line of FILE (the
# output of process PID) to match PATTERN; fails if PID ends first.
wait_for_line() {
  local _
  for _ in $(seq 200); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    running "$3" || return 1
    sleep 0.1
  done
  return 1
}
