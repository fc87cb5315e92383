import { describe, expect, it } from 'vitest';
import type { DashboardInfo } from './agent';
import { connectivityNotice, connectivityTexts, isNcrInStore, isPosApiMode } from './posMode';

const withPosConfig = (posConfig: unknown) =>
  ({ configuration: { posConfig } }) as unknown as DashboardInfo;
const withPosType = (posType: unknown, inStoreOrdering?: unknown) =>
  ({
    configuration: {
      posType,
      posConfig: inStoreOrdering === undefined ? {} : { inStoreOrdering },
    },
  }) as unknown as DashboardInfo;

describe('isPosApiMode', () => {
  it.each([
    ['Boolean true', { inStoreOrdering: true }, false],
    ['text true', { inStoreOrdering: 'true' }, false],
    ['text TRUE', { inStoreOrdering: 'TRUE' }, false],
    ['text tRuE', { inStoreOrdering: 'tRuE' }, false],
    ['Boolean false', { inStoreOrdering: false }, true],
    ['text false', { inStoreOrdering: 'false' }, true],
    ['null', { inStoreOrdering: null }, true],
    ['text true with blanks', { inStoreOrdering: ' true ' }, true],
    ['a number', { inStoreOrdering: 1 }, true],
    ['key absent', { other: true }, true],
    ['posConfig a text', 'inStoreOrdering', true],
    ['posConfig a number', 6, true],
    ['posConfig a list', [true], true],
    ['posConfig null', null, true],
  ])('inStoreOrdering as %s', (_, posConfig, expected) => {
    expect(isPosApiMode(withPosConfig(posConfig))).toBe(expected);
  });

  it.each([
    ['no record', null],
    ['an empty record', {}],
    ['configuration null', { configuration: null }],
    ['configuration without posConfig', { configuration: { posType: 6 } }],
  ])('is on for %s', (_, record) => {
    expect(isPosApiMode(record as DashboardInfo | null)).toBe(true);
  });
});

describe('isNcrInStore', () => {
  it.each([
    ['the number 6', 6, true],
    ['the text 6', '6', false],
    ['NcrInStore', 'NcrInStore', true],
    ['ncrinstore', 'ncrinstore', true],
    ['NCRINSTORE', 'NCRINSTORE', true],
    ['another number', 5, false],
    ['another name', 'Aloha', false],
    ['null', null, false],
  ])('posType %s', (_, posType, expected) => {
    expect(isNcrInStore(withPosType(posType))).toBe(expected);
  });

  it.each([
    ['no record', null],
    ['no configuration', {}],
    ['no posType', { configuration: {} }],
  ])('is false with %s', (_, record) => {
    expect(isNcrInStore(record as DashboardInfo | null)).toBe(false);
  });
});

describe('connectivity texts', () => {
  const posApi = {
    success: 'POS API connectivity check is successful.',
    failure: 'POS API connectivity check was unsuccessful.',
  };
  it.each([
    [true, true, posApi],
    [true, false, posApi],
    [
      false,
      true,
      {
        success: 'Transaction Services connectivity check is successful.',
        failure: 'Transaction Services connectivity check was unsuccessful.',
      },
    ],
    [
      false,
      false,
      {
        success:
          'Transaction Services connectivity check is successful.\n(Note: This is not testing for valid employee ID)',
        failure:
          'Transaction Services connectivity check was unsuccessful.\nNote: This is not testing for valid employee ID.',
      },
    ],
  ])('POS API mode %s, NCR InStore %s', (posApiMode, ncr, texts) => {
    expect(connectivityTexts(posApiMode, ncr)).toEqual(texts);
  });
});

describe('connectivityNotice', () => {
  const ncrOff = withPosType(6, true);
  const otherOff = withPosType('6', 'TRUE');
  it.each([
    [
      'a message wins, trimmed',
      { healthy: true, message: '  All good \n' },
      null,
      true,
      'All good',
    ],
    ['a message on failure', { healthy: false, message: 'Down' }, null, false, 'Down'],
    [
      'blank message, healthy',
      { healthy: true, message: '   ' },
      null,
      true,
      'POS API connectivity check is successful.',
    ],
    [
      'blank message, failed',
      { healthy: false, message: ' ' },
      ncrOff,
      false,
      'Transaction Services connectivity check was unsuccessful.',
    ],
    [
      'null message, failed, not NCR',
      { healthy: false, message: null },
      otherOff,
      false,
      'Transaction Services connectivity check was unsuccessful.\nNote: This is not testing for valid employee ID.',
    ],
    [
      'absent message, healthy, not NCR',
      { healthy: true },
      otherOff,
      true,
      'Transaction Services connectivity check is successful.\n(Note: This is not testing for valid employee ID)',
    ],
    [
      'healthy as text is not healthy',
      { healthy: 'true', message: '' },
      null,
      false,
      'POS API connectivity check was unsuccessful.',
    ],
    ['an empty answer', {}, null, false, 'POS API connectivity check was unsuccessful.'],
  ])('%s', (_, answer, record, healthy, text) => {
    expect(connectivityNotice(answer as never, record)).toEqual({ healthy, text });
  });
});
