// A holder of one value that screens subscribe to and services set. It follows
// Svelte's store contract, so `$store` works in components.

export type Subscriber<T> = (value: T) => void;
export type Unsubscriber = () => void;

export interface ReadableStore<T> {
  /** Calls `run` at once with the current value and again after every change. */
  subscribe(run: Subscriber<T>): Unsubscriber;
  /** The current value, without subscribing. */
  get(): T;
}

export interface Store<T> extends ReadableStore<T> {
  set(value: T): void;
  /** The same store without `set`, for handing to screens. */
  readonly readable: ReadableStore<T>;
}

// Records and lists are always announced again, because their holders change
// them in place and then set the same object to make every view redraw.
function mustNotify(held: unknown, next: unknown): boolean {
  return !Object.is(held, next) || (held !== null && typeof held === 'object');
}

export function createStore<T>(initial: T): Store<T> {
  let value = initial;
  // One entry object per subscription, so one function may subscribe twice.
  const subscribers = new Set<{ run: Subscriber<T> }>();
  // A subscriber may set the store again; those calls wait in the queue so that
  // every subscriber sees the values in the order they were set.
  const pending: Array<[{ run: Subscriber<T> }, T]> = [];
  let draining = false;

  const get = () => value;
  const subscribe = (run: Subscriber<T>): Unsubscriber => {
    const entry = { run };
    subscribers.add(entry);
    run(value);
    return () => {
      subscribers.delete(entry);
    };
  };
  const set = (next: T) => {
    if (!mustNotify(value, next)) return;
    value = next;
    for (const entry of subscribers) pending.push([entry, next]);
    if (draining) return;
    draining = true;
    try {
      for (let item = pending.shift(); item; item = pending.shift()) {
        const [entry, v] = item;
        if (subscribers.has(entry)) entry.run(v);
      }
    } finally {
      pending.length = 0;
      draining = false;
    }
  };
  const readable: ReadableStore<T> = { subscribe, get };
  return { subscribe, get, set, readable };
}
