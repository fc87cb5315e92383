import { describe, expect, it } from 'vitest';
import {
  isJsonObject,
  NO_VALUE,
  readableKey,
  shownText,
  valueText,
  wordsCapitalised,
} from './configText';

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
