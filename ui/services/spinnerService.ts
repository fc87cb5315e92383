// The busy flag behind the busy indicator: one flag, not a counter.
import { lazy } from './lazy';
import { createStore, type ReadableStore } from './store';

export interface SpinnerService {
  readonly loading: ReadableStore<boolean>;
  setLoading(): void;
  setNotLoading(): void;
}

export function createSpinnerService(): SpinnerService {
  const loading = createStore(false);
  return {
    loading: loading.readable,
    setLoading: () => loading.set(true),
    setNotLoading: () => loading.set(false),
  };
}

export const spinnerService: SpinnerService = lazy(() => createSpinnerService());
