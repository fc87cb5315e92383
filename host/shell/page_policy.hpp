#pragma once
// What the console's window lets its page do, the same in every window
// backend: which navigations it takes, which page messages reach the command
// channel, and the lines it writes for those it refuses. `origin` is the
// backend's private origin (see private_origin.hpp).
#include <optional>
#include <string>
#include <string_view>

namespace tovanel::shell {

/// A navigation of any frame, main or sub, is taken only to an address of
/// the private origin, or to a document that inherits its maker's origin
/// ("about:blank", "about:srcdoc"): a foreign frame could otherwise reach the
/// command channel.
bool accept_navigation(std::string_view origin, std::string_view url);

/// The line written for a refused navigation (or new window) to `url`.
std::string navigation_refusal(std::string_view url);

/// Why a page message is dropped, or nullopt when it goes to the command
/// channel: it must come from a document of the private origin
/// (`document_url`, the main frame's) and be text.
std::optional<std::string> message_refusal(std::string_view origin, std::string_view document_url,
                                           bool is_text);

/// The line written for a page message that came from a frame inside the
/// page rather than from its top-level document: the console uses no frames,
/// so such a message is never the console's own.
std::string_view frame_message_refusal();

/// The line written for a refused download of `url`: the window keeps no
/// files of the page's.
std::string download_refusal(std::string_view url);

/// A page script that gives the page `window.chrome.webview.postMessage`,
/// the one call by which the interface reaches the host, where the engine
/// has no such call of its own. `send` is a script expression for a function
/// taking the message as text.
std::string webview_post_message_script(std::string_view send);

} // namespace tovanel::shell
