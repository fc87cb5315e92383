// How the admin screen writes a configuration: readable labels for its keys
// and a one-line text form for every value that is not an object.
import { isJsonObject, jsonText } from './exactJson';

/**
 * A blank before every capital A to Z, then the first character in upper case:
 * posType -> "Pos Type", item86Sync -> "Item86 Sync", ID -> " I D".
 */
export function readableKey(key: string): string {
  const spaced = key.replace(/[A-Z]/g, ' $&');
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

/**
 * The text form of a value: text unchanged, numbers in their shortest decimal
 * form, true/false, null, and a list as its elements' forms joined by commas
 * (a null element as empty text, an object as its compact JSON).
 */
export function valueText(value: unknown): string {
  if (value === null) return 'null';
  if (typeof value === 'number') return decimalText(value);
  if (Array.isArray(value)) return value.map(elementText).join(',');
  if (isJsonObject(value)) return jsonText(value);
  return String(value);
}

const EXPONENT_FORM = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/;

/**
 * A number's shortest round-trip digits written out in decimal places, never
 * with an exponent: 1e21 reads 1000000000000000000000 and 1e-7 reads
 * 0.0000001. (Integers beyond 2^53 keep every digit of the answer: the
 * answer's reader gives them as BigInt, see exactJson.)
 */
export function decimalText(value: number): string {
  const text = String(value);
  const parts = EXPONENT_FORM.exec(text);
  if (!parts) return text;
  const [, sign, lead, fraction = '', exponentText] = parts;
  const digits = lead + fraction;
  const exponent = Number(exponentText);
  if (exponent >= 0) return sign + digits.padEnd(exponent + 1, '0');
  return `${sign}0.${'0'.repeat(-exponent - 1)}${digits}`;
}

function elementText(value: unknown): string {
  return value === null || value === undefined ? '' : valueText(value);
}

/** The dash shown where the Agent sent no value. */
export const NO_VALUE = '—';

/** The text form of a value the Agent may leave out: a dash when it is absent or null. */
export function shownText(value: unknown): string {
  return value === undefined || value === null ? NO_VALUE : valueText(value);
}

/** Each blank-separated word with its first character in upper case: "86'd items" -> "86'd Items". */
export function wordsCapitalised(text: string): string {
  return text.replace(
    /(^|\s)(\S)/g,
    (_, blank: string, first: string) => blank + first.toUpperCase(),
  );
}
