/*
 * Brings the web view up through a chain of callbacks: start leads to environment_created, then
 * controller_created, then load_page, and a step that fails goes through check or fail, which ends
 * the run. Each event afterwards has its COM arguments read into UTF-8 and is put to the page
 * core, or to the policy functions, whose answer is turned back into a cancel, a response, a
 * reload or an end of the run. parent_ doubles as the closed flag: close() clears it, and the
 * start-up callbacks test it because they can still arrive later.
 */
#include "host/shell/windows/webview_view.hpp"

#include <shlwapi.h>

#include <iostream>
#include <utility>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/shell/windows/permission_policy.hpp"
#include "host/shell/windows/process_failure.hpp"
#include "host/shell/windows/request_filter.hpp"
#include "host/shell/windows/webview_handlers.hpp"
#include "host/shell/windows/webview_policy.hpp"
#include "host/shell/windows/webview_settings.hpp"

namespace tovanel::shell::win32 {
namespace {

// A text the web view allocated, as UTF-8; freed here.
std::string take_text(LPWSTR text) {
  // A null pointer gives an empty string, so callers may pass one that a failed getter never
  // filled.
  const TaskMemory<wchar_t> owned(text);
  return owned ? to_utf8(owned.get()) : std::string();
}

HRESULT answer_permission(std::string_view origin,
                          ICoreWebView2PermissionRequestedEventArgs* args) {
  // Preset so that a failed getter leaves the unknown kind, not an undefined value, for
  // permission_answer.
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  args->get_PermissionKind(&kind);
  LPWSTR uri = nullptr;
  const std::string requester = SUCCEEDED(args->get_Uri(&uri)) ? take_text(uri) : std::string();
  // The answer holds for this request only: one kept in the profile would
  // outlive the rule that gave it (a denial would stick after an update).
  ComRef<ICoreWebView2PermissionRequestedEventArgs3> args3;
  // A runtime without this interface still gets its answer below; only the wish not to save it is
  // left out.
  if (SUCCEEDED(args->QueryInterface(IID_ICoreWebView2PermissionRequestedEventArgs3,
                                     reinterpret_cast<void**>(args3.put())))) {
    args3->put_SavesInProfile(FALSE);
  }
  return args->put_State(permission_answer(origin, kind, requester));
}

// The web view's response object for `response`.
HRESULT make_response(ICoreWebView2Environment* environment, const WebResponse& response,
                      ICoreWebView2WebResourceResponse** out) {
  ComRef<IStream> body; // none for an empty body
  if (!response.body.empty()) {
    // The stream takes a copy of the bytes, so it does not depend on `response` living on.
    body.reset(::SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size())));
    if (!body) {
      return E_OUTOFMEMORY;
    }
  }
  // Text that does not convert becomes empty instead of failing the whole response.
  const auto reason = to_wide(response.reason).value_or(L"");
  const auto headers = to_wide(response.headers).value_or(L"");
  return environment->CreateWebResourceResponse(body.get(), response.status, reason.c_str(),
                                                headers.c_str(), out);
}

// Each subscription is checked: a missing handler would let the page past a rule.
template <class Handler, class Add> HRESULT subscribe(const ComRef<Handler>& handler, Add add) {
  // The token is dropped, so a handler cannot be removed on its own; it stays as long as the web
  // view does.
  EventRegistrationToken token;
  return add(handler.get(), &token);
}

} // namespace

WebViewView::WebViewView(HWND parent, PageCore& page, config::Rgb background,
                         std::string runtime_version, std::function<void()> end_run)
    : parent_(parent), page_(page), background_(background),
      runtime_version_(std::move(runtime_version)), end_run_(std::move(end_run)) {}

// close() leaves the environment alone, so it is released here, after the controller and the view
// made from it.
WebViewView::~WebViewView() {
  close();
  environment_.reset();
}

// The result covers only the request. Whether the environment was made is told later to
// environment_created, through a handler that holds `this`, so the object must still exist then,
// even if closed.
HRESULT WebViewView::start(const WebView2Loader& loader, const std::wstring& data_dir) {
  const auto handler = EnvironmentCreated::make(
      [this](HRESULT r, ICoreWebView2Environment* e) { return environment_created(r, e); });
  return loader.create_environment(nullptr, data_dir.c_str(), nullptr, handler.get());
}

