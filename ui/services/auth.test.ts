import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const { httpRequest, goto } = vi.hoisted(() => ({
  httpRequest: vi.fn(),
  goto: vi.fn(() => Promise.resolve()),
}));
vi.mock('./http', () => ({ httpRequest }));
vi.mock('./host', () => ({ invokeCommand: vi.fn() }));
vi.mock('$app/navigation', () => ({ goto }));

import {
  apiRequest,
  EXPIRED_REGISTRATION_TEXT,
  INTERNAL_ERROR_TEXT,
  jsonRequestOptions,
  parseBody,
  requestUrl,
  runAgentAction,
  type AgentAction,
} from './auth';
import { baseUrlService, DEFAULT_BASE_URL } from './baseUrlService';
import { notificationService } from './notificationService';
import { DASHBOARD_ROUTE, REGISTER_ROUTE } from './routes';
import { spinnerService } from './spinnerService';

function answer(status: number, data: string) {
  httpRequest.mockResolvedValueOnce({ url: 'u', status, headers: {}, rawHeaders: {}, data });
}

// Every message shown during a test.
let shown: unknown[] = [];
let stopWatching = () => {};

beforeEach(() => {
  httpRequest.mockReset();
  goto.mockClear();
  baseUrlService.setBaseUrl(DEFAULT_BASE_URL);
  stopWatching = notificationService.notification.subscribe((n) => n && shown.push(n.message));
  shown = [];
});
afterEach(() => stopWatching());

describe('requestUrl', () => {
  it.each([
    [DEFAULT_BASE_URL, 'actions/login', false, 'http://localhost:9000/api/actions/login'],
    [DEFAULT_BASE_URL, 'version', true, 'http://localhost:9000/version'],
    ['http://h/api/v2/api', 'version', true, 'http://h/v2/api/version'],
    ['http://h:9000/xapi', 'version', true, 'http://h:9000/xapi/version'],
    ['http://h:9000//api', 'actions/login', false, 'http://h:9000//api/actions/login'],
    ['http://h:9000//api', 'version', true, 'http://h:9000//version'],
  ])('%s + %s (stripApi %s) -> %s', (base, path, strip, url) => {
    expect(requestUrl(base, path, strip)).toBe(url);
  });
});

describe('parseBody', () => {
  it.each([
    ['JSON on success', '{"a":1}', true, { a: 1 }],
    ['JSON null on success', 'null', true, null],
    ['an empty success body', '', true, {}],
    ['JSON on an error answer', '{"code":5}', false, { code: 5 }],
    ['text on an error answer', '<h1>Bad Gateway</h1>', false, '<h1>Bad Gateway</h1>'],
    ['an empty error body', '', false, ''],
    [
      'an integer beyond 2^53, every digit kept',
      '{"storeId":12345678901234567891}',
      true,
      { storeId: 12345678901234567891n },
    ],
  ])('%s', (_, text, success, body) => {
    expect(parseBody(text, success)).toEqual(body);
  });

  it('fails on a success body that is neither empty nor JSON, naming the text and the complaint', () => {
    expect(() => parseBody('<html>hello', true)).toThrowError(
      /^Failed to parse response: <html>hello: .*JSON/,
    );
  });
});

describe('jsonRequestOptions', () => {
  it('defaults to GET with the JSON content type', () => {
    expect(jsonRequestOptions({})).toEqual({
      method: 'GET',
      headers: { 'Content-Type': 'application/json' },
      body: {},
    });
    expect(jsonRequestOptions({}, 'POST').method).toBe('POST');
  });
});

