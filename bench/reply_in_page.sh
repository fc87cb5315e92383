#!/usr/bin/env bash
# The page's side of a large reply: running the reply script as a script
# literal against JSON.parse of a string, in V8 (Node). The host's side (the
# response record, the cost bound and the script) is BM_LargeReplyScript of
# bench_http.
set -euo pipefail
cd "$(dirname "$0")/.."
node bench/lib/reply_in_page.mjs "${REPLY_RUNS:-15}"
