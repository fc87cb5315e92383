import { describe, expect, it, vi } from 'vitest';
import { createStore } from './store';

describe('createStore', () => {
  it('calls a new subscriber at once and stops after unsubscribe', () => {
    const store = createStore(1);
    const seen: number[] = [];
    const stop = store.subscribe((v) => seen.push(v));
    store.set(2);
    stop();
    store.set(3);
    expect(seen).toEqual([1, 2]);
    expect(store.get()).toBe(3);
  });

  it('notifies subscribers in the order they subscribed', () => {
    const store = createStore('a');
    const order: string[] = [];
    store.subscribe((v) => order.push(`first ${v}`));
    store.subscribe((v) => order.push(`second ${v}`));
    order.length = 0;
    store.set('b');
    expect(order).toEqual(['first b', 'second b']);
  });

  it.each([
    ['the same text', 'x', 'x', 0],
    ['another text', 'x', 'y', 1],
    ['the same number', 0, 0, 0],
    ['NaN again', NaN, NaN, 0],
    ['null again', null, null, 0],
  ])('a plain value: %s notifies %i time(s)', (_, initial, next, calls) => {
    const store = createStore<unknown>(initial);
    const run = vi.fn();
    store.subscribe(run);
    run.mockClear();
    store.set(next);
    expect(run).toHaveBeenCalledTimes(calls);
  });

  it('notifies again when the very same record or list is set', () => {
    const record = { a: 1 };
    const list = [1];
    const records = createStore(record);
    const lists = createStore(list);
    const run = vi.fn();
    records.subscribe(run);
    lists.subscribe(run);
    run.mockClear();
    record.a = 2;
    records.set(record);
    list.push(2);
    lists.set(list);
    expect(run.mock.calls).toEqual([[{ a: 2 }], [[1, 2]]]);
  });

  it('delivers values in order when a subscriber sets the store while being notified', () => {
    const store = createStore(0);
    const seenByLater: number[] = [];
    store.subscribe((v) => {
      if (v === 1) store.set(2);
    });
    store.subscribe((v) => seenByLater.push(v));
    store.set(1);
    expect(seenByLater).toEqual([0, 1, 2]);
    expect(store.get()).toBe(2);
  });

  it('reports a subscriber that throws, and every store keeps notifying', () => {
    const failing = createStore(0);
    const other = createStore('a');
    const afterFailing: number[] = [];
    const seenByOther: string[] = [];
    const report = vi.spyOn(console, 'error').mockImplementation(() => {});
    try {
      failing.subscribe((v) => {
        if (v === 1) throw new Error('broken view');
      });
      failing.subscribe((v) => afterFailing.push(v));
      other.subscribe((v) => seenByOther.push(v));
      failing.set(1);
      other.set('b');
      failing.set(2);
      expect(afterFailing).toEqual([0, 1, 2]);
      expect(seenByOther).toEqual(['a', 'b']);
      expect(report).toHaveBeenCalledWith('A store subscriber failed', new Error('broken view'));
    } finally {
      report.mockRestore();
    }
  });

  it('gives a read-only view that follows the store', () => {
    const store = createStore(1);
    const seen: number[] = [];
    store.readable.subscribe((v) => seen.push(v));
    store.set(5);
    expect(store.readable.get()).toBe(5);
    expect(seen).toEqual([1, 5]);
    expect('set' in store.readable).toBe(false);
  });
});
