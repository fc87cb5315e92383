#!/usr/bin/env bash
# sign.sh FILE...: signs Windows programs, installers and MSI packages in place
# with Authenticode (osslsigncode, SHA-256) when SIGN_PKCS12 names a PKCS#12
# file; SIGN_PASSWORD is its password and SIGN_TIMESTAMP, when given, an
# RFC 3161 timestamp server. Without SIGN_PKCS12 the files stay as they are.
set -euo pipefail
[ -n "${SIGN_PKCS12:-}" ] || exit 0
[ -f "$SIGN_PKCS12" ] || { echo "sign.sh: SIGN_PKCS12 '$SIGN_PKCS12' is not a file" >&2; exit 1; }
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The password goes through a file of our own, not the command line, where
# any process could read it.
(umask 077 && printf '%s' "${SIGN_PASSWORD:-}" >"$work/password")
timestamp=()
[ -z "${SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$SIGN_TIMESTAMP")

for file in "$@"; do
  osslsigncode sign -pkcs12 "$SIGN_PKCS12" -readpass "$work/password" -h sha256 \
    -n "Pos Tovanel Agent" "${timestamp[@]}" -in "$file" -out "$work/signed" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; echo "sign.sh: could not sign $file" >&2; exit 1; }
  # The signed copy replaces the file with its mode kept.
  cat "$work/signed" >"$file"
  rm -f "$work/signed"
done
