import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FACILITY_COMMAND, HOST_UNAVAILABLE_TEXT, invokeCommand, invokeFacility } from './host';
import { LOG_FOLDER } from './logFolder';

type Replies = Record<string, ((value: unknown) => void) | undefined>;
const page = globalThis as typeof globalThis & Replies & { chrome?: unknown };

interface Posted {
  cmd: string;
  callback: number;
  error: number;
  [member: string]: unknown;
}

// A fake host: records what the page posts; the test answers like the host's
// reply script does, by calling window["_" + handle].
let posted: Posted[];
beforeEach(() => {
  posted = [];
  page.chrome = { webview: { postMessage: (text: string) => posted.push(JSON.parse(text)) } };
});
afterEach(() => {
  delete page.chrome;
  vi.restoreAllMocks();
});

function replyNames(): string[] {
  return Object.keys(page).filter((k) => /^_\d+$/.test(k));
}

function isUint32(n: unknown): boolean {
  return Number.isInteger(n) && (n as number) >= 0 && (n as number) <= 0xffffffff;
}

describe('invokeCommand', () => {
  it('posts the arguments beside cmd and two distinct handles, and fulfils with the value', async () => {
    const call = invokeCommand<null>('open_directory', {
      path: LOG_FOLDER,
    });
    expect(posted).toHaveLength(1);
    const message = posted[0];
    expect(message).toEqual({
      cmd: 'open_directory',
      path: LOG_FOLDER,
      callback: message.callback,
      error: message.error,
    });
    expect(isUint32(message.callback) && isUint32(message.error)).toBe(true);
    expect(message.callback).not.toBe(message.error);
    expect(replyNames().sort()).toEqual([`_${message.callback}`, `_${message.error}`].sort());

    page[`_${message.callback}`]!(null);
    await expect(call).resolves.toBeNull();
    expect(replyNames()).toEqual([]);
  });

  it('rejects with the error value as it came and removes both reply functions', async () => {
    const call = invokeCommand('openDirectory');
    const { error, callback } = posted[0];
    const successFn = page[`_${callback}`];
    page[`_${error}`]!('command openDirectory not found');
    await expect(call).rejects.toBe('command openDirectory not found');
    expect(replyNames()).toEqual([]);
    expect(page[`_${callback}`]).toBeUndefined();
    expect(successFn).toBeTypeOf('function');
  });

  it('keeps concurrent calls apart and never reuses a handle in flight', async () => {
    // The random source repeats itself: the second handle must still be fresh.
    const values = [7, 7, 7, 9, 7, 9, 11, 12];
    vi.spyOn(crypto, 'getRandomValues').mockImplementation(
      <T extends ArrayBufferView | null>(a: T) => {
        (a as unknown as Uint32Array)[0] = values.shift()!;
        return a;
      },
    );
    const first = invokeCommand<string>('a');
    const second = invokeCommand<string>('b');
    const handles = posted.flatMap((m) => [m.callback, m.error]);
    expect(new Set(handles).size).toBe(4);

    page[`_${posted[1].callback}`]!('second');
    page[`_${posted[0].callback}`]!('first');
    await expect(first).resolves.toBe('first');
    await expect(second).resolves.toBe('second');
  });

  it('cannot let an argument replace cmd or the handles', () => {
    void invokeCommand('open_directory', { cmd: 'other', callback: 1, error: 2 });
    expect(posted[0].cmd).toBe('open_directory');
    expect(page[`_${posted[0].callback}`]).toBeTypeOf('function');
    expect(page[`_${posted[0].error}`]).toBeTypeOf('function');
    page[`_${posted[0].callback}`]!(null);
  });

  it('rejects at once, leaving nothing behind, when there is no host', async () => {
    delete page.chrome;
    await expect(invokeCommand('open_directory', { path: '/x' })).rejects.toBe(
      HOST_UNAVAILABLE_TEXT,
    );
    expect(replyNames()).toEqual([]);
  });
});

describe('invokeFacility', () => {
  it('posts the facility marker, the module and its command object', async () => {
    const message = { cmd: 'createClient' };
    const call = invokeFacility<number>('Http', message);
    expect(posted[0]).toEqual({
      cmd: FACILITY_COMMAND,
      module: 'Http',
      message,
      callback: posted[0].callback,
      error: posted[0].error,
    });
    page[`_${posted[0].callback}`]!(4242);
    await expect(call).resolves.toBe(4242);
  });
});
