// The driver's resource filters against the cases the loader's test reads too,
// so the two halves of the stand-in cannot match a request differently.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { filterSet } from '../filters.mjs';

const { cases } = JSON.parse(
  readFileSync(new URL('../../filter-cases.json', import.meta.url), 'utf8'),
);

test('filters match as the shared cases say', () => {
  assert.ok(cases.length > 0);
  for (const c of cases) {
    const filters = filterSet();
    filters.add(c.pattern, c.filterContext, c.filterSourceKinds);
    assert.equal(
      filters.matches(c.uri, c.requestContext, c.requestSource),
      c.matches,
      JSON.stringify(c),
    );
  }
});

test('a removed filter no longer matches; the same filter twice is one', () => {
  const filters = filterSet();
  filters.add('http://a/*', 0);
  filters.add('http://a/*', 0);
  filters.remove('http://a/*', 0);
  assert.equal(filters.matches('http://a/x', 1), false);
  filters.add('http://a/*', 3);
  filters.remove('http://a/*', 0);
  assert.equal(filters.matches('http://a/x', 3), true);
});
