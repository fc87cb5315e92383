import { describe, expect, it } from 'vitest';
import { isJsonObject, jsonText, parseJson } from './exactJson';

describe('parseJson', () => {
  it.each([
    ['an integer beyond 2^53', '12345678901234567890', 12345678901234567890n],
    ['a negative one', '-12345678901234567890', -12345678901234567890n],
    ['2^53 itself', '9007199254740992', 9007199254740992n],
    ['one inside a record', '{"id":12345678901234567891}', { id: 12345678901234567891n }],
    ['one inside a list', '[1, 99999999999999999999 ]', [1, 99999999999999999999n]],
  ])('keeps every digit of %s', (_, text, value) => {
    expect(parseJson(text)).toEqual(value);
  });

  it.each([
    ['the largest exact integer', '9007199254740991'],
    ['a long fraction', '0.12345678901234567890'],
    ['a long integer with an exponent', '12345678901234567890e0'],
    ['long digits inside a text', '{"serial":"12345678901234567890","n":1}'],
    ['escapes, blanks and literals', ' {"a\\"b":[true,false,null,"\\u00e9\\n"], "c" : -0.5e-3 } '],
    ['repeated keys', '{"a":1,"b":"1234567890123456789","a":3}'],
  ])('otherwise gives what JSON.parse gives: %s', (_, text) => {
    const exact = parseJson(text);
    const plain = JSON.parse(text);
    expect(exact).toEqual(plain);
    expect(Object.keys(Object(exact))).toEqual(Object.keys(Object(plain)));
  });

  it('reads "__proto__" as an own member, as JSON.parse does', () => {
    const exact = parseJson('{"__proto__":{"x":1},"n":12345678901234567890}') as object;
    expect(Object.getPrototypeOf(exact)).toBe(Object.prototype);
    expect(Object.keys(exact)).toEqual(['__proto__', 'n']);
    expect(Object.getOwnPropertyDescriptor(exact, '__proto__')?.value).toEqual({ x: 1 });
  });

  it('fails as JSON.parse does', () => {
    expect(() => parseJson('{"a":12345678901234567890')).toThrow(SyntaxError);
  });

  it('falls back to plain numbers where nesting is too deep to read again', () => {
    const depth = 100000;
    let value = parseJson('['.repeat(depth) + '12345678901234567890' + ']'.repeat(depth));
    for (let i = 0; i < depth; i++) value = (value as unknown[])[0];
    expect(value).toBe(12345678901234567890);
  });
});

describe('jsonText', () => {
  it.each([
    [
      'a record',
      { id: 12345678901234567890n, name: 'x' },
      '{"id":12345678901234567890,"name":"x"}',
    ],
    ['a list', [-1n, 2], '[-1,2]'],
    ['digits in a text', { text: '12345678901234567890' }, '{"text":"12345678901234567890"}'],
    [
      'texts that look like marked digits',
      { a: 'n1n', b: '"nn2nn"', big: 1n },
      '{"a":"n1n","b":"\\"nn2nn\\"","big":1}',
    ],
  ])('writes BigInt digits unquoted in %s', (_, value, text) => {
    expect(jsonText(value)).toBe(text);
  });
});

describe('isJsonObject', () => {
  it.each([
    [{}, true],
    [{ a: 1 }, true],
    [[], false],
    [null, false],
    ['x', false],
    [0, false],
  ])('%j -> %s', (value, nested) => {
    expect(isJsonObject(value)).toBe(nested);
  });
});
