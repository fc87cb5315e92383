import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    adapter: adapter({ pages: 'build', assets: 'build', strict: true }),
    files: {
      routes: 'screens',
      appTemplate: 'app.html',
      assets: 'static',
      // hooks.ts: the start page's reroute; hooks.server.ts: runs only while
      // the page shells are written.
      hooks: { universal: 'hooks', server: 'hooks.server' },
    },
    // Where a helper lives: components/ holds what is drawn (Svelte components
    // and the pictures and transitions they draw with); services/ holds state
    // and logic with no markup. screens/ holds only route files.
    alias: {
      $services: 'services',
      $components: 'components',
      $style: 'style',
    },
    // Absolute references: the host answers unknown nested addresses with the
    // start shell, and relative references would then point below that path.
    paths: { relative: false },
    // The stylesheets go into the page shells themselves: the start screen
    // drawn in the start page then needs no further request to show.
    inlineStyleThreshold: Infinity,
    // The build stamp written to _app/version.json; after a failed navigation
    // the router compares it with its own and reloads the page when they differ.
    version: { name: '1773990515461' },
  },
};

export default config;
