#!/usr/bin/env bash
# sign.sh [--as NAME] FILE...: signs Windows programs, installers and MSI
# packages in place with Authenticode (osslsigncode, SHA-256) when SIGN_PKCS12
# names a PKCS#12 file; SIGN_PASSWORD is its password and SIGN_TIMESTAMP, when
# given, an RFC 3161 timestamp server. Without SIGN_PKCS12 the files stay as
# they are.
#
# SIGN_SIGNATURES, a folder of signatures taken from a signed release
# (check_release.sh), attaches those instead: FILE gets NAME.p7 (NAME is the
# file's name unless --as gives it), so that an unsigned build of the
# release's commit plus the release's signatures can be compared with it.
set -euo pipefail
name=
if [ "${1:-}" = --as ]; then
  name=$2
  shift 2
fi
if [ -n "${SIGN_SIGNATURES:-}" ]; then
  for file in "$@"; do
    signature=$SIGN_SIGNATURES/${name:-$(basename "$file")}.p7
    [ -f "$signature" ] || { echo "sign.sh: no signature $signature" >&2; exit 1; }
    # osslsigncode checks the attached signature against the machine's CAs
    # and fails for a file that differs, yet writes it: the comparison of
    # the whole files afterwards is what tells.
    osslsigncode attach-signature -sigin "$signature" -in "$file" -out "$file.signed" >/dev/null 2>&1 || true
    [ -f "$file.signed" ] || { echo "sign.sh: could not attach $signature to $file" >&2; exit 1; }
    cat "$file.signed" >"$file"
    rm -f "$file.signed"
  done
  exit 0
fi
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
