// Cross-origin rules for the hub. The console's page opens the hub from its own
// origin with credentials, so the origin has to be echoed (a wildcard is not
// allowed with credentials). Only the console's origins are admitted: loopback
// web origins (the browser bridge, development servers) and the desktop host's
// private, non-web scheme. Any other web site gets no CORS grant.
const ALLOWED_HEADERS = 'X-Requested-With, X-SignalR-User-Agent, Accept, Content-Type';
const ALLOWED_METHODS = 'GET, POST, DELETE';

function isLoopbackHost(hostname) {
  const host = hostname.toLowerCase();
  if (host === 'localhost' || host.endsWith('.localhost')) return true;
  if (host === '[::1]') return true;
  return /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
}

/** Whether a request's Origin header belongs to the console. */
export function isConsoleOrigin(origin) {
  if (typeof origin !== 'string' || origin === '' || origin === 'null') return false;
  let url;
  try {
    url = new URL(origin);
  } catch {
    return false;
  }
  if (url.protocol === 'http:' || url.protocol === 'https:') return isLoopbackHost(url.hostname);
  // The desktop host serves the page from a private scheme of its own.
  return url.protocol !== 'file:' && url.protocol !== 'data:';
}

/** The CORS headers for an answer to `req`; none when the origin is not the console's. */
export function corsHeaders(req) {
  const origin = req.headers.origin;
  if (!isConsoleOrigin(origin)) return {};
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Allow-Credentials': 'true',
    Vary: 'Origin',
  };
}

/** Answers a preflight request. */
export function answerPreflight(req, res) {
  const headers = corsHeaders(req);
  // As ASP.NET Core's CORS middleware does: a preflight from another origin
  // is answered, but without a grant, and the browser stops there.
  if (!headers['Access-Control-Allow-Origin']) {
    res.writeHead(204).end();
    return;
  }
  res
    .writeHead(204, {
      ...headers,
      'Access-Control-Allow-Methods': ALLOWED_METHODS,
      'Access-Control-Allow-Headers': ALLOWED_HEADERS,
      'Access-Control-Max-Age': '600',
    })
    .end();
}