describe('apiRequest', () => {
  it('sends to the current base URL with the given method, headers and JSON body, as text', async () => {
    baseUrlService.setBaseUrl('http://127.0.0.1:9002');
    answer(200, '{"syncStatus":"Synced"}');
    const result = await apiRequest('actions/login', jsonRequestOptions({}, 'POST'));
    expect(result).toEqual({ syncStatus: 'Synced' });
    expect(httpRequest).toHaveBeenCalledWith({
      url: 'http://127.0.0.1:9002/api/actions/login',
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: { type: 'Json', payload: {} },
      responseType: 2,
    });
  });

  it('sends a GET without headers or body when no options are given', async () => {
    answer(200, '{"version":"1.2"}');
    await apiRequest('version', { method: 'GET' }, true);
    answer(204, '');
    expect(await apiRequest('actions/logout')).toEqual({});
    expect(httpRequest.mock.calls.map(([o]) => o)).toEqual([
      {
        url: 'http://localhost:9000/version',
        method: 'GET',
        headers: undefined,
        body: undefined,
        responseType: 2,
      },
      {
        url: 'http://localhost:9000/api/actions/logout',
        method: 'GET',
        headers: undefined,
        body: undefined,
        responseType: 2,
      },
    ]);
  });

  it.each([
    ['an empty body', 500, '', INTERNAL_ERROR_TEXT],
    ['JSON null', 500, 'null', INTERNAL_ERROR_TEXT],
    ['JSON false', 500, 'false', INTERNAL_ERROR_TEXT],
    ['JSON 0', 500, '0', INTERNAL_ERROR_TEXT],
    ['an empty JSON text', 500, '""', INTERNAL_ERROR_TEXT],
    ['an ApiError', 400, '{"code":5,"message":"Invalid login code"}', 'Invalid login code'],
    ['code 16 as text', 401, '{"code":"16","message":"Code is text"}', 'Code is text'],
    [
      'a text page',
      502,
      '<html><head><title>x</title></head></html>',
      'Request failed with status 502: Bad Gateway',
    ],
    ['a number', 500, '42', 'Request failed with status 500: Internal Server Error'],
    ['a list', 503, '[1,2]', 'Request failed with status 503: Service Unavailable'],
    ['a record without message', 404, '{"code":3}', 'Request failed with status 404: Not Found'],
    ['a message that is not text', 500, '{"message":7}', '7'],
    ['an empty message', 400, '{"message":""}', ''],
    ['a null message', 400, '{"code":3,"message":null}', ''],
    [
      'an unregistered 5xx status',
      599,
      '<p>down</p>',
      'Request failed with status 599: Server Error',
    ],
    ['an unregistered 4xx status', 499, 'closed', 'Request failed with status 499: Client Error'],
    [
      'a redirect not followed',
      302,
      '<a href="/x">moved</a>',
      'Request failed with status 302: Found',
    ],
  ])(
    'an error answer with %s shows exactly one notification and gives null',
    async (_, status, data, text) => {
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      answer(status, data);
      expect(await apiRequest('actions/newConfig')).toBeNull();
      expect(shown).toEqual([text]);
      expect(notificationService.notification.get()?.title).toBe('Error');
      expect(goto).not.toHaveBeenCalled();
      error.mockRestore();
    },
  );

  it('keeps an error page out of the notification and writes it to the console', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const page = `<html><body>${'<p>proxy trouble</p>\n'.repeat(200)}</body></html>`;
    answer(502, page);
    await apiRequest('actions/newConfig');
    expect(shown).toEqual(['Request failed with status 502: Bad Gateway']);
    expect(error).toHaveBeenCalledWith(expect.stringContaining('status 502'), page);
    error.mockRestore();
  });

  it.each([
    ['another screen', DASHBOARD_ROUTE, false],
    ['the registration screen itself', REGISTER_ROUTE, true],
  ])(
    'code 16 on %s shows the expired text, not its message, and moves to /register',
    async (_, shownPath, replaceState) => {
      vi.stubGlobal('location', { pathname: shownPath });
      answer(401, '{"code":16,"message":"Token expired"}');
      expect(await apiRequest('actions/login')).toBeNull();
      expect(shown).toEqual([EXPIRED_REGISTRATION_TEXT]);
      expect(goto).toHaveBeenCalledTimes(1);
      expect(goto).toHaveBeenCalledWith(REGISTER_ROUTE, { replaceState });
      vi.unstubAllGlobals();
    },
  );

  it('a failure of the host facility reaches the caller unchanged and shows nothing', async () => {
    httpRequest.mockRejectedValueOnce('Network Error: Io Error: Connection refused (os error 111)');
    await expect(apiRequest('actions/login')).rejects.toBe(
      'Network Error: Io Error: Connection refused (os error 111)',
    );
    answer(200, 'not json');
    await expect(apiRequest('actions/login')).rejects.toThrow(/^Failed to parse response/);
    expect(shown).toEqual([]);
  });

  it('reads the base URL at every call', async () => {
    answer(200, '{}');
    answer(200, '{}');
    await apiRequest('actions/login');
    baseUrlService.setBaseUrl('http://127.0.0.1:9003/');
    await apiRequest('actions/login');
    expect(httpRequest.mock.calls.map(([o]) => o.url)).toEqual([
      'http://localhost:9000/api/actions/login',
      'http://127.0.0.1:9003//api/actions/login',
    ]);
  });
});

