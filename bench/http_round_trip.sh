#!/usr/bin/env bash
# The HTTP facility's loopback round trip. bench_channel: a request as the page
# makes it (command message, channel, router, worker, libcurl, loopback server,
# reply script on the main loop) against a no-op command through the same
# channel plus a plain libcurl request, and 8 requests at once against 1.
# bench_http: the facility called directly against the plain request, and 8
# at once against 1; then where the difference lies: the facility's own
# transfer on the calling thread against the plain request, and the facility
# against that transfer plus two worker hand-overs (an empty job and back);
# the same hand-overs around a wait as long as a transfer, when both threads
# sleep in between as they do around a request; the transfer on a worker of
# the pool, the facility without its own work; and the facility's own work
# around the transfer (options, allowlist, request, response record).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/common.sh
require "$BUILD_DIR/bench/bench_channel" "$BUILD_DIR/bench/bench_http"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
channel=$(gbench_results bench_channel "$work")
facility=$(gbench_results bench_http "$work")
figures gbench-ratio "$channel" "facility round trip through the channel" \
  BM_ChannelHttpRequest/1 BM_ChannelNoop+BM_PlainCurlRequest 1.25
figures gbench-ratio "$channel" "  8 at once against 1, through the channel" \
  BM_ChannelHttpRequest/8 BM_ChannelHttpRequest/1
figures gbench-ratio "$facility" "facility called directly against plain libcurl" \
  BM_FacilityRequests/1 BM_PlainCurl
figures gbench-ratio "$facility" "  8 at once against 1, called directly" \
  BM_FacilityRequests/8 BM_FacilityRequests/1
figures gbench-ratio "$facility" "  its transfer on the calling thread against plain libcurl" \
  BM_FacilityTransferOnCallingThread BM_PlainCurl
figures gbench-ratio "$facility" "  called directly against its transfer plus two hand-overs" \
  BM_FacilityRequests/1 BM_FacilityTransferOnCallingThread+BM_WorkerHandOvers
figures gbench-ratio "$facility" "  two hand-overs around a transfer-long wait against the wait alone" \
  BM_WorkerHandOversAroundAWait BM_WaitOnCallingThread
figures gbench-ratio "$facility" "  its own work around the transfer (CPU) against plain libcurl" \
  BM_FacilityOwnWork BM_PlainCurl
figures gbench-ratio "$facility" "  its transfer on a worker against on the calling thread" \
  BM_TransferOnWorker BM_FacilityTransferOnCallingThread
figures gbench-ratio "$facility" "  called directly against its transfer on a worker" \
  BM_FacilityRequests/1 BM_TransferOnWorker
