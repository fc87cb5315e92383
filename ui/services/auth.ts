// The one way screens talk to the Agent service, plus the router's navigation
// and the native command call, so a screen needs this module alone.
import { goto } from '$app/navigation';
import { EXPIRED_REGISTRATION_CODE } from './agent';
import { baseUrlService } from './baseUrlService';
import { errorText } from './errorText';
import { parseJson } from './exactJson';
import { httpRequest } from './http';
import { messageText, notificationService } from './notificationService';
import { REGISTER_ROUTE } from './routes';
import { spinnerService } from './spinnerService';
import { statusText } from './statusText';

export { invokeCommand } from './host';

export interface RequestOptions {
  /** "GET" when absent. */
  method?: string;
  headers?: Record<string, string>;
  /** Any JSON value; sent as JSON text whatever the method. */
  body?: unknown;
}

export const INTERNAL_ERROR_TEXT = 'Internal Error Occured. Check Logs.';
export const EXPIRED_REGISTRATION_TEXT = 'Expired Registration, please re-register.';
// The host asks for the body as text; the interface parses it itself.
const RESPONSE_AS_TEXT = 2;

/**
 * Starts a move to an absolute route path; callers do not wait for it to end.
 * A move to the route already shown replaces its history entry, so Back
 * leaves that screen instead of showing it again.
 */
export function navigate(path: string): void {
  const shown = path === globalThis.location?.pathname;
  goto(path, { replaceState: shown }).catch((e) =>
    console.error(`Navigation to ${path} failed`, e),
  );
}

export function jsonRequestOptions(body: unknown, method = 'GET'): RequestOptions {
  return { method, headers: { 'Content-Type': 'application/json' }, body };
}

/** The address of `path` under the base URL, or under the service root for `stripApi`. */
export function requestUrl(baseUrl: string, path: string, stripApi = false): string {
  const base = stripApi ? baseUrl.replace('/api', '') : baseUrl;
  return `${base}/${path}`;
}

/**
 * Reads a body that the host gave as text. A success body must be JSON or
 * empty; an error body that is not JSON stays as text.
 */
export function parseBody(data: unknown, success: boolean): unknown {
  if (data !== null && data !== undefined && typeof data !== 'string') return data;
  const text = data ?? '';
  try {
    return parseJson(text);
  } catch (e) {
    if (!success) return text;
    if (text === '') return {};
    throw new Error(`Failed to parse response: ${text}: ${errorText(e)}`);
  }
}

function isEmptyBody(body: unknown): boolean {
  return body === undefined || body === null || body === '' || body === false || body === 0;
}

export interface ErrorNotice {
  text: string;
  kind: 'internal' | 'expired' | 'message' | 'unexpected';
}

/** What the toast says for an error answer. */
export function errorNotice(status: number, body: unknown): ErrorNotice {
  if (isEmptyBody(body)) return { text: INTERNAL_ERROR_TEXT, kind: 'internal' };
  if (typeof body === 'object' && !Array.isArray(body)) {
    const { code, message } = body as { code?: unknown; message?: unknown };
    if (code === EXPIRED_REGISTRATION_CODE)
      return { text: EXPIRED_REGISTRATION_TEXT, kind: 'expired' };
    // The service's own words, also when it sent an empty message.
    if (Object.hasOwn(body as object, 'message'))
      return { text: messageText(message), kind: 'message' };
  }
  // Not an error record of the service (a proxy's error page, a bare value,
  // a record without a message): name the status only. The body may be
  // markup or anything else a stranger on the path sent, so it goes to the
  // developer console, not the toast.
  return {
    text: `Request failed with status ${status}: ${statusText(status)}`,
    kind: 'unexpected',
  };
}

/**
 * Sends one request to the Agent service. Gives the body of a success answer
 * (an empty record for an empty body), or null after an error answer, which
 * it shows as one error notification. A refused address, an unreachable
 * service or an unreadable success body make the call fail, unshown.
 */
export async function apiRequest<T = unknown>(
  path: string,
  options: RequestOptions = {},
  stripApi = false,
): Promise<T | null> {
  const url = requestUrl(baseUrlService.getBaseUrl(), path, stripApi);
  const response = await httpRequest({
    url,
    method: options.method ?? 'GET',
    headers: options.headers,
    body: options.body === undefined ? undefined : { type: 'Json', payload: options.body },
    responseType: RESPONSE_AS_TEXT,
  });
  const success = response.status >= 200 && response.status <= 299;
  const body = parseBody(response.data, success);
  if (success) return body as T;

  const notice = errorNotice(response.status, body);
  if (notice.kind === 'unexpected') {
    console.error(`Agent answered ${url} with status ${response.status}:`, response.data);
  }
  notificationService.setError(notice.text);
  if (notice.kind === 'expired') navigate(REGISTER_ROUTE);
  return null;
}

export interface AgentAction<T> {
  /**
   * The busy flag: 'set' sets it before the request, 'clear' leaves it as it
   * is then (a refresh ends whatever wait is shown); either way the action
   * clears it when it ends, however it ends. Absent: the flag is not touched.
   */
  busy?: 'set' | 'clear';
  /** Runs with the body of a success answer, inside the action (before the flag is cleared). */
  apply?: (answer: T) => void | Promise<unknown>;
  /** As `apiRequest`'s: the path lies under the service root. */
  stripApi?: boolean;
}

/**
 * A screen's action against the Agent service: one request through
 * `apiRequest`, its answer handed to `apply`. Gives that answer, or null when
 * there is none to apply: after an error answer (already shown) and after a
 * call without a usable answer, which goes to the developer console and is
 * shown by no one.
 */
export async function runAgentAction<T = unknown>(
  path: string,
  options: RequestOptions,
  { busy, apply, stripApi = false }: AgentAction<T> = {},
): Promise<T | null> {
  if (busy === 'set') spinnerService.setLoading();
  try {
    let answer: T | null;
    try {
      answer = await apiRequest<T>(path, options, stripApi);
    } catch (failure) {
      console.error(`${path} failed`, failure);
      return null;
    }
    if (answer !== null) await apply?.(answer);
    return answer;
  } finally {
    if (busy) spinnerService.setNotLoading();
  }
}
