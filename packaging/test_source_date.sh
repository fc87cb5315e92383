#!/usr/bin/env bash
# source_date.sh: the time and commit the packages carry, from the checkout's
# last commit unless SOURCE_DATE_EPOCH says otherwise, and a stamp file that
# changes with the commit and only then (what makes the packages again).
set -uo pipefail
script=$(cd "$(dirname "$0")" && pwd)/source_date.sh
work=$(mktemp -d)
export GIT_CEILING_DIRECTORIES=$work # the no-checkout case, wherever TMPDIR is
trap 'rm -rf "$work"' EXIT
failures=0
expect() { # what expected actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}
commit_at() { # epoch
  GIT_AUTHOR_DATE="@$1 +0000" GIT_COMMITTER_DATE="@$1 +0000" git -C "$work/repo" \
    -c user.name=t -c user.email=t@localhost commit -q --allow-empty -m "at $1"
}
git init -q "$work/repo"
commit_at 1600000000
first=$(git -C "$work/repo" rev-parse HEAD)
mkdir "$work/plain"

# what | environment | folder | expected line
while IFS='|' read -r what epoch folder expected; do
  expect "$what" "$expected" "$(env ${epoch:+SOURCE_DATE_EPOCH=$epoch} "$script" "$work/$folder")"
done <<EOF_CASES
the last commit's time and hash||repo|1600000000 $first
SOURCE_DATE_EPOCH over the commit's time|1234|repo|1234 $first
no checkout: 1980-01-01, no commit||plain|315532800 unknown
no checkout, SOURCE_DATE_EPOCH|1234|plain|1234 unknown
EOF_CASES

stamp=$work/stamp
"$script" "$work/repo" "$stamp"
expect "the stamp holds the line" "1600000000 $first" "$(cat "$stamp")"
touch -d @1000000000 "$stamp"
"$script" "$work/repo" "$stamp"
expect "the same commit leaves the stamp as it was" 1000000000 "$(stat -c %Y "$stamp")"
commit_at 1700000000
"$script" "$work/repo" "$stamp"
expect "a new commit rewrites it" "1700000000 $(git -C "$work/repo" rev-parse HEAD)" "$(cat "$stamp")"
[ "$failures" -eq 0 ]
