#pragma once
// The page's state and rules, one for every window backend and the browser
// bridge. A backend owns its native window or server and translates each
// native event into one call here; it decides nothing of the page's on its
// own. The core owns: the private origin and start page, the resource answer
// (only addresses of the origin reach the asset store), navigation and
// new-window decisions, the message check, process-loss handling
// (page_failure_rule.hpp), the run's failure, the browser rules, and the
// closed state: once closed, no message reaches the command channel, no
// resource is answered, no failure is counted and no script is run. Its
// effects (the command channel, the asset store, the diagnostic lines, the
// clock) are passed in. No platform types; main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/assets/asset_response.hpp"
#include "host/common/result.hpp"
#include "host/shell/browser_rules.hpp"
#include "host/shell/page_failure_rule.hpp"
#include "host/shell/page_resource.hpp"

namespace tovanel::shell {

/// Receives one message posted by the console page, on the main thread.
using MessageHandler = std::function<void(std::string_view text)>;

/// Writes one diagnostic line (the backends write it to the standard error
/// stream).
using LineWriter = std::function<void(std::string_view line)>;

/// Where the page comes from and what the browser may do.
struct PageSetup {
  std::string origin;     // e.g. kPrivateOrigin
  std::string start_page; // the embedded page shown first, e.g. "index.html"
  BrowserRules rules;
};

/// The answer to a resource request once the window is closed.
inline constexpr std::string_view kClosedResourceRefusal = "the window is closed";

class PageCore {
public:
  /// `messages` may be empty for a backend whose messages take another way
  /// (the browser bridge's tabs).
  PageCore(PageSetup setup, ResourceHandler resources, MessageHandler messages, LineWriter lines,
           PageFailureRule::Clock now);

  const std::string& origin() const { return setup_.origin; }
  /// The start page's address, which a reload after a failure loads too.
  const std::string& start_url() const { return start_url_; }
  const BrowserRules& rules() const { return setup_.rules; }

  /// The file for `url`: refused when the window is closed or `url` is not
  /// of the origin (the asset store is never asked for another origin).
  Result<assets::AssetResponse> resource(std::string_view url) const;

  /// Whether a navigation of any frame to `url` goes ahead; a refusal writes
  /// its line.
  bool navigation(std::string_view url) const;
  /// A request for a new window: never granted; writes the refusal line.
  void new_window(std::string_view url) const;
  /// Whether a download of `url` goes ahead; a refusal writes its line.
  bool download(std::string_view url) const;

  /// The main frame committed `url`: the document whose messages count, for
  /// a backend whose engine does not say where a message came from.
  void document_committed(std::string_view url) { document_ = url; }
  const std::string& document() const { return document_; }
  /// A message from the top-level document `document_url`: goes to the
  /// command channel when it is text from a document of the origin, else
  /// its refusal line is written. Dropped without a line once closed.
  void message(std::string_view document_url, bool is_text, std::string_view text) const;
  /// A message that came from a frame inside the page: always refused.
  void frame_message() const;

  /// The page's process ended, did not answer once, or answers again. The
  /// step is what the backend does: reload loads start_url() (the core has
  /// written the line), end_run stops its loop (failure() holds the line).
  /// Once closed, every failure is ignored (carry_on).
  PageFailureAction::Step process_ended(PageProcessEnd why);
  PageFailureAction::Step unresponsive();
  void responsive();

  /// Ends the run with `why` as its error; the first reason is kept.
  void fail(std::string why);
  const std::optional<std::string>& failure() const { return failure_; }

  /// The window is gone, or going: see the header comment.
  void close() { closed_ = true; }
  bool closed() const { return closed_; }
  /// Whether a script of the host's may still reach the page.
  bool takes_scripts() const { return !closed_; }

private:
  PageFailureAction::Step act(PageFailureAction action);

  PageSetup setup_;
  std::string start_url_;
  ResourceHandler resources_;
  MessageHandler messages_;
  LineWriter lines_;
  PageFailureRule failures_;
  std::string document_;
  std::optional<std::string> failure_;
  bool closed_ = false;
};

/// Writes each line to the standard error stream.
LineWriter standard_error_lines();

} // namespace tovanel::shell
