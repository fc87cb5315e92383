// The login code as the last segment of the registration path. A segment that
// URL rules read as "." or ".." would be removed from the address, together
// with the one before it, and send the request to another endpoint.
import { encodePathSegment } from './pathSegment';

export const DOT_SEGMENT_CODE_TEXT = 'Invalid login code: "." and ".." are not allowed';

// Single- and double-dot segments of the WHATWG URL Standard, "%2e" in any case.
const DOT_SEGMENTS = new Set(['.', '%2e', '..', '.%2e', '%2e.', '%2e%2e']);

/** The code encoded as one path segment, or the error text where it cannot be sent. */
export function loginCodeSegment(code: string): { segment: string } | { error: string } {
  const segment = encodePathSegment(code);
  return DOT_SEGMENTS.has(segment.toLowerCase()) ? { error: DOT_SEGMENT_CODE_TEXT } : { segment };
}
