// Answers that tests set for the next requests of one path, ahead of the
// simulated Agent's own answers: { path, method?, status?, body?, rawBody?,
// contentType?, empty?, drop?, delayMs?, times? }.

/** "actions/login" is under /api; a path with a leading "/" is taken as it stands. */
export function agentPath(path) {
  return path.startsWith('/') ? path : `/api/${path}`;
}

function fail(text) {
  throw new Error(text);
}

function validate(spec) {
  if (spec === null || typeof spec !== 'object' || Array.isArray(spec))
    fail('next needs a JSON object');
  const { path, method, status = 200, rawBody, contentType, delayMs = 0, times = 1 } = spec;
  if (typeof path !== 'string' || path === '') fail('next needs a path');
  if (!Number.isInteger(status) || status < 100 || status > 599) fail('status must be 100 to 599');
  if (method !== undefined && typeof method !== 'string') fail('method must be text');
  if (rawBody !== undefined && typeof rawBody !== 'string') fail('rawBody must be text');
  if (contentType !== undefined && typeof contentType !== 'string')
    fail('contentType must be text');
  if (!Number.isFinite(delayMs) || delayMs < 0) fail('delayMs must be a number of milliseconds');
  if (times !== null && !(Number.isInteger(times) && times > 0)) {
    fail('times must be a positive whole number, or null for every request');
  }
  return {
    path: agentPath(path),
    method: method?.toUpperCase(),
    status,
    body: spec.body,
    rawBody,
    contentType,
    empty: Boolean(spec.empty),
    drop: Boolean(spec.drop),
    delayMs,
    remaining: times,
  };
}

export class ScriptedAnswers {
  constructor() {
    this.queue = [];
  }

  /** Queues an answer; gives how many are waiting. Throws with a readable text on a bad spec. */
  add(spec) {
    this.queue.push(validate(spec));
    return this.queue.length;
  }

  /** The first waiting answer for this request, used up by one; or null. */
  take(method, path) {
    const i = this.queue.findIndex((a) => a.path === path && (!a.method || a.method === method));
    if (i < 0) return null;
    const answer = this.queue[i];
    if (answer.remaining !== null) {
      answer.remaining -= 1;
      if (answer.remaining === 0) this.queue.splice(i, 1);
    }
    return answer;
  }

  clear() {
    this.queue = [];
  }
}
