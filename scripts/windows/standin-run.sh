#!/usr/bin/env bash
# The entry of the WebView2 stand-in's runs; the stand-in and its run script
# live in standin/ (see standin/run.sh for the arguments and variables).
exec "$(dirname "$0")/../../standin/run.sh" "$@"
