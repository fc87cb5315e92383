// The page side of one command call, made the way the interface makes it:
// two one-shot reply functions under "_" + handle, then the message posted
// with window.chrome.webview.postMessage. It runs inside the page, so pass its
// text, e.g. page.evaluate(`(${postCommand})("open_directory", {path: "/x"})`).
// Settles with { ok, value } from whichever reply function the host calls.
export function postCommand(cmd, args = {}) {
  const [callback, error] = crypto.getRandomValues(new Uint32Array(2));
  return new Promise((resolve) => {
    const settle = (ok) => (value) => {
      delete window['_' + callback];
      delete window['_' + error];
      resolve({ ok, value });
    };
    window['_' + callback] = settle(true);
    window['_' + error] = settle(false);
    window.chrome.webview.postMessage(JSON.stringify({ ...args, cmd, callback, error }));
  });
}
