// The Agent requests received, newest last, for tests to assert on. Bounded so
// that a simulator left running does not grow without end.
export const REQUEST_LOG_LIMIT = 500;

export class RequestLog {
  constructor(limit = REQUEST_LOG_LIMIT) {
    this.limit = limit;
    this.entries = [];
  }

  add(req, body) {
    const url = new URL(req.url, 'http://127.0.0.1');
    this.entries.push({
      method: req.method,
      path: url.pathname,
      query: url.search,
      headers: { ...req.headers },
      body,
      time: new Date().toISOString(),
    });
    if (this.entries.length > this.limit) this.entries.shift();
  }

  list() {
    return this.entries;
  }

  clear() {
    this.entries = [];
  }
}
