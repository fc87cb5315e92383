#!/usr/bin/env bash
# check_sbom_components.sh SBOM NOTICES: the bill of materials lists, with the
# same version, every third-party component whose notice the package carries.
set -uo pipefail
sbom=$1 notices=$2
missing=$(comm -23 <(sed -nE 's/^Comment: (\S+) (\S+), .*/\1 \2/p' "$notices" | sort -u) \
  <(jq -r '.components[] | select(.type == "library") | "\(.name) \(.version)"' "$sbom" | sort -u))
[ -z "$missing" ] || { echo "FAIL: $sbom lacks the components: $missing"; exit 1; }
