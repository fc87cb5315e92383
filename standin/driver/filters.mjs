// Which requests the program has asked to see: WebView2's resource filters,
// a URI wildcard pattern (`*` any run of characters, `?` exactly one) and a
// resource context (COREWEBVIEW2_WEB_RESOURCE_CONTEXT). The loader matches
// them the same way; standin/filter-cases.json holds the cases of both.

// COREWEBVIEW2_WEB_RESOURCE_CONTEXT, by the DevTools protocol's resource type.
const CONTEXTS = {
  Document: 1,
  Stylesheet: 2,
  Image: 3,
  Media: 4,
  Font: 5,
  Script: 6,
  XHR: 7,
  Fetch: 8,
  TextTrack: 9,
  EventSource: 10,
  WebSocket: 11,
  Manifest: 12,
  SignedExchange: 13,
  Ping: 14,
  CSPViolationReport: 15,
};
export const CONTEXT_ALL = 0;
const CONTEXT_OTHER = 16;

/** The resource context of a request of DevTools resource type `type`. */
export const resourceContext = (type) => CONTEXTS[type] ?? CONTEXT_OTHER;

/** A matcher for one URI pattern: `*` any run of characters, `?` exactly one, all else itself. */
export function wildcard(pattern) {
  const source = Array.from(pattern, (c) =>
    c === '*' ? '.*' : c === '?' ? '.' : c.replace(/[.+^${}()|[\]\\]/g, '\\$&'),
  ).join('');
  const re = new RegExp(`^${source}$`, 's');
  return (uri) => re.test(uri);
}

/** The set of filters of one view: add, remove, and match a request. */
export function filterSet() {
  const filters = [];
  const same = (uri, context) => (f) => f.uri === uri && f.context === context;
  return {
    add(uri, context) {
      if (!filters.some(same(uri, context))) filters.push({ uri, context, test: wildcard(uri) });
    },
    remove(uri, context) {
      const i = filters.findIndex(same(uri, context));
      if (i >= 0) filters.splice(i, 1);
    },
    matches(uri, context) {
      return filters.some(
        (f) => (f.context === CONTEXT_ALL || f.context === context) && f.test(uri),
      );
    },
  };
}
