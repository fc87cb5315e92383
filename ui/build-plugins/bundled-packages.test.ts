import { describe, expect, it } from 'vitest';
import { packageDir } from './bundled-packages.js';

describe('packageDir', () => {
  it.each([
    ['/ui/node_modules/svelte/src/index.js', '/ui/node_modules/svelte'],
    ['/ui/node_modules/@sveltejs/kit/src/runtime/client.js', '/ui/node_modules/@sveltejs/kit'],
    // A copy nested under another package is its own package, at its own version.
    ['/ui/node_modules/a/node_modules/b/lib/b.js', '/ui/node_modules/a/node_modules/b'],
    ['/ui/node_modules/svelte/src/x.svelte?svelte&type=style', '/ui/node_modules/svelte'],
    ['/ui/services/agent.ts', null],
    ['\0virtual:module', null],
    ['/ui/node_modules/@scope', null],
  ])('%s is in %s', (id, dir) => {
    expect(packageDir(id)).toBe(dir);
  });
});
