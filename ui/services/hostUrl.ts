// Validation of a typed Agent service address, checked on every change of the
// text. The first rule that matches gives the error; an empty error is valid.
import { isStandardHost } from './hostName';

export const SPACES_NOT_ALLOWED = 'Invalid URL: spaces are not allowed';
export const INVALID_FORMAT = 'Invalid URL format';
export const ONLY_HTTP = 'Invalid URL: only http and https protocols are allowed';

// Schemes whose host the standard parses as a domain or an IP address.
const SPECIAL_SCHEMES = new Set(['http:', 'https:', 'ws:', 'wss:', 'ftp:', 'file:']);

export function hostUrlError(text: string): string {
  if (text.trim() === '') return '';
  if (text.includes(' ')) return SPACES_NOT_ALLOWED;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return INVALID_FORMAT;
  }
  // The web view's parser takes some hosts the standard refuses; once stored,
  // such an address would fail every request.
  if (SPECIAL_SCHEMES.has(url.protocol) && !isStandardHost(url.hostname)) {
    return INVALID_FORMAT;
  }
  // The parser lower-cases the scheme, so "HTTP://" passes.
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return ONLY_HTTP;
  return '';
}

/** "Change Url" is enabled for a non-blank text without an error. */
export function canChangeHostUrl(text: string, error: string): boolean {
  return text.trim() !== '' && error === '';
}