// Safe to repeat: the destructor calls it again after an explicit close, and the second pass finds
// no controller. parent_ goes first, so a callback that arrives during or after the shutdown sees
// a closed view.
void WebViewView::close() {
  parent_ = nullptr;
  webview_.reset();
  if (controller_) {
    controller_->Close();
    controller_.reset();
  }
}

// The reason reaches the page core before the run is told to end, so it is already held when the
// loop stops.
void WebViewView::fail(std::string why) {
  page_.fail(std::move(why));
  end_run_();
}

// A start-up call's result: a failure ends the run with "{what}: {reason}".
bool WebViewView::check(HRESULT hr, std::string_view what) {
  // FAILED looks at the sign only, so a success code other than S_OK, such as S_FALSE, passes.
  if (FAILED(hr)) {
    fail(std::string(what) + ": " + hresult_text(hr));
    return false;
  }
  return true;
}

// The error is passed on as it is, since its text already names what failed.
bool WebViewView::check(const Result<void>& done) {
  if (!done) {
    fail(done.error());
    return false;
  }
  return true;
}

// GetClientRect starts at 0,0, which is also where the parent's client area starts for the
// controller, so the view fills it.
void WebViewView::fit() {
  RECT bounds{};
  if (controller_ && parent_ != nullptr && ::GetClientRect(parent_, &bounds)) {
    controller_->put_Bounds(bounds);
  }
}

// A size reported before the controller exists is dropped here; load_page fits the view once it
// does.
void WebViewView::resized(bool minimized) {
  if (controller_) {
    controller_->put_IsVisible(minimized ? FALSE : TRUE);
    fit();
  }
}

// The view moves with its parent anyway, but the runtime places some things, such as dialogs, by
// screen position and has to be told.
void WebViewView::parent_moved() {
  if (controller_) {
    controller_->NotifyParentWindowPositionChanged();
  }
}

