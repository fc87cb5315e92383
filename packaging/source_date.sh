#!/usr/bin/env bash
# source_date.sh SOURCE_DIR [STAMP]: prints the time the packages carry as their files'
# time and build time, in seconds since 1970, then the commit they are built
# from: SOURCE_DATE_EPOCH when it is set, else the checkout's last commit, so
# that every build of one commit makes the same bytes. A tree that is no git
# checkout, without SOURCE_DATE_EPOCH, gets 1980-01-01 (the earliest time an
# MSI's cabinet can hold) and the commit "unknown". Given STAMP, writes the
# line there instead, and only when it changed, so that what depends on the
# file is made again after a new commit and not otherwise.
set -euo pipefail
source_dir=${1:?usage: source_date.sh SOURCE_DIR [STAMP]}
commit=$(git -C "$source_dir" rev-parse HEAD 2>/dev/null || echo unknown)
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
elif [ "$commit" != unknown ]; then
  epoch=$(git -C "$source_dir" log -1 --format=%ct HEAD)
else
  epoch=315532800
fi
line="$epoch $commit"
if [ -z "${2:-}" ]; then
  echo "$line"
elif [ "$(cat "$2" 2>/dev/null)" != "$line" ]; then
  echo "$line" >"$2"
fi
