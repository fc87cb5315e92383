// JSON text read without losing digits: an integer beyond the range a number
// holds exactly (2^53) becomes a BigInt with every digit of the answer, where
// JSON.parse would round it (12345678901234567890 to 12345678901234567000).
// Every other value is exactly what JSON.parse gives. Also what tells a JSON
// object from the other values.

// Only a text with a run of 16 digits can hold such an integer.
const LONG_DIGITS = /\d{16}/;
const NUMBER = /-?(?:0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?/y;
const BLANKS = /[ \t\n\r]*/y;
const STRING = /"[^"\\]*(?:\\.[^"\\]*)*"/y;

/** A JSON object: not null, not a list. */
export function isJsonObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/**
 * Parses `text` as JSON.parse does (the same errors, with the parser's
 * complaint); integers beyond ±(2^53 - 1) come back as BigInt.
 */
export function parseJson(text: string): unknown {
  const value: unknown = JSON.parse(text);
  if (!LONG_DIGITS.test(text)) return value;
  try {
    return new ExactReader(text).read();
  } catch {
    // Nested past the call stack: the value as JSON.parse gave it.
    return value;
  }
}

/**
 * The compact JSON text of a value, as JSON.stringify writes it, with BigInt
 * integers written as their digits (JSON.stringify refuses them).
 */
export function jsonText(value: unknown): string {
  let bigints = false;
  const plain = JSON.stringify(value, (_, v) => {
    if (typeof v !== 'bigint') return v;
    bigints = true;
    return 0;
  });
  if (!bigints) return plain;
  // Each BigInt goes as a text between two marks that stand nowhere in the
  // value's own text, and is then written out without the quotes.
  let mark = 'n';
  while (plain.includes(mark)) mark += 'n';
  const marked = JSON.stringify(value, (_, v) =>
    typeof v === 'bigint' ? `${mark}${v}${mark}` : v,
  );
  return marked.replaceAll(new RegExp(`"${mark}(-?\\d+)${mark}"`, 'g'), '$1');
}

// Reads text that JSON.parse has accepted, so it checks nothing itself.
class ExactReader {
  private at = 0;

  constructor(private readonly text: string) {}

  read(): unknown {
    this.skip(BLANKS);
    const first = this.text[this.at];
    if (first === '{') return this.object();
    if (first === '[') return this.list();
    if (first === '"') return JSON.parse(this.skip(STRING));
    for (const [word, value] of LITERALS) {
      if (this.text.startsWith(word, this.at)) {
        this.at += word.length;
        return value;
      }
    }
    const number = this.skip(NUMBER);
    const integer = !/[.eE]/.test(number);
    return integer && !Number.isSafeInteger(Number(number)) ? BigInt(number) : Number(number);
  }

  private object(): Record<string, unknown> {
    const record: Record<string, unknown> = {};
    this.at++;
    while (this.next() !== '}') {
      const key: string = JSON.parse(this.skip(STRING));
      this.next(); // the colon
      this.at++;
      // As JSON.parse: "__proto__" is an own member, not the prototype.
      const value = this.read();
      Object.defineProperty(record, key, {
        value,
        writable: true,
        enumerable: true,
        configurable: true,
      });
      if (this.next() === ',') this.at++;
    }
    this.at++;
    return record;
  }

  private list(): unknown[] {
    const items: unknown[] = [];
    this.at++;
    while (this.next() !== ']') {
      items.push(this.read());
      if (this.next() === ',') this.at++;
    }
    this.at++;
    return items;
  }

  /** The next character after blanks, not consumed. */
  private next(): string {
    this.skip(BLANKS);
    return this.text[this.at];
  }

  private skip(pattern: RegExp): string {
    pattern.lastIndex = this.at;
    const match = pattern.exec(this.text)?.[0] ?? '';
    this.at += match.length;
    return match;
  }
}

const LITERALS: [string, unknown][] = [
  ['true', true],
  ['false', false],
  ['null', null],
];
