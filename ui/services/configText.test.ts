import { describe, expect, it } from 'vitest';
import { NO_VALUE, readableKey, shownText, valueText, wordsCapitalised } from './configText';

describe('readableKey', () => {
  it.each([
    ['posType', 'Pos Type'],
    ['inStoreOrdering', 'In Store Ordering'],
    ['item86Sync', 'Item86 Sync'],
    ['locationName', 'Location Name'],
    ['name', 'Name'],
    ['URL', ' U R L'],
    ['Location', ' Location'],
    ['x', 'X'],
    ['', ''],
    ['état', 'État'],
    ['niceÜber', 'NiceÜber'],
    ['snake_case_key', 'Snake_case_key'],
  ])('%s reads "%s"', (key, label) => {
    expect(readableKey(key)).toBe(label);
  });
});

describe('valueText', () => {
  it.each([
    ['text', 'Main Street', 'Main Street'],
    ['empty text', '', ''],
    ['text with blanks kept', '  a  ', '  a  '],
    ['an integer', 6, '6'],
    ['1.0 parsed from JSON', JSON.parse('1.0'), '1'],
    ['a fraction', 0.1, '0.1'],
    ['a negative number', -2.5, '-2.5'],
    ['1e21, written out', 1e21, '1000000000000000000000'],
    ['a large number with digits', -1.2345e25, '-12345000000000000000000000'],
    ['1e-7, written out', 1e-7, '0.0000001'],
    ['a small number with digits', 1.25e-10, '0.000000000125'],
    ['the smallest number', 5e-324, `0.${'0'.repeat(323)}5`],
    ['an integer beyond 2^53', 12345678901234567890n, '12345678901234567890'],
    [
      'a list of large numbers',
      [1e21, 12345678901234567890n],
      '1000000000000000000000,12345678901234567890',
    ],
    [
      'an object in a list with a large integer',
      [{ id: 12345678901234567890n }],
      '{"id":12345678901234567890}',
    ],
    ['true', true, 'true'],
    ['false', false, 'false'],
    ['null', null, 'null'],
    ['a list of numbers', [1, 2, 3], '1,2,3'],
    ['a list with null', [1, null, 'x'], '1,,x'],
    ['a list of only null', [null], ''],
    ['an empty list', [], ''],
    ['a list of Booleans', [true, false], 'true,false'],
    ['a nested list', [1, [2, 3]], '1,2,3'],
    ['an object in a list', [{ a: 1, b: [2] }, 'z'], '{"a":1,"b":[2]},z'],
  ])('%s', (_, value, text) => {
    expect(valueText(value)).toBe(text);
  });
});

describe('shownText', () => {
  it.each([
    [undefined, NO_VALUE],
    [null, NO_VALUE],
    ['', ''],
    ['Idle', 'Idle'],
    [0, '0'],
    [false, 'false'],
  ])('%j -> %j', (value, text) => {
    expect(shownText(value)).toBe(text);
  });
});

describe('wordsCapitalised', () => {
  it.each([
    ['config sync', 'Config Sync'],
    ["86'd items", "86'd Items"],
    ['menu  sync\tnow', 'Menu  Sync\tNow'],
    ['élan vital', 'Élan Vital'],
    ['ALREADY Upper', 'ALREADY Upper'],
    ['', ''],
  ])('%j -> %j', (text, shown) => {
    expect(wordsCapitalised(text)).toBe(shown);
  });
});
