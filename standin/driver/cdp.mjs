// A DevTools protocol client over one WebSocket, with flat sessions: one
// connection carries the browser's own commands and those of every target
// attached with `flatten: true`.
/* global WebSocket */

/**
 * Opens the browser endpoint `url`. Gives { send(method, params, sessionId),
 * on(method, listener(params, sessionId)), closed (a promise), close() }.
 * A command answered with an error rejects with the protocol's message.
 */
export async function connectCdp(url) {
  const socket = new WebSocket(url);
  await new Promise((resolve, reject) => {
    socket.addEventListener('open', resolve, { once: true });
    socket.addEventListener('error', () => reject(new Error(`cannot reach ${url}`)), {
      once: true,
    });
  });
  let next = 1;
  const pending = new Map();
  const listeners = new Map();
  let closedResolve;
  const closed = new Promise((r) => (closedResolve = r));
  socket.addEventListener('message', (e) => {
    const message = JSON.parse(e.data);
    if (message.id !== undefined) {
      const call = pending.get(message.id);
      if (!call) return;
      pending.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of listeners.get(message.method) ?? []) {
      listener(message.params, message.sessionId);
    }
  });
  socket.addEventListener('close', () => {
    for (const call of pending.values())
      call.reject(new Error(`${call.method}: connection closed`));
    pending.clear();
    closedResolve();
  });
  return {
    send(method, params = {}, sessionId) {
      if (socket.readyState !== WebSocket.OPEN) {
        return Promise.reject(new Error(`${method}: connection closed`));
      }
      const id = next++;
      socket.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
      return new Promise((resolve, reject) => pending.set(id, { method, resolve, reject }));
    },
    on(method, listener) {
      if (!listeners.has(method)) listeners.set(method, []);
      listeners.get(method).push(listener);
    },
    closed,
    close() {
      socket.close();
      return closed;
    },
  };
}