void WebViewView::focus() {
  if (controller_) {
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
}

HRESULT WebViewView::environment_created(HRESULT result, ICoreWebView2Environment* created) {
  if (parent_ == nullptr) {
    return S_OK; // closed during start-up: the run ends as the user asked
  }
  // The failure is dealt with by fail, so the runtime still gets S_OK.
  if (FAILED(result) || created == nullptr) {
    fail("cannot create the WebView2 environment: " + hresult_text(result));
    return S_OK;
  }
  // The runtime lends the pointer for this callback only; keeping it needs a reference of our own.
  environment_ = ComRef<ICoreWebView2Environment>::share(created);
  LPWSTR version = nullptr;
  // When this fails, the version given to the constructor stays.
  if (SUCCEEDED(environment_->get_BrowserVersionString(&version)) && version != nullptr) {
    runtime_version_ = take_text(version);
  }
  const auto handler = ControllerCreated::make(
      [this](HRESULT r, ICoreWebView2Controller* c) { return controller_created(r, c); });
  // Only a refused request shows here; a failure to make the controller arrives in
  // controller_created.
  check(environment_->CreateCoreWebView2Controller(parent_, handler.get()),
        "cannot create the web view");
  return S_OK;
}

HRESULT WebViewView::controller_created(HRESULT result, ICoreWebView2Controller* created) {
  if (parent_ == nullptr) {
    // close() has already run and never saw this controller, so it is closed here.
    if (created != nullptr) {
      created->Close();
    }
    return S_OK;
  }
  if (FAILED(result) || created == nullptr) {
    fail("cannot create the web view: " + hresult_text(result));
    return S_OK;
  }
  controller_ = ComRef<ICoreWebView2Controller>::share(created);
  // Minimised meanwhile: hidden, like a web view of a window minimised
  // later, until WM_SIZE restores it.
  if (::IsIconic(parent_)) {
    controller_->put_IsVisible(FALSE);
  }
  if (!check(controller_->get_CoreWebView2(webview_.put()), "cannot reach the web view")) {
    return S_OK;
  }
  // Covers a call that reports success but hands back no object, before anything below uses it.
  if (!webview_) {
    fail("cannot reach the web view: it gave none");
    return S_OK;
  }
  // Nothing is loaded until every rule is in place.
  if (check(apply_browser_rules(webview_.get(), controller_.get(), page_.rules())) &&
      check(paint_background(controller_.get(), background_)) && subscribe_events() &&
      check(add_request_filter(*webview_.get(), to_wide(kWebViewRequestFilter).value().c_str()),
            "cannot filter the web view's requests")) {
    // Reached only when each step above succeeded; a failed one has already ended the run. The
    // page loads from the callback, which may come after close(), so load_page tests parent_
    // again.
    give_origin_permissions(webview_.get(), page_.origin(), [this] { load_page(); });
  }
  return S_OK;
}

// True means the navigation was accepted, not that the page has loaded. It raises
// NavigationStarting like any other, so page_.navigation decides on the start page too.
bool WebViewView::load_start_page() {
  return check(webview_->Navigate(to_wide(page_.start_url()).value_or(L"").c_str()),
               "cannot load the console's page");
}

void WebViewView::load_page() {
  if (parent_ == nullptr) {
    return; // closed while the permissions were being set
  }
  if (load_start_page()) {
    // Sizes and focus that came before the controller existed were dropped, so both are caught up
    // here.
    fit();
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
}

bool WebViewView::subscribe_events() {
  // Needed for DownloadStarting, the last subscription, but asked for first, so an older runtime
  // is turned down before anything is subscribed.
  ComRef<ICoreWebView2_4> webview4;
  if (!check(
          webview_->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(webview4.put())),
          "the WebView2 runtime is too old")) {
    return false;
  }
  ICoreWebView2* view = webview_.get();
  // Copied into two handlers below, one for the page itself and one for its frames, so both follow
  // the same rule. An address that cannot be read is judged as an empty one.
  auto keep_on_origin = [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
    LPWSTR uri = nullptr;
    const std::string target = SUCCEEDED(a->get_Uri(&uri)) ? take_text(uri) : std::string();
    if (!page_.navigation(target)) {
      a->put_Cancel(TRUE);
    }
    return S_OK;
  };
  // In order, stopping at the first the runtime refuses.
  const auto ok = [this](HRESULT hr) {
    return check(hr, "cannot subscribe to the web view's events");
  };
  // The chain stops at the first false, and controller_created then loads nothing, so a page never
  // runs with only some of these handlers.
  return ok(subscribe(MessageReceived::make(
                          [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) {
                            return message_received(a);
                          }),
                      [view](auto* h, auto* t) { return view->add_WebMessageReceived(h, t); })) &&
         ok(subscribe(NavigationStarting::make(keep_on_origin),
                      [view](auto* h, auto* t) { return view->add_NavigationStarting(h, t); })) &&
         ok(subscribe(
             NavigationStarting::make(keep_on_origin),
             [view](auto* h, auto* t) { return view->add_FrameNavigationStarting(h, t); })) &&
         ok(subscribe(NewWindowRequested::make(
                          [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* a) {
                            LPWSTR uri = nullptr;
                            a->get_Uri(&uri);
                            page_.new_window(take_text(uri));
                            a->put_Handled(TRUE); // handled, and no window given: none opens
                            return S_OK;
                          }),
                      [view](auto* h, auto* t) { return view->add_NewWindowRequested(h, t); })) &&
         ok(subscribe(ResourceRequested::make(
                          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* a) {
                            // Raised only for requests that match the filter, which
                            // controller_created adds after these subscriptions.
                            return answer_request(a);
                          }),
                      [view](auto* h, auto* t) { return view->add_WebResourceRequested(h, t); })) &&
         ok(subscribe(
             ProcessFailed::make([this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* a) {
               return process_failed(a);
             }),
             [view](auto* h, auto* t) { return view->add_ProcessFailed(h, t); })) &&
         ok(subscribe(PermissionRequested::make(
                          [this](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* a) {
                            return answer_permission(page_.origin(), a);
                          }),
                      [view](auto* h, auto* t) { return view->add_PermissionRequested(h, t); })) &&
         ok(subscribe(
             DownloadStarting::make(
                 [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* a) {
                   ComRef<ICoreWebView2DownloadOperation> download;
                   LPWSTR uri = nullptr;
                   // If either call fails, `uri` stays null and the page core is asked about an
                   // empty address.
                   if (SUCCEEDED(a->get_DownloadOperation(download.put())) && download) {
                     download->get_Uri(&uri);
                   }
                   if (page_.download(take_text(uri))) {
                     return S_OK;
                   }
                   // Cancel stops the download; Handled keeps the runtime's own download dialog
                   // from showing.
                   a->put_Handled(TRUE);
                   return a->put_Cancel(TRUE);
                 }),
             [&webview4](auto* h, auto* t) { return webview4->add_DownloadStarting(h, t); }));
}

