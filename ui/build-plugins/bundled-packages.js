/// <reference path="./node-modules.d.ts" />
// Writes the npm packages whose modules the browser bundle holds (not every
// dependency: only what Rollup put into the shipped chunks) to a JSON file
// outside the bundle, for the packages' licence notices and bill of
// materials: [{ name, version, dir }], dir relative to the interface folder.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, relative } from 'node:path';

/**
 * The package folder a module file lies in: the last node_modules/<name>.
 * @param {string} id
 * @returns {string | null}
 */
export function packageDir(id) {
  const file = id.split('?')[0];
  const at = file.lastIndexOf('/node_modules/');
  if (at < 0) return null;
  const rest = file.slice(at + '/node_modules/'.length).split('/');
  const depth = rest[0].startsWith('@') ? 2 : 1;
  if (rest.length <= depth) return null;
  return file.slice(0, at) + '/node_modules/' + rest.slice(0, depth).join('/');
}

/**
 * @param {string} output the list's path, relative to the interface folder
 * @returns {import('vite').Plugin}
 */
export function bundledPackages(output) {
  let root = '.';
  return {
    name: 'tovanel-bundled-packages',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    generateBundle(_options, bundle) {
      // The server build only writes the page shells at build time.
      if (this.environment && this.environment.config.consumer !== 'client') return;
      const dirs = new Set();
      for (const chunk of Object.values(bundle)) {
        if (chunk.type !== 'chunk') continue;
        for (const id of chunk.moduleIds) {
          const dir = packageDir(id);
          if (dir) dirs.add(dir);
        }
      }
      const packages = [...dirs]
        .map((dir) => {
          const manifest = JSON.parse(readFileSync(`${dir}/package.json`, 'utf8'));
          return { name: manifest.name, version: manifest.version, dir: relative(root, dir) };
        })
        .sort((a, b) => a.name.localeCompare(b.name) || a.dir.localeCompare(b.dir));
      const file = `${root}/${output}`;
      mkdirSync(dirname(file), { recursive: true });
      writeFileSync(file, JSON.stringify(packages, null, 2) + '\n');
    },
  };
}
