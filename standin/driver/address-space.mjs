// Local Network Access as Chromium applies it: the address space of a
// request's target against that of the document that makes it, and the
// WebView2 permission kind (COREWEBVIEW2_PERMISSION_KIND) a request into a
// more private space needs.

// CoreWebView2PermissionKind reference (WebView2 SDK 1.0.4402.50).
export const PERMISSION_KIND = { localNetwork: 13, loopbackNetwork: 14 };
// The DevTools protocol's permission names for them.
const PERMISSION_NAME = { 13: 'local-network', 14: 'loopback-network' };
export const permissionName = (kind) => PERMISSION_NAME[kind];

const RANK = { public: 0, local: 1, loopback: 2 };

/** 'loopback', 'local' or 'public' for the host of `url` (an address or a name). */
export function addressSpace(url) {
  let host;
  try {
    host = new URL(url).hostname.toLowerCase();
  } catch {
    return 'public';
  }
  if (host === 'localhost' || host.endsWith('.localhost') || host === '[::1]') return 'loopback';
  const v4 = host.match(/^(\d+)\.(\d+)\.(\d+)\.(\d+)$/);
  if (v4) {
    const [a, b] = v4.slice(1).map(Number);
    if (a === 127) return 'loopback';
    if (a === 10 || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168)) return 'local';
    if (a === 169 && b === 254) return 'local';
    return 'public';
  }
  if (/^\[f[cd]/.test(host) || /^\[fe[89ab]/.test(host)) return 'local';
  return 'public';
}

/**
 * The permission kind a request to `target` from a document in address
 * space `from` needs, or null when it needs none (the target is no more
 * private than the document).
 */
export function requiredPermission(from, target) {
  const to = addressSpace(target);
  if (RANK[to] <= RANK[from]) return null;
  return to === 'loopback' ? PERMISSION_KIND.loopbackNetwork : PERMISSION_KIND.localNetwork;
}
