// The page side of the command channel: each call posts one JSON message to the
// host and settles when the host runs the matching reply function in the page.
import { errorText } from './errorText';

/** The host's script-to-host message facility. */
interface HostMessageChannel {
  postMessage(message: string): void;
}

type HostGlobal = typeof globalThis & {
  chrome?: { webview?: HostMessageChannel };
  [replyName: `_${number}`]: ((value: unknown) => void) | undefined;
};

export const FACILITY_COMMAND = '__facility';
export const HOST_UNAVAILABLE_TEXT = 'The host command channel is not available';

const host = globalThis as HostGlobal;

function randomHandle(): number {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

/** An unsigned 32-bit handle whose reply name is free and not in `taken`. */
function freeHandle(taken?: number): number {
  let handle = randomHandle();
  while (handle === taken || host[`_${handle}`] !== undefined) handle = randomHandle();
  return handle;
}

function post<T>(fields: Record<string, unknown>): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const callback = freeHandle();
    const error = freeHandle(callback);
    // Whichever reply comes first removes both, so each call settles once.
    const settle = (finish: (value: never) => void, value: unknown) => {
      delete host[`_${callback}`];
      delete host[`_${error}`];
      finish(value as never);
    };
    host[`_${callback}`] = (value) => settle(resolve, value);
    host[`_${error}`] = (value) => settle(reject, value);

    const channel = host.chrome?.webview;
    if (!channel) {
      settle(reject, HOST_UNAVAILABLE_TEXT);
      return;
    }
    try {
      channel.postMessage(JSON.stringify({ ...fields, callback, error }));
    } catch (e) {
      settle(reject, errorText(e));
    }
  });
}

/**
 * Runs a native command of the host. Fulfils with the command's value; rejects
 * with the error value exactly as the host sent it (a text for our commands).
 */
export function invokeCommand<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return post<T>({ ...args, cmd });
}

/** Calls one of the host's facilities (for example module "Http") with its command object. */
export function invokeFacility<T>(module: string, message: Record<string, unknown>): Promise<T> {
  return post<T>({ cmd: FACILITY_COMMAND, module, message });
}
