// Small helpers for reading requests and writing answers, shared by the REST
// interface and the event hub.

export function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

/** Writes a JSON answer; `undefined` as the value writes an empty body. */
export function sendJson(res, status, value, headers = {}) {
  const text = value === undefined ? '' : JSON.stringify(value);
  res
    .writeHead(status, {
      'Content-Type': 'application/json',
      'Content-Length': Buffer.byteLength(text),
      ...headers,
    })
    .end(text);
}

export function sendText(res, status, text, contentType) {
  res
    .writeHead(status, { 'Content-Type': contentType, 'Content-Length': Buffer.byteLength(text) })
    .end(text);
}

/** Parses a JSON request body; an empty body is an empty record. */
export function parseJson(text) {
  if (text.trim() === '') return {};
  return JSON.parse(text);
}
