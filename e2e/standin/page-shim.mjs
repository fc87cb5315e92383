// The page's side of the host channel, as WebView2 puts it into every
// document before the document's own scripts run:
// window.chrome.webview.postMessage(value) hands the value's JSON to a
// DevTools binding, which the driver turns into a message for the program.

/** The binding's name; the driver listens for calls of it. */
export const BINDING = '__tovanelStandinPost';

export const PAGE_SHIM = `(() => {
  const post = globalThis[${JSON.stringify(BINDING)}];
  if (typeof post !== 'function' || (globalThis.chrome && globalThis.chrome.webview)) return;
  const webview = {
    postMessage(value) {
      const json = JSON.stringify(value);
      if (json === undefined) throw new TypeError('postMessage: the value has no JSON form');
      post(json);
    },
    addEventListener() {},
    removeEventListener() {},
  };
  if (!globalThis.chrome) globalThis.chrome = {};
  Object.defineProperty(globalThis.chrome, 'webview', { value: webview, enumerable: true });
})();`;
