import { describe, expect, it } from 'vitest';
import {
  canChangeHostUrl,
  hostUrlError,
  INVALID_FORMAT,
  ONLY_HTTP,
  SPACES_NOT_ALLOWED,
} from './hostUrl';

describe('hostUrlError and canChangeHostUrl', () => {
  it.each([
    ['an empty text', '', '', false],
    ['blanks only', '   ', '', false],
    ['a leading blank', ' http://localhost:9000', SPACES_NOT_ALLOWED, false],
    ['a blank inside a text that is no URL either', 'not a url', SPACES_NOT_ALLOWED, false],
    ['host and port without a scheme', 'localhost:9000', ONLY_HTTP, false],
    ['a bare host name', 'localhost', INVALID_FORMAT, false],
    ['a port above 65535', 'http://localhost:70000', INVALID_FORMAT, false],
    ['another scheme', 'ftp://192.168.1.20', ONLY_HTTP, false],
    ['another special scheme with a bad host', 'ftp://a%20b', INVALID_FORMAT, false],
    ['a percent-encoded blank in the host', 'http://a%20b', INVALID_FORMAT, false],
    ['a no-break space in the host', 'http://x\u00A0y', INVALID_FORMAT, false],
    ['an ideographic space in the host', 'http://exa\u3000mple', INVALID_FORMAT, false],
    ['an A-label that is no Punycode', 'http://xn--a:9000', INVALID_FORMAT, false],
    ['a valid A-label', 'http://xn--mnchen-3ya.example:9000', '', true],
    ['an IPv6 address', 'http://[::1]:9000', '', true],
    ['the default base URL', 'http://localhost:9000/api', '', true],
    ['a scheme in capitals', 'HTTP://LOCALHOST:9000', '', true],
    ['https', 'https://agent.example:9443', '', true],
    ['a trailing slash', 'http://192.168.1.20:9000/', '', true],
    ['an "xapi" ending', 'http://192.168.1.20:9000/xapi', '', true],
  ])('%s', (_, text, error, canChange) => {
    expect(hostUrlError(text)).toBe(error);
    expect(canChangeHostUrl(text, hostUrlError(text))).toBe(canChange);
  });
});
