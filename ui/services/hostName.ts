// The WHATWG URL Standard's host rules that the web views' own URL parsers do
// not keep: Chromium leaves a percent-encoded or mapped blank in a host name
// escaped ("a%20b") and takes any "xn--" label unread ("xn--a"), where the
// standard (and the host's parser) refuse the address.
import { decodePunycode } from './punycode';

// Forbidden domain code points: the forbidden host code points, the C0
// controls, "%" and DELETE.
const FORBIDDEN_DOMAIN = /[\u0000-\u0020#%/:<>?@[\\\]^|\u007f]/;
const A_LABEL_PREFIX = 'xn--';
const NON_ASCII = /[^\u0000-\u007f]/;

/** Gives the host name a URL parser makes of `label` written as a host, or null where it refuses it. */
export type ToAscii = (label: string) => string | null;

/** The host name of `http://<label>` by the running engine's URL parser. */
export const engineToAscii: ToAscii = (label) => {
  try {
    return new URL(`http://${label}`).hostname;
  } catch {
    return null;
  }
};

/**
 * Whether `hostname`, a special URL's host as a URL parser serialised it,
 * is one the standard's host parser gives: an IPv6 address in brackets, or a
 * domain without forbidden domain code points whose "xn--" labels are valid
 * Punycode and, where they stand for non-ASCII text, are that text's own
 * ASCII form.
 */
export function isStandardHost(hostname: string, toAscii: ToAscii = engineToAscii): boolean {
  if (hostname.startsWith('[')) return true;
  if (FORBIDDEN_DOMAIN.test(hostname) || NON_ASCII.test(hostname)) return false;
  return hostname.split('.').every((label) => {
    if (!label.toLowerCase().startsWith(A_LABEL_PREFIX)) return true;
    const decoded = decodePunycode(label.slice(A_LABEL_PREFIX.length));
    if (decoded === null || decoded === '') return false;
    if (!NON_ASCII.test(decoded)) return true;
    return decoded.normalize('NFC') === decoded && toAscii(decoded) === label.toLowerCase();
  });
}
