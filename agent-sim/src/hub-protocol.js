// SignalR hub protocol, JSON encoding: framing of records and the few messages
// the simulated Agent sends. Every record is one JSON text followed by 0x1E.
export const RECORD_SEPARATOR = '\u001e';

export const MessageType = Object.freeze({
  Invocation: 1,
  StreamItem: 2,
  Completion: 3,
  StreamInvocation: 4,
  CancelInvocation: 5,
  Ping: 6,
  Close: 7,
});

/** Writes one message as a record. */
export function frame(message) {
  return JSON.stringify(message) + RECORD_SEPARATOR;
}

/**
 * Splits received text into complete records. Text after the last separator is
 * an unfinished record: it is given back as `rest` to be prefixed to the next
 * delivery.
 */
export function splitRecords(text) {
  const parts = text.split(RECORD_SEPARATOR);
  const rest = parts.pop();
  return { records: parts, rest };
}

export const handshakeOk = () => frame({});
export const handshakeError = (error) => frame({ error });
export const ping = () => frame({ type: MessageType.Ping });

export function invocation(target, args, invocationId) {
  const message = { type: MessageType.Invocation, target, arguments: args };
  if (invocationId !== undefined) message.invocationId = String(invocationId);
  return frame(message);
}

export function closeMessage({ error, allowReconnect } = {}) {
  const message = { type: MessageType.Close };
  if (error !== undefined) message.error = error;
  if (allowReconnect !== undefined) message.allowReconnect = allowReconnect;
  return frame(message);
}

export function completionError(invocationId, error) {
  return frame({ type: MessageType.Completion, invocationId, error });
}

/**
 * Reads the client's handshake request. Gives { ok: true } for the JSON
 * protocol, else { ok: false, error } with the text the client will show.
 */
export function readHandshake(record) {
  let request;
  try {
    request = JSON.parse(record);
  } catch (e) {
    return { ok: false, error: `Invalid handshake request: ${e.message}` };
  }
  if (request === null || typeof request !== 'object' || Array.isArray(request)) {
    return { ok: false, error: 'Invalid handshake request: not a JSON object' };
  }
  if (request.protocol !== 'json') {
    return { ok: false, error: `The protocol '${request.protocol}' is not supported.` };
  }
  if (typeof request.version !== 'number' || request.version < 1) {
    return {
      ok: false,
      error: `The server does not support version ${request.version} of the 'json' protocol.`,
    };
  }
  return { ok: true };
}
