import { describe, expect, it } from 'vitest';
import { DOT_SEGMENT_CODE_TEXT, loginCodeSegment } from './loginCode';

describe('loginCodeSegment', () => {
  it.each([
    ['a full stop', '.'],
    ['two full stops', '..'],
  ])('%s is refused', (_, code) => {
    expect(loginCodeSegment(code)).toEqual({ error: DOT_SEGMENT_CODE_TEXT });
  });

  it.each([
    ['an empty code', '', ''],
    ['three full stops', '...', '...'],
    ['a full stop with a letter', '.a', '.a'],
    ['a full stop after a blank', ' .', '%20.'],
    ['a typed "%2e", whose percent sign is escaped', '%2e', '%252e'],
    ['a typed ".%2E"', '.%2E', '.%252E'],
    ['an ordinary code', 'HSB-0042', 'HSB-0042'],
  ])('%s goes as %j', (_, code, segment) => {
    expect(loginCodeSegment(code)).toEqual({ segment });
  });
});
