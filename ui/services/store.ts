// A holder of one value that screens subscribe to and services set: Svelte's
// own writable store, so `$store` works in components. Its rule already
// announces a record or a list again when the very same one is set (holders
// change them in place and set them again to make every view redraw), and it
// calls subscribers in the order they subscribed, a value set by a subscriber
// after the one being announced.
import {
  get,
  readonly,
  writable,
  type Readable,
  type Subscriber,
  type Unsubscriber,
} from 'svelte/store';

export interface ReadableStore<T> extends Readable<T> {
  /** The current value, without subscribing. */
  get(): T;
}

export interface Store<T> extends ReadableStore<T> {
  set(value: T): void;
  /** The same store without `set`, for handing to screens. */
  readonly readable: ReadableStore<T>;
}

export function createStore<T>(initial: T): Store<T> {
  const held = writable(initial);
  // Svelte's stores share one queue of pending calls, and a subscriber that
  // throws leaves it filled: no store of the page would call its subscribers
  // again. A failing subscriber is reported instead, and the others still run.
  const subscribe = (run: Subscriber<T>, invalidate?: () => void): Unsubscriber =>
    held.subscribe((value) => {
      try {
        run(value);
      } catch (e) {
        console.error('A store subscriber failed', e);
      }
    }, invalidate);
  const current = () => get(held);
  const readable: ReadableStore<T> = { ...readonly({ subscribe }), get: current };
  return { subscribe, set: held.set, get: current, readable };
}
