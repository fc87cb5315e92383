import { describe, expect, it } from 'vitest';
import { encodePathSegment } from './pathSegment';

describe('encodePathSegment', () => {
  it.each([
    ['empty text', '', ''],
    ['unreserved characters pass', 'AZaz09-._~', 'AZaz09-._~'],
    ['a blank', 'AB 12', 'AB%2012'],
    ['a slash stays inside the segment', 'a/b', 'a%2Fb'],
    ['marks encodeURIComponent leaves alone', "!'()*", '%21%27%28%29%2A'],
    ['delimiters and percent', '?#%&=+;:@', '%3F%23%25%26%3D%2B%3B%3A%40'],
    ['a two-byte character', 'é', '%C3%A9'],
    ['a three-byte character', '€', '%E2%82%AC'],
    ['a character outside the basic plane', '😀', '%F0%9F%98%80'],
    ['a lone surrogate', 'a\uD800b', 'a%EF%BF%BDb'],
    ['control characters', '\t\n', '%09%0A'],
  ])('%s', (_, text, encoded) => {
    expect(encodePathSegment(text)).toBe(encoded);
  });

  it('decodes back to the same text', () => {
    const code = "Store 12/B (main) — O'Hare ✓";
    expect(decodeURIComponent(encodePathSegment(code))).toBe(code);
  });
});
