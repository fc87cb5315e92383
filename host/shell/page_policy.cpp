#include "host/shell/page_policy.hpp"

#include "host/common/printable.hpp"
#include "host/shell/private_origin.hpp"

namespace tovanel::shell {

bool accept_navigation(std::string_view origin, std::string_view url) {
  // These take the origin of the page that made them, which can only be ours.
  return is_origin_url(origin, url) || url == "about:blank" || url == "about:srcdoc";
}

std::string navigation_refusal(std::string_view url) {
  return "Navigation to " + escape_controls(url) +
         " refused: the window shows only the console's pages";
}

std::optional<std::string> message_refusal(std::string_view origin, std::string_view document_url,
                                           bool is_text) {
  if (!is_origin_url(origin, document_url)) {
    return "Command message dropped: the window is not showing the console's own page";
  }
  if (!is_text) {
    return "Command message dropped: it is not text";
  }
  return std::nullopt;
}

std::string_view frame_message_refusal() {
  return "Command message dropped: it came from a frame, not from the console's page";
}

std::string download_refusal(std::string_view url) {
  return "Download of " + escape_controls(url) + " refused: the window keeps no files";
}

std::string webview_post_message_script(std::string_view send) {
  std::string script = "var send = ";
  script += send;
  script += ";\n  window.chrome = window.chrome || {};\n"
            "  window.chrome.webview = Object.freeze({\n"
            "    postMessage: function (message) { send(String(message)); }\n"
            "  });";
  return script;
}

} // namespace tovanel::shell
