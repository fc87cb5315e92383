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

/** The world and binding by which the stand-in learns of a right click. */
export const MENU_WORLD = '__tovanelStandinMenu';
export const MENU_BINDING = '__tovanelStandinMenuShown';

// In a world of the stand-in's own: a right click whose default the page's
// listeners (which run after this one) left alone is one the browser would
// answer with its menu.
export const MENU_WATCH = `addEventListener('contextmenu', (event) => {
  setTimeout(() => { if (!event.defaultPrevented) globalThis[${JSON.stringify(MENU_BINDING)}](''); });
});`;
