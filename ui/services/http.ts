// The page side of the host's HTTP facility (module "Http"): the Agent request
// helper sends every REST request through it, never through the web view's own
// network stack.
import { invokeFacility } from './host';

export type HttpBody =
  | { type: 'Json'; payload: unknown }
  | { type: 'Text'; payload: string }
  | { type: 'Bytes'; payload: number[] }
  | { type: 'Form'; payload: Record<string, string> };

export interface HttpRequestOptions {
  method: string;
  url: string;
  query?: Record<string, string>;
  headers?: Record<string, string>;
  body?: HttpBody;
  /** Seconds for the whole request; none when absent. */
  timeout?: number;
  /** 1: the body parsed as JSON (the default), 2: as text, 3: as an array of bytes. */
  responseType?: 1 | 2 | 3;
}

export interface HttpResponse<T = unknown> {
  url: string;
  status: number;
  headers: Record<string, string>;
  rawHeaders: Record<string, string[]>;
  data: T;
}

const MODULE = 'Http';

/** The host's answer when the handle is unknown to it. */
export const CLIENT_GONE_TEXT = 'http client dropped or not initialized';

export function createClient(options?: {
  maxRedirections?: number;
  connectTimeout?: number;
}): Promise<number> {
  return invokeFacility<number>(
    MODULE,
    options === undefined ? { cmd: 'createClient' } : { cmd: 'createClient', options },
  );
}

export function dropClient(client: number): Promise<null> {
  return invokeFacility<null>(MODULE, { cmd: 'dropClient', client });
}

// The page's one client, shared by every request; a failed creation is not kept.
let pageClient: Promise<number> | undefined;

function sharedClient(): Promise<number> {
  if (!pageClient) {
    const created = createClient();
    pageClient = created;
    created.catch(() => {
      if (pageClient === created) pageClient = undefined;
    });
  }
  return pageClient;
}

function send<T>(client: number, options: HttpRequestOptions): Promise<HttpResponse<T>> {
  return invokeFacility<HttpResponse<T>>(MODULE, { cmd: 'httpRequest', client, options });
}

/**
 * Creates the page's one client at the first call (concurrent first calls share it) and keeps
 * it. Fulfils with the response record for any status; rejects with the host's error text.
 */
export async function httpRequest<T = unknown>(
  options: HttpRequestOptions,
): Promise<HttpResponse<T>> {
  const client = await sharedClient();
  try {
    return await send<T>(client, options);
  } catch (error) {
    if (error !== CLIENT_GONE_TEXT) throw error;
    // Someone dropped the page's client: make a new one, once.
    if (pageClient && (await pageClient) === client) pageClient = undefined;
    return send<T>(await sharedClient(), options);
  }
}
