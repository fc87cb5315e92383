// Text typed by the operator that goes into a request path must stay inside
// its one path segment. encodeURIComponent leaves !'()* alone and throws on a
// lone surrogate, so the segment is written out byte by byte instead.
const UNRESERVED = /^[A-Za-z0-9\-._~]$/;
const utf8 = new TextEncoder();

/**
 * Percent-encodes `text` as one path segment: ASCII letters, digits and - . _ ~
 * pass unchanged; every other character goes as the bytes of its UTF-8 form,
 * each as "%" and two upper-case hexadecimal digits. A lone surrogate, which
 * has no UTF-8 form, is sent as U+FFFD.
 */
export function encodePathSegment(text: string): string {
  let out = '';
  for (const char of text) {
    if (UNRESERVED.test(char)) {
      out += char;
      continue;
    }
    for (const byte of utf8.encode(char)) {
      out += `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
    }
  }
  return out;
}
