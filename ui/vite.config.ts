import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';
import { bundledPackages } from './build-plugins/bundled-packages.js';

const root = import.meta.dirname;

export default defineConfig({
  plugins: [
    sveltekit(),
    bundledPackages({ output: `${root}/.svelte-kit/bundled-packages.json`, root }),
  ],
  // The build's per-plugin timing report is noise in every make run.
  build: { rolldownOptions: { checks: { bundlerTimings: false } } },
  test: {
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'build/**', '.svelte-kit/**'],
    environment: 'node',
  },
});
