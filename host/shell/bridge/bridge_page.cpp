/*
 * Builds the text that links a browser tab to the bridge. bridge_shim_script produces the page's
 * JavaScript, with_script places such a script in an HTML document, and event_frame wraps a host
 * script for the event stream that the JavaScript listens to. The functions share no state and
 * need no order of calls.
 */
#include "host/shell/bridge/bridge_page.hpp"

#include <algorithm>
#include <cctype>

#include "host/shell/page_policy.hpp"

namespace tovanel::shell {

std::string bridge_shim_script() {
  // A new tab id is 16 random bytes in hex, so 32 characters, within the 1 to 64 that the pattern
  // admits. The token travels in a header for commands but in the query for the stream, since
  // EventSource cannot set headers. A failed post is logged and leaves the sending chain resolved,
  // so later messages still go out.
  std::string script = R"js((function () {
  var key = "__tovanelTab";
  var tab = sessionStorage.getItem(key);
  if (!tab || !/^[A-Za-z0-9-]{1,64}$/.test(tab)) {
    tab = Array.from(crypto.getRandomValues(new Uint8Array(16)), function (b) {
      return b.toString(16).padStart(2, "0");
    }).join("");
    sessionStorage.setItem(key, tab);
  }
  // The page itself holds no secret: the token comes from the bridge, which
  // gives it only to the browser that holds the cookie, and only to its own
  // origin's scripts.
  var token = fetch("@TOKEN_PATH@", { cache: "no-store" }).then(function (response) {
    if (!response.ok) throw new Error("status " + response.status);
    return response.text();
  });
  token.catch(function (error) {
    console.error("[Tovanel] The bridge gave this page no token: open the address it printed", error);
  });
  var sending = Promise.resolve();
  function postMessage(message) {
    var body = String(message);
    // One request at a time, so the host sees the messages in the page's order.
    sending = sending.then(function () {
      return token.then(function (value) {
        return fetch("@COMMAND@?tab=" + tab, {
          method: "POST",
          headers: { "@HEADER@": value, "Content-Type": "text/plain;charset=UTF-8" },
          body: body
        }).then(function (response) {
          if (!response.ok) console.error("[Tovanel] The bridge refused a command message: " + response.status);
        }, function (error) {
          console.error("[Tovanel] A command message did not reach the bridge", error);
        });
      }, function () {});
    });
  }
  @WEBVIEW@
  token.then(function (value) {
    var events = new EventSource("@EVENTS@?tab=" + tab + "&token=" + value);
    events.onmessage = function (event) { (0, eval)(event.data); };
  }, function () {});
})();)js";
  // Fills the first match, so a placeholder must stand in the script exactly once; a missing one
  // makes replace throw std::out_of_range.
  auto put = [&script](std::string_view name, std::string_view value) {
    const auto at = script.find(name);
    script.replace(at, name.size(), value);
  };
  put("@TOKEN_PATH@", kBridgeTokenPath);
  put("@COMMAND@", kBridgeCommandPath);
  put("@HEADER@", kBridgeTokenHeader);
  put("@EVENTS@", kBridgeEventsPath);
  // Goes in last, so the inserted text is not searched for the other placeholders.
  put("@WEBVIEW@", webview_post_message_script("postMessage"));
  return script;
}

std::string with_script(std::string_view html, std::string_view script) {
  // Lowercasing byte by byte keeps the length, so offsets found here also fit html.
  std::string lower(html);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t at = 0;
  for (std::size_t head = lower.find("<head"); head != std::string::npos;
       head = lower.find("<head", head + 1)) {
    // Tells the head tag from longer names: "<header>" has 'e' here, and the search goes on.
    const char next = head + 5 < lower.size() ? lower[head + 5] : '\0';
    if (next == '>' || std::isspace(static_cast<unsigned char>(next))) {
      const std::size_t close = lower.find('>', head);
      at = close == std::string::npos ? 0 : close + 1;
      break;
    }
  }
  std::string out(html.substr(0, at));
  out += "<script>";
  out += script;
  out += "</script>";
  out += html.substr(at);
  return out;
}

std::string event_frame(std::string_view script) {
  // A line break of any kind ends a data line; the browser joins them with "\n".
  std::string frame = "data: ";
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break: "a\r\nb" becomes "data: a\ndata: b", then the blank line that
      // ends the event.
      if (c == '\r' && i + 1 < script.size() && script[i + 1] == '\n') {
        ++i;
      }
      frame += "\ndata: ";
    } else {
      frame += c;
    }
  }
  frame += "\n\n";
  return frame;
}

} // namespace tovanel::shell
