import { describe, expect, it } from 'vitest';
import { isStandardHost } from './hostName';
import { decodePunycode } from './punycode';

describe('decodePunycode', () => {
  it.each([
    ['nxasmq6b', 'βόλοσ'],
    ['exmple-cua', 'exämple'],
    ['mnchen-3ya', 'münchen'],
    ['ls8h', '💩'],
    ['abc-', 'abc'],
    ['', ''],
    ['a', '\u0080'],
  ])('%j decodes to %j', (input, decoded) => {
    expect(decodePunycode(input)).toBe(decoded);
  });

  it.each([
    ['a delimiter only', '-abc'],
    ['a number cut off', 'b'],
    ['a character that is no digit', 'ab_c'],
    ['a non-ASCII basic part', 'é-cua'],
    ['a code point past U+10FFFF', 'zzzzzzzz'],
  ])('%s is refused', (_, input) => {
    expect(decodePunycode(input)).toBeNull();
  });
});

describe('isStandardHost', () => {
  // Host names as Chromium's URL serialises them for addresses the standard refuses.
  it.each([
    ['a percent-encoded blank', 'a%20b', false],
    ['a mapped blank', 'x%20y', false],
    ['an A-label that is no Punycode', 'xn--a', false],
    ['an empty A-label', 'xn--', false],
    ['a bad A-label among good ones', 'agent.xn--a.example', false],
    ['an A-label in capitals', 'XN--A', false],
    ['an A-label of a mapped character (Ü)', 'xn--wca', false],
    ['a control character', 'a\u0001b', false],
    ['text left in Unicode', 'exämple', false],
    ['a plain name', 'localhost', true],
    ['an IPv4 address', '192.168.1.20', true],
    ['an IPv6 address', '[::1]', true],
    ['a valid A-label', 'xn--mnchen-3ya.example', true],
    ['an A-label of an emoji', 'xn--ls8h', true],
    ['an A-label that decodes to ASCII', 'xn--abc-', true],
    ['an empty label', 'a..b', true],
  ])('%s: %j', (_, hostname, standard) => {
    expect(isStandardHost(hostname)).toBe(standard);
  });

  it('asks the parser for the ASCII form of the decoded text', () => {
    const asked: string[] = [];
    const lenient = (label: string) => (asked.push(label), 'xn--mnchen-3ya');
    expect(isStandardHost('xn--mnchen-3ya', lenient)).toBe(true);
    expect(isStandardHost('xn--mnchen-3ya', () => null)).toBe(false);
    expect(asked).toEqual(['münchen']);
  });
});
