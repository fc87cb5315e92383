// Which requests the program has asked to see: WebView2's resource filters,
// a URI wildcard pattern (`*` any run of characters, `?` exactly one), a
// resource context (COREWEBVIEW2_WEB_RESOURCE_CONTEXT) and, for a filter of
// AddWebResourceRequestedFilterWithRequestSourceKinds, the request source
// kinds it covers. A filter of the deprecated AddWebResourceRequestedFilter
// has none: it sees the page's own process only, not frames of other sites
// or workers. The loader matches them the same way;
// standin/filter-cases.json holds the cases of both.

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

// COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS
export const SOURCE_DOCUMENT = 1;
export const SOURCE_SHARED_WORKER = 2;
export const SOURCE_SERVICE_WORKER = 4;

/** Where a request comes from: the page's own process, unless `isolated`. */
export const PAGE_SOURCE = { kind: SOURCE_DOCUMENT, isolated: false };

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

/** Whether a filter of `sourceKinds` (undefined: the deprecated call's) sees a request from `source`. */
export function sourceCovered(sourceKinds, source) {
  if (sourceKinds === undefined) return !source.isolated;
  return (sourceKinds & source.kind) !== 0;
}

/**
 * The set of filters of one view: add, remove, and match a request from
 * `source` ({ kind: COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS bit,
 * isolated: from a frame of another process or a worker }).
 */
export function filterSet() {
  const filters = [];
  const same = (uri, context, sourceKinds) => (f) =>
    f.uri === uri && f.context === context && f.sourceKinds === sourceKinds;
  return {
    add(uri, context, sourceKinds) {
      if (!filters.some(same(uri, context, sourceKinds)))
        filters.push({ uri, context, sourceKinds, test: wildcard(uri) });
    },
    remove(uri, context, sourceKinds) {
      const i = filters.findIndex(same(uri, context, sourceKinds));
      if (i >= 0) filters.splice(i, 1);
    },
    matches(uri, context, source = PAGE_SOURCE) {
      return filters.some(
        (f) =>
          (f.context === CONTEXT_ALL || f.context === context) &&
          sourceCovered(f.sourceKinds, source) &&
          f.test(uri),
      );
    },
  };
}
