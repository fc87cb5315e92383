// The few Node functions the build plugins call: the interface has no Node
// types, and its own code must not see them.
declare module 'node:fs' {
  export function readFileSync(path: string, encoding: 'utf8'): string;
  export function writeFileSync(path: string, data: string): void;
  export function mkdirSync(path: string, options: { recursive: boolean }): void;
}
declare module 'node:path' {
  export function dirname(path: string): string;
  export function relative(from: string, to: string): string;
}
