// The Windows backend of shell::MainWindow: the Win32 frame
// (window_frame.hpp) with the WebView2 view inside it (webview_view.hpp),
// both handing the page's events to the page core (page_core.hpp). This file
// only starts them in order and answers the program's questions about the
// window.
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/common/windows/wide_text.hpp"
#include "host/shell/main_window.hpp"
#include "host/shell/page_core.hpp"
#include "host/shell/window_state.hpp"
#include "host/shell/windows/loader_environment.hpp"
#include "host/shell/windows/webview_loader.hpp"
#include "host/shell/windows/webview_policy.hpp"
#include "host/shell/windows/webview_view.hpp"
#include "host/shell/windows/window_frame.hpp"

namespace tovanel::shell {
using namespace win32;

struct MainWindow::Impl final : FrameEvents {
  explicit Impl(PageCore core) : page(std::move(core)) {}
  ~Impl() {
    if (frame) {
      frame->close_tasks(); // first: nothing posted runs while the view closes
    }
    view.reset(); // while its window still stands
    frame.reset();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void resized(bool minimized) override {
    if (view) {
      view->resized(minimized);
    }
  }
  void moved() override {
    if (view) {
      view->parent_moved();
    }
  }
  void focused() override {
    if (view) {
      view->focus();
    }
  }
  void destroying() override {
    page.close();
    if (view) {
      view->close();
    }
  }

  PageCore page;
  std::unique_ptr<WindowFrame> frame;
  std::unique_ptr<WebViewView> view;
};

MainWindow::MainWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MainWindow::~MainWindow() = default;

Result<std::unique_ptr<MainWindow>>
MainWindow::open(const WindowOptions& options, ResourceHandler resources, MessageHandler messages) {
  // Before the loader is asked anything: it reads its overrides, and the
  // first colour of the web view, from this process's environment.
  prepare_loader_environment(options.window.background, kDeveloperBuild);
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com)) {
    return Error{"cannot start COM: " + hresult_text(com)};
  }
  auto loader = load_webview2_loader();
  if (!loader) {
    return Error{loader.error()};
  }
  // Without the runtime nothing can be shown: fail before any window appears.
  auto version = webview2_runtime_version(loader.value());
  if (!version) {
    return Error{version.error()};
  }

  auto impl = std::make_unique<Impl>(
      PageCore({std::string(kWebViewOrigin), options.start_page, browser_rules(kDeveloperBuild)},
               std::move(resources), std::move(messages), standard_error_lines(),
               [] { return std::chrono::steady_clock::now(); }));
  auto frame = WindowFrame::create(options.window, *impl);
  if (!frame) {
    return Error{frame.error()};
  }
  impl->frame = std::move(frame.value());
  impl->view =
      std::make_unique<WebViewView>(impl->frame->handle(), impl->page, options.window.background,
                                    std::move(version.value()), [] { ::PostQuitMessage(1); });
  impl->frame->show();

  // The user data folder keeps the profile (local storage with the Agent's
  // address) in its EBWebView subfolder, across restarts.
  const auto data = to_wide(options.data_dir);
  if (!data) {
    return Error{"the web view's data folder is not valid UTF-8"};
  }
  const HRESULT hr = impl->view->start(loader.value(), *data);
  if (FAILED(hr)) {
    return Error{"cannot create the WebView2 environment: " + hresult_text(hr)};
  }
  return std::unique_ptr<MainWindow>(new MainWindow(std::move(impl)));
}

void MainWindow::run_script(const std::string& script) {
  impl_->view->run_script(script);
}

facilities::WindowState MainWindow::window_state() const {
  if (impl_->frame->handle() == nullptr) {
    return {};
  }
  return window_state_of(read_window_facts(impl_->frame->handle()));
}

std::optional<facilities::MonitorInfo> MainWindow::current_monitor() const {
  if (impl_->frame->handle() == nullptr) {
    return std::nullopt;
  }
  return read_monitor(::MonitorFromWindow(impl_->frame->handle(), MONITOR_DEFAULTTONEAREST));
}

std::optional<facilities::MonitorInfo> MainWindow::primary_monitor() const {
  return read_monitor(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::vector<facilities::MonitorInfo> MainWindow::available_monitors() const {
  return read_all_monitors();
}

TaskPoster MainWindow::main_thread_poster() const {
  return impl_->frame->poster();
}

std::string MainWindow::shell_version() const {
  return impl_->view->runtime_version();
}

Result<void> MainWindow::run() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  if (const auto& failure = impl_->page.failure()) {
    return Error{*failure};
  }
  return {};
}

} // namespace tovanel::shell
