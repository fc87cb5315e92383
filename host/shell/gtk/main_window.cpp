#include "host/shell/main_window.hpp"

#include <chrono>
#include <iostream>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/shell/gtk/engine_settings.hpp"
#include "host/shell/gtk/glib_owner.hpp"
#include "host/shell/gtk/webkit_version.hpp"
#include "host/shell/page_core.hpp"
#include "host/shell/page_policy.hpp"
#include "host/shell/private_origin.hpp"
#include "host/shell/window_state.hpp"

namespace tovanel::shell {
namespace {

// The page's messages reach the host only through a script world of the
// host's own, injected into the top-level document alone: page script, and
// any frame inside the page, cannot reach that world's message handler. A
// handler of the page's own world is kept only to refuse, with a line, what
// a frame posts there (WebKit does not say which frame sent a message).
constexpr const char* kChannelWorld = "tovanel";
constexpr const char* kChannelHandler = "console";
constexpr const char* kPageWorldHandler = "tovanel";
constexpr const char* kChannelEvent = "tovanel-console-message";
// WebKit says once that its web process stopped answering; the failure rule
// counts repeated reports, so the window repeats it this often while it lasts.
constexpr guint kUnresponsiveReportSeconds = 5;

// In the page's world: window.chrome.webview.postMessage hands the text to
// the channel world as a DOM event on the document. The calls it needs are
// taken before the page's scripts run, so that they cannot replace them.
std::string page_shim() {
  return std::string("(function () {\n"
                     "  var doc = document, dispatch = EventTarget.prototype.dispatchEvent,"
                     " Message = CustomEvent;\n  ") +
         webview_post_message_script("function (text) { dispatch.call(doc, new Message('" +
                                     std::string(kChannelEvent) + "', { detail: text })); }") +
         "\n})();";
}

// In the channel world, top-level document only.
std::string channel_script() {
  return std::string("document.addEventListener('") + kChannelEvent +
         "', function (event) {\n"
         "  if (typeof event.detail === 'string')"
         " window.webkit.messageHandlers." +
         kChannelHandler + ".postMessage(event.detail);\n});";
}

void add_top_frame_script(WebKitUserContentManager* content, const std::string& source,
                          const char* world) {
  const auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  const auto start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  const Owner<WebKitUserScript*, &webkit_user_script_unref> script(
      world != nullptr
          ? webkit_user_script_new_for_world(source.c_str(), frames, start, world, nullptr, nullptr)
          : webkit_user_script_new(source.c_str(), frames, start, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

void refuse_page_world_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  static_cast<const PageCore*>(data)->frame_message();
}

void screen_download(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const gchar* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  if (!static_cast<const PageCore*>(data)->download(uri != nullptr ? uri : "")) {
    webkit_download_cancel(download);
  }
}

// The browser rules every window keeps, as far as WebKitGTK has them: it has
// no browser keys, status bar, autofill or password store, and no zoom of
// its own by Ctrl+wheel.
void apply_browser_rules(WebKitWebView* view, WebKitWebContext* context, const PageCore& page) {
  const BrowserRules& rules = page.rules();
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, rules.dev_tools ? TRUE : FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(
      settings, rules.swipe_navigation ? TRUE : FALSE);
  if (!rules.default_context_menus) {
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
  }
  if (!rules.downloads) {
    g_signal_connect(context, "download-started", G_CALLBACK(&screen_download),
                     const_cast<PageCore*>(&page));
  }
}

GdkRGBA rgba(config::Rgb colour) {
  return {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
}

// The window's own background, drawn wherever its web view has not painted yet.
void paint_background(GtkWidget* window, config::Rgb colour) {
  const std::string rule = "window { background-color: rgb(" + std::to_string(colour.red) + "," +
                           std::to_string(colour.green) + "," + std::to_string(colour.blue) +
                           "); }";
  const ObjectRef<GtkCssProvider> css(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace

struct MainWindow::Impl {
  explicit Impl(PageCore core) : page(std::move(core)) {}

  PageCore page;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  ObjectRef<WebKitWebContext> context;
  config::Rgb background;         // under the page until it paints
  guint unresponsive_reports = 0; // the timer repeating the report, or 0

  void on_page_failure(PageFailureAction::Step step);
  void stop_unresponsive_reports();
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer data);
  static void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer data);

  static void serve(WebKitURISchemeRequest* request, gpointer data);
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data);
};

void MainWindow::Impl::serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto resource = self->page.resource(uri);
  if (!resource) {
    const ErrorRef error(
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, resource.error().c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  assets::AssetResponse& file = resource.value();
  auto* body = new std::vector<std::uint8_t>(std::move(file.body));
  const BytesRef bytes(g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, body));
  const ObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  const ObjectRef<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(
      stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), file.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file.content_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", file.allow_origin.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void MainWindow::Impl::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                  gpointer data) {
  auto* self = static_cast<Impl*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  const bool is_text = jsc_value_is_string(value) != FALSE;
  const GText text(is_text ? jsc_value_to_string(value) : nullptr);
  self->page.message(self->page.document(), is_text, text ? text.get() : "");
}

void MainWindow::Impl::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    const gchar* uri = webkit_web_view_get_uri(view);
    static_cast<Impl*>(data)->page.document_committed(uri != nullptr ? uri : "");
  }
}

gboolean MainWindow::Impl::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* uri = webkit_uri_request_get_uri(request);
  const std::string_view target = uri != nullptr ? uri : "";
  const PageCore& page = static_cast<Impl*>(data)->page;
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    page.new_window(target);
  } else if (page.navigation(target)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void MainWindow::Impl::on_page_failure(PageFailureAction::Step step) {
  if (step == PageFailureAction::carry_on) {
    return;
  }
  stop_unresponsive_reports();
  if (step == PageFailureAction::end_run) {
    if (gtk_main_level() > 0) {
      gtk_main_quit();
    }
    return;
  }
  // A hung process is ended first, so the page comes back in a new one; its
  // end is reported as by the API, which the rule does not count.
  if (webkit_web_view_get_is_web_process_responsive(view) == FALSE) {
    webkit_web_view_terminate_web_process(view);
  }
  webkit_web_view_load_uri(view, page.start_url().c_str());
}

void MainWindow::Impl::stop_unresponsive_reports() {
  if (unresponsive_reports != 0) {
    g_source_remove(unresponsive_reports);
    unresponsive_reports = 0;
  }
}

void MainWindow::Impl::on_web_process_terminated(WebKitWebView*,
                                                 WebKitWebProcessTerminationReason reason,
                                                 gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    return;
  }
  auto* self = static_cast<Impl*>(data);
  self->on_page_failure(self->page.process_ended(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                                     ? PageProcessEnd::out_of_memory
                                                     : PageProcessEnd::crashed));
}

void MainWindow::Impl::on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  if (webkit_web_view_get_is_web_process_responsive(view) != FALSE) {
    self->stop_unresponsive_reports();
    self->page.responsive();
    return;
  }
  if (self->unresponsive_reports == 0) {
    self->unresponsive_reports = g_timeout_add_seconds(
        kUnresponsiveReportSeconds,
        +[](gpointer d) -> gboolean {
          auto* impl = static_cast<Impl*>(d);
          impl->on_page_failure(impl->page.unresponsive());
          return impl->unresponsive_reports != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        self);
  }
  self->on_page_failure(self->page.unresponsive());
}

void MainWindow::Impl::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                             gpointer data) {
  const Owner<WebKitApplicationInfo*, &webkit_application_info_unref> info(
      webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "tovanel-agent");
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                     return static_cast<Impl*>(d)->view;
                   }),
                   data);
}

