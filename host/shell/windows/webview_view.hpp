#pragma once
// The console's WebView2 view inside a window: it creates the environment in
// the profile folder and the controller in the window, sets the view up
// before anything loads (webview_settings.hpp), subscribes to every event
// the page core decides on, and hands each to it (page_core.hpp); it answers
// every filtered resource request and runs the host's scripts. A start-up
// call that fails, or a page core that ends the run, stops the window's loop
// through `end_run`; the page core holds the line. Once closed (the window is
// going) no late callback touches the window or the page. Window thread only.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "WebView2.h"
#include "host/common/com_ref.hpp"
#include "host/config/page_background.hpp"
#include "host/shell/page_core.hpp"
#include "host/shell/windows/webview_loader.hpp"

namespace tovanel::shell::win32 {

class WebViewView {
public:
  /// A view for `parent`, not started yet. `page` must outlive the view;
  /// `runtime_version` is the installed runtime's until the environment
  /// tells its own.
  WebViewView(HWND parent, PageCore& page, config::Rgb background, std::string runtime_version,
              std::function<void()> end_run);
  ~WebViewView();
  WebViewView(const WebViewView&) = delete;
  WebViewView& operator=(const WebViewView&) = delete;

  /// Asks the loader for the environment with its user data folder
  /// `data_dir`; the rest of the start-up follows on the window's thread.
  /// A failure here is the caller's to report.
  HRESULT start(const WebView2Loader& loader, const std::wstring& data_dir);
  /// Closes the view while its window still stands: WebView2 closes a view
  /// itself once its parent window is gone, and fails every later call.
  void close();

  /// The window's client area changed; a minimised window's view is hidden,
  /// so the page can idle.
  void resized(bool minimized);
  /// The window moved on the screen.
  void parent_moved();
  /// The window took the focus: the page gets it.
  void focus();
  /// Runs a script of the host's in the page; a failure writes a line.
  void run_script(const std::string& script);
  /// The runtime's version, e.g. "120.0.2210.91".
  const std::string& runtime_version() const { return runtime_version_; }

private:
  HRESULT environment_created(HRESULT result, ICoreWebView2Environment* created);
  HRESULT controller_created(HRESULT result, ICoreWebView2Controller* created);
  bool subscribe_events();
  bool load_start_page();
  void load_page();
  void fit();
  void fail(std::string why);
  bool check(HRESULT hr, std::string_view what);
  bool check(const Result<void>& done);
  HRESULT message_received(ICoreWebView2WebMessageReceivedEventArgs* args);
  HRESULT answer_request(ICoreWebView2WebResourceRequestedEventArgs* args);
  HRESULT process_failed(ICoreWebView2ProcessFailedEventArgs* args);
  void page_failed(PageFailureAction::Step step);

  HWND parent_; // nullptr once closed
  PageCore& page_;
  config::Rgb background_;
  std::string runtime_version_;
  std::function<void()> end_run_;
  ComRef<ICoreWebView2Environment> environment_;
  ComRef<ICoreWebView2Controller> controller_;
  ComRef<ICoreWebView2> webview_;
};

} // namespace tovanel::shell::win32
