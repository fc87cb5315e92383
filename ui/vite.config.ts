import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [sveltekit()],
  test: {
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'build/**', '.svelte-kit/**'],
    environment: 'node',
  },
});
