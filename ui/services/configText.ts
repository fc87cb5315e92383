// How the admin screen writes a configuration: readable labels for its keys
// and a one-line text form for every value that is not an object.

/** A JSON object (not null, not a list): drawn as a nested list. */
export function isJsonObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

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
  if (Array.isArray(value)) return value.map(elementText).join(',');
  if (isJsonObject(value)) return JSON.stringify(value);
  return String(value);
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
