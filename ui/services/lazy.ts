// Shared service instances are created on first use, not when their module is
// imported, so that importing a screen does not touch local storage or timers.
export function lazy<T extends object>(create: () => T): T {
  let instance: T | undefined;
  const target = () => (instance ??= create());
  return new Proxy({} as T, {
    get: (_, key) => Reflect.get(target(), key),
    has: (_, key) => Reflect.has(target(), key),
    ownKeys: () => Reflect.ownKeys(target()),
    getOwnPropertyDescriptor: (_, key) => {
      const d = Reflect.getOwnPropertyDescriptor(target(), key);
      // The proxy target is a plain object, so every reported property must be configurable.
      return d && { ...d, configurable: true };
    },
  });
}