HRESULT WebViewView::process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  // `kind` has no value when this fails, so the event is dropped before it is read.
  if (FAILED(args->get_ProcessFailedKind(&kind))) {
    return S_OK;
  }
  switch (webview_failure(kind)) {
  case WebViewFailure::browser_gone:
    // With the browser process gone there is nothing left to reload in, so the run ends without
    // asking the page core for a step.
    fail(std::string(kBrowserProcessEnded));
    break;
  case WebViewFailure::page_gone: {
    // Kept when the runtime lacks the newer interface or cannot tell the reason.
    COREWEBVIEW2_PROCESS_FAILED_REASON reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
    ComRef<ICoreWebView2ProcessFailedEventArgs2> args2;
    if (SUCCEEDED(args->QueryInterface(IID_ICoreWebView2ProcessFailedEventArgs2,
                                       reinterpret_cast<void**>(args2.put())))) {
      args2->get_Reason(&reason);
    }
    page_failed(page_.process_ended(page_process_end(reason)));
    break;
  }
  case WebViewFailure::page_unresponsive:
    page_failed(page_.unresponsive());
    break;
  case WebViewFailure::other:
    break;
  }
  return S_OK;
}

// The runtime leaves an error page, or a hung one, until the page is loaded
// again; the page's state is gone either way, so it starts over.
void WebViewView::page_failed(PageFailureAction::Step step) {
  if (step == PageFailureAction::end_run) {
    end_run_(); // the page core holds the line
  } else if (step == PageFailureAction::reload) {
    // If the reload is refused, load_start_page reports it and ends the run itself. A step that is
    // neither of these two leaves the view as it is.
    load_start_page();
  }
}

HRESULT WebViewView::message_received(ICoreWebView2WebMessageReceivedEventArgs* args) {
  // This event carries the main frame's messages only: Source is its document.
  LPWSTR source = nullptr;
  const std::string from = SUCCEEDED(args->get_Source(&source)) ? take_text(source) : "";
  LPWSTR text = nullptr;
  // Fails for a message that is not a string. Posting "" gives true with an empty text, posting an
  // object gives false with an empty text, so the flag is what tells them apart.
  const bool is_text = SUCCEEDED(args->TryGetWebMessageAsString(&text)) && text != nullptr;
  page_.message(from, is_text, take_text(text));
  return S_OK;
}

// Every filtered request gets a response: one left without would go on to
// whatever listens on 127.0.0.1:80.
HRESULT WebViewView::answer_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComRef<ICoreWebView2WebResourceRequest> request;
  std::string url;
  LPWSTR uri = nullptr;
  // If one of these fails, `url` stays empty and the request is still answered below.
  if (SUCCEEDED(args->get_Request(request.put())) && request && SUCCEEDED(request->get_Uri(&uri))) {
    url = take_text(uri);
  }
  ComRef<ICoreWebView2WebResourceResponse> answer;
  HRESULT hr =
      make_response(environment_.get(), webview_resource_response(page_, url), answer.put());
  if (FAILED(hr)) {
    // A second try with the plain not-found response, for when the real one could not be built.
    hr = make_response(environment_.get(), not_found_response(), answer.put());
  }
  if (SUCCEEDED(hr)) {
    hr = args->put_Response(answer.get());
  }
  // The request would otherwise go on unanswered, so this ends the run.
  if (FAILED(hr)) {
    fail("cannot answer a request of the web view: " + hresult_text(hr));
  }
  return S_OK;
}

void WebViewView::run_script(const std::string& script) {
  if (!page_.takes_scripts() || parent_ == nullptr || !webview_) {
    return; // closing, or nothing loaded yet
  }
  // Captures nothing, so the copy in the completion handler stays valid even after this call and
  // the view are gone.
  auto report = [](HRESULT hr) {
    std::cerr << "A script for the page did not run: " << hresult_text(hr) << std::endl;
  };
  const auto text = to_wide(script);
  if (!text) {
    report(E_INVALIDARG);
    return;
  }
  const auto done = ScriptExecuted::make([report](HRESULT hr, LPCWSTR) {
    if (FAILED(hr)) {
      report(hr);
    }
    return S_OK;
  });
  // A refusal of the call itself is reported below; a failure while running comes later, through
  // the handler.
  const HRESULT hr = webview_->ExecuteScript(text->c_str(), done.get());
  if (FAILED(hr)) {
    report(hr);
  }
}

} // namespace tovanel::shell::win32