MainWindow::MainWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MainWindow::~MainWindow() {
  impl_->stop_unresponsive_reports();
  if (impl_->window != nullptr && !impl_->page.closed()) {
    gtk_widget_destroy(impl_->window);
  }
  impl_->context.reset(); // after the view that uses it
}

Result<std::unique_ptr<MainWindow>>
MainWindow::open(const WindowOptions& options, ResourceHandler resources, MessageHandler messages) {
  auto impl = std::make_unique<Impl>(
      PageCore({std::string(kPrivateOrigin), options.start_page, browser_rules(kDeveloperBuild)},
               std::move(resources), std::move(messages), standard_error_lines(),
               [] { return std::chrono::steady_clock::now(); }));
  Impl* self = impl.get();
  self->background = options.window.background;

  // One profile in the fixed data folder, so local storage survives restarts.
  const ObjectRef<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", options.data_dir.c_str(), "base-cache-directory",
      (options.data_dir + "/cache").c_str(), nullptr));
  self->context.reset(webkit_web_context_new_with_website_data_manager(data.get()));

  // The scheme must allow CORS: the interface's scripts are modules.
  webkit_web_context_register_uri_scheme(self->context.get(), std::string(kPrivateScheme).c_str(),
                                         &Impl::serve, self, nullptr);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(
      webkit_web_context_get_security_manager(self->context.get()),
      std::string(kPrivateScheme).c_str());
  if (options.automation) {
    webkit_web_context_set_automation_allowed(self->context.get(), TRUE);
    g_signal_connect(self->context.get(), "automation-started",
                     G_CALLBACK(&Impl::on_automation_started), self);
  }

  const ObjectRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
  g_signal_connect(content.get(),
                   (std::string("script-message-received::") + kChannelHandler).c_str(),
                   G_CALLBACK(&Impl::on_message), self);
  webkit_user_content_manager_register_script_message_handler_in_world(
      content.get(), kChannelHandler, kChannelWorld);
  g_signal_connect(content.get(),
                   (std::string("script-message-received::") + kPageWorldHandler).c_str(),
                   G_CALLBACK(&refuse_page_world_message), &self->page);
  webkit_user_content_manager_register_script_message_handler(content.get(), kPageWorldHandler);
  add_top_frame_script(content.get(), channel_script(), kChannelWorld);
  add_top_frame_script(content.get(), page_shim(), nullptr);

  self->view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", self->context.get(), "user-content-manager",
      content.get(), "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  apply_browser_rules(self->view, self->context.get(), self->page);
  apply_engine_settings(webkit_web_view_get_settings(self->view));
  g_signal_connect(self->view, "load-changed", G_CALLBACK(&Impl::on_load_changed), self);
  g_signal_connect(self->view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), self);
  g_signal_connect(self->view, "web-process-terminated",
                   G_CALLBACK(&Impl::on_web_process_terminated), self);
  g_signal_connect(self->view, "notify::is-web-process-responsive",
                   G_CALLBACK(&Impl::on_responsive_changed), self);
  // The page's own colour under it from the first frame, not WebKit's white.
  const GdkRGBA background = rgba(options.window.background);
  webkit_web_view_set_background_color(self->view, &background);
  // Start the first load before anything else so the page is on its way.
  webkit_web_view_load_uri(self->view, self->page.start_url().c_str());

  // Dropped files stay with the host, never reaching the page as browser drops.
  gtk_drag_dest_unset(GTK_WIDGET(self->view));

  const WindowSettings& w = options.window;
  self->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(self->window);
  gtk_window_set_role(window, w.label.c_str());
  gtk_window_set_title(window, w.title.c_str());
  gtk_window_set_default_size(window, w.width, w.height);
  gtk_window_set_resizable(window, w.resizable);
  gtk_window_set_decorated(window, w.decorated);
  gtk_window_set_skip_taskbar_hint(window, !w.in_taskbar);
  gtk_window_set_accept_focus(window, w.takes_focus);
  gtk_window_set_focus_on_map(window, w.takes_focus);
  if (w.icon_size > 0 &&
      w.icon_rgba.size() == static_cast<std::size_t>(w.icon_size) * w.icon_size * 4) {
    const BytesRef pixels(g_bytes_new(w.icon_rgba.data(), w.icon_rgba.size()));
    const ObjectRef<GdkPixbuf> icon(gdk_pixbuf_new_from_bytes(
        pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8, w.icon_size, w.icon_size, w.icon_size * 4));
    gtk_window_set_icon(window, icon.get());
  }
  paint_background(self->window, w.background); // not GTK's light grey while the view starts
  // The X server fills a newly mapped window with its background before GTK
  // draws anything: that background is the page's colour too, not black.
  g_signal_connect(self->window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer d) {
                     const GdkRGBA colour = rgba(*static_cast<const config::Rgb*>(d));
                     G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                     gdk_window_set_background_rgba(gtk_widget_get_window(widget), &colour);
                     G_GNUC_END_IGNORE_DEPRECATIONS
                   }),
                   &self->background);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->view));
  g_signal_connect(self->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<Impl*>(d)->page.close();
                     if (gtk_main_level() > 0) {
                       gtk_main_quit();
                     }
                   }),
                   self);
  if (options.automation) {
    // A WebDriver session ends by closing its browsing context. The page's own
    // window.close() is not honoured otherwise.
    g_signal_connect(self->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer d) {
                       gtk_widget_destroy(static_cast<Impl*>(d)->window);
                     }),
                     self);
  }
  gtk_widget_show_all(self->window);
  if (w.takes_focus) {
    gtk_window_present(window);
  }
  return std::unique_ptr<MainWindow>(new MainWindow(std::move(impl)));
}

void MainWindow::run_script(const std::string& script) {
  if (!impl_->page.takes_scripts()) {
    return;
  }
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

facilities::WindowState MainWindow::window_state() const {
  return read_window_state(GTK_WINDOW(impl_->window));
}

std::optional<facilities::MonitorInfo> MainWindow::current_monitor() const {
  return window_monitor(GTK_WINDOW(impl_->window));
}

std::optional<facilities::MonitorInfo> MainWindow::primary_monitor() const {
  return shell::primary_monitor(GTK_WINDOW(impl_->window));
}

std::vector<facilities::MonitorInfo> MainWindow::available_monitors() const {
  return all_monitors(GTK_WINDOW(impl_->window));
}

std::string MainWindow::shell_version() const {
  return webkit_version();
}

// GLib's default context serves the one window; once the window closes the
// loop stops turning, so a late task never runs.
TaskPoster MainWindow::main_thread_poster() const {
  return post_to_main;
}

Result<void> MainWindow::run() {
  if (!impl_->page.closed() && !impl_->page.failure()) {
    gtk_main();
  }
  if (const auto& failure = impl_->page.failure()) {
    return Error{*failure};
  }
  return {};
}

} // namespace tovanel::shell