describe('runAgentAction', () => {
  const post = jsonRequestOptions({}, 'POST');
  let logged: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    spinnerService.setNotLoading();
    logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => logged.mockRestore());

  it.each([
    ['a success answer', () => answer(200, '{"a":1}'), { a: 1 }, [{ a: 1 }], [], 0],
    ['an empty success body', () => answer(204, ''), {}, [{}], [], 0],
    [
      'an error answer',
      () => answer(400, '{"code":5,"message":"Invalid login code"}'),
      null,
      [],
      ['Invalid login code'],
      0,
    ],
    [
      'a call without a usable answer',
      () => httpRequest.mockRejectedValueOnce('Network Error: refused'),
      null,
      [],
      [],
      1,
    ],
  ])('%s', async (_, arrange, result, applied, notices, consoleLines) => {
    arrange();
    const apply = vi.fn();
    expect(await runAgentAction('actions/login', post, { apply })).toEqual(result);
    expect(apply.mock.calls.map(([a]) => a)).toEqual(applied);
    expect(shown).toEqual(notices);
    expect(logged).toHaveBeenCalledTimes(consoleLines);
    if (consoleLines) {
      expect(logged).toHaveBeenCalledWith('actions/login failed', 'Network Error: refused');
    }
  });

  it('sends through apiRequest with its options and stripApi', async () => {
    answer(200, '{"version":"1.2"}');
    await runAgentAction('version', { method: 'GET' }, { stripApi: true });
    expect(httpRequest).toHaveBeenCalledWith(
      expect.objectContaining({ url: 'http://localhost:9000/version', method: 'GET' }),
    );
  });

  // The flag before the action, while its request runs, and after it.
  it.each<[string, AgentAction<unknown>['busy'], boolean, boolean, boolean]>([
    ['set', 'set', false, true, false],
    ['clear: left as it is, then cleared', 'clear', true, true, false],
    ['clear: not set by the action', 'clear', false, false, false],
    ['absent: untouched', undefined, true, true, true],
    ['absent: never set', undefined, false, false, false],
  ])('busy %s', async (_, busy, before, during, after) => {
    if (before) spinnerService.setLoading();
    let seen: boolean | undefined;
    httpRequest.mockImplementationOnce(async () => {
      seen = spinnerService.loading.get();
      return { url: 'u', status: 200, headers: {}, rawHeaders: {}, data: '{}' };
    });
    await runAgentAction('actions/login', post, { busy });
    expect(seen).toBe(during);
    expect(spinnerService.loading.get()).toBe(after);
  });

  it.each([
    ['an error answer', () => answer(500, '')],
    ['a call without a usable answer', () => httpRequest.mockRejectedValueOnce('refused')],
  ])('clears the flag it set after %s', async (_, arrange) => {
    arrange();
    await runAgentAction('actions/exportLog', post, { busy: 'set' });
    expect(spinnerService.loading.get()).toBe(false);
  });

  it('keeps the flag set until an apply that waits for a second request has ended', async () => {
    const flags: boolean[] = [];
    answer(200, '{}');
    answer(200, '{"syncStatus":"Synced"}');
    const result = await runAgentAction('actions/register/abc', post, {
      busy: 'set',
      apply: () =>
        runAgentAction('actions/login', post, {
          apply: () => flags.push(spinnerService.loading.get()),
        }),
    });
    expect(result).toEqual({});
    expect(flags).toEqual([true]);
    expect(spinnerService.loading.get()).toBe(false);
  });
});
