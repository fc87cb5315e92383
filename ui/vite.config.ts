import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';
import { bundledPackages } from './build-plugins/bundled-packages.js';

export default defineConfig({
  // The bundle's npm packages, for the packages' licence notices.
  plugins: [sveltekit(), bundledPackages('.svelte-kit/bundled-packages.json')],
  // The build's per-plugin timing report is noise in every make run.
  build: { rolldownOptions: { checks: { bundlerTimings: false } } },
  test: {
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'build/**', '.svelte-kit/**'],
    environment: 'node',
  },
});
