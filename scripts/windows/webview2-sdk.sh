#!/usr/bin/env bash
# Restores the WebView2 SDK (NuGet package Microsoft.Web.WebView2, the version
# pinned in webview2-sdk/webview2-sdk.csproj) with `dotnet restore` into the
# cache outside the tree, once, and prints the package's folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache_root=${TOVANEL_WINDOWS_CACHE:-/var/cache/tovanel-windows}
project=$here/webview2-sdk/webview2-sdk.csproj
version=$(sed -n 's/.*Include="Microsoft.Web.WebView2" Version="\([^"]*\)".*/\1/p' "$project")
package=$cache_root/nuget/microsoft.web.webview2/$version
if [ ! -f "$package/build/native/include/WebView2.h" ]; then
  echo "webview2-sdk: restoring Microsoft.Web.WebView2 $version" >&2
  obj=$(mktemp -d)
  trap 'rm -rf "$obj"' EXIT
  # The restore's own files go to a scratch folder, not into the tree.
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet restore "$project" \
    --packages "$cache_root/nuget" -p:BaseIntermediateOutputPath="$obj/" >&2
fi
echo "$package"
