// Test-only WebView2 stand-in (never shipped): the web view's events and
// calls, translated to and from the driver's messages.
#include "standin/loader/web_view.hpp"

#include <cstdio>
#include <iterator>
#include <string_view>

#include "host/common/windows/wide_text.hpp"
#include "standin/loader/base64.hpp"
#include "standin/loader/event_args.hpp"
#include "standin/loader/profile.hpp"

namespace tovanel::standin {
namespace {

// This bounds how long add_filter blocks its caller while the driver answers addFilter; past it
// the call reports ERROR_TIMEOUT. Navigate and ExecuteScript return without waiting, so it does
// not concern them.
constexpr std::chrono::seconds kFilterAnswerWait{10};

// True just for the exact value 1. GetEnvironmentVariableW returns the length without the
// terminator when the value fits and the needed size when it does not: "1" gives n = 1 and passes,
// an unset or empty variable gives 0, and a value of eight or more characters gives more than 8
// and is turned away before the buffer is compared.
bool variable_set(const wchar_t* name) {
  wchar_t value[8] = {};
  const DWORD n = ::GetEnvironmentVariableW(name, value, 8);
  return n > 0 && n < 8 && std::wstring_view(value) == L"1";
}

// ICoreWebView2 is level 1, ICoreWebView2_N level N.
const IID* const kWebViewLevels[] = {
    &IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,
    &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,
    &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
    &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16,
    &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20,
    &IID_ICoreWebView2_21, &IID_ICoreWebView2_22};
constexpr int kProfileLevel = 13; // ICoreWebView2_13::get_Profile

// A missing field and one that is not a string both give the empty string, so the caller cannot
// tell them from a real empty value. Where that difference matters, as in on_message, the field is
// looked up directly.
std::string text_of(const Json& event, const char* name) {
  const auto found = event.find(name);
  return found != event.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Takes just a JSON true: a missing field, the number 1 and the string "true" all give false.
bool flag_of(const Json& event, const char* name) {
  const auto found = event.find(name);
  return found != event.end() && found->is_boolean() && found->get<bool>();
}

// A number parsed as floating point, such as 2.0, gives the fallback just as a missing field does.
std::int64_t number_of(const Json& event, const char* name, std::int64_t otherwise = 0) {
  const auto found = event.find(name);
  return found != event.end() && found->is_number_integer() ? found->get<std::int64_t>()
                                                            : otherwise;
}

/// The event's own key, as the driver gave it, for the decision's answer.
Json key_of(const Json& event, const char* name) {
  // Copied with whatever JSON type it has, so the answer carries the same key back; a missing
  // field becomes null.
  const auto found = event.find(name);
  return found != event.end() ? *found : Json();
}

} // namespace

// The profile variable is tested first, so with both variables set the answer is 4, not 21.
int offered_webview_level() {
  if (variable_set(L"TOVANEL_STANDIN_WITHOUT_PROFILE")) {
    return 4;
  }
  if (variable_set(L"TOVANEL_STANDIN_WITHOUT_SOURCE_KINDS")) {
    return 21;
  }
  return 22;
}

HRESULT Settings::record(BOOL& slot, BOOL value, const char* field) {
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  // BOOL is an integer type, so any nonzero value is brought to TRUE: a put with 5 stores TRUE and
  // sends true.
  slot = value ? TRUE : FALSE;
  // A null field marks a setting that is kept here and not sent. For the others no answer is read,
  // so S_OK does not tell whether the driver applied the value.
  if (field != nullptr) {
    link_->send(Json{{"op", "settings"}, {field, slot != FALSE}});
  }
  return S_OK;
}

// Members are built in the order the class declares them, so link_ must stay declared before
// settings_, whose initializer uses it. It has to be link_ there, since the parameter has been
// moved from by then.
WebView::WebView(std::shared_ptr<DriverLink> link, ComRef<ICoreWebView2Environment> environment)
    : link_(std::move(link)), environment_(std::move(environment)),
      settings_(ComRef<Settings>::adopt(new Settings(link_))) {
  if (offered_ >= kProfileLevel) {
    profile_ = ComRef<ICoreWebView2Profile>::adopt(new Profile(link_));
  }
  // The sink captures a bare pointer: a counted reference would keep the web view alive for as
  // long as the link holds the sink. The destructor must therefore take the sink away.
  link_->set_event_sink([this](const Json& event) { on_event(event); });
}

HRESULT WebView::QueryInterface(REFIID riid, void** out) {
  if (out != nullptr) {
    // Refuses the levels above offered_, which the base class's interface list would otherwise
    // grant. With offered_ at 4 the loop checks levels 5 to 22, at indexes 4 to 21 of the table;
    // with 22 it does not run at all.
    for (int level = offered_ + 1; level <= static_cast<int>(std::size(kWebViewLevels)); ++level) {
      if (IsEqualIID(riid, *kWebViewLevels[level - 1])) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
    }
  }
  return ComObject::QueryInterface(riid, out);
}

// Below level 13 profile_ is empty, but QueryInterface then refuses ICoreWebView2_13, the
// interface that introduces this method.
HRESULT WebView::get_Profile(ICoreWebView2Profile** out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give_ref(out, profile_);
}

WebView::~WebView() {
  // The link is shared and may outlive this object, so its sink must go before the members that
  // on_event uses are destroyed.
  link_->set_event_sink(nullptr);
}

void WebView::close() {
  // Set before the lists are cleared, so that a call made back into the web view while a handler
  // is let go already finds it closed. The sink stays installed; on_event turns later events away
  // by this flag.
  closed_ = true;
  navigation_starting_.clear();
  frame_navigation_starting_.clear();
  navigation_completed_.clear();
  frame_navigation_completed_.clear();
  permission_requested_.clear();
  process_failed_.clear();
  web_message_received_.clear();
  new_window_requested_.clear();
  resource_requested_.clear();
  download_starting_.clear();
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = settings_.hand_out();
  return S_OK;
}

HRESULT WebView::usable() const {
  // The thread comes first, so closed_, a plain bool with no lock, is not read here from a foreign
  // thread.
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  return closed_ ? kClosed : S_OK;
}

HRESULT WebView::get_Source(LPWSTR* out) {
  // Just the thread is checked, so the last source can still be read after close.
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  return hand_out_text(source_, out);
}

HRESULT WebView::get_Environment(ICoreWebView2Environment** out) {
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = environment_.hand_out();
  return S_OK;
}

HRESULT WebView::Navigate(LPCWSTR uri) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  if (uri == nullptr || *uri == L'\0') {
    return E_INVALIDARG;
  }
  // S_OK means the request was handed to the link, not that the page loaded; an error in the
  // driver's answer goes to stderr and does not reach the caller.
  link_->request(Json{{"op", "navigate"}, {"uri", utf8_of(uri)}}, [](const Json& answer) {
    if (const auto error = answer_error(answer); !error.empty()) {
      std::fprintf(stderr, "webview2 stand-in: navigation failed: %s\n", error.c_str());
    }
  });
  return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* h) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  if (script == nullptr) {
    return E_INVALIDARG;
  }
  // The lambda shares ownership of the handler, so it lives until the answer arrives even if the
  // caller has released it. A null handler is allowed: the script is still sent and its answer
  // dropped.
  auto handler = ComRef<ICoreWebView2ExecuteScriptCompletedHandler>::share(h);
  link_->request(Json{{"op", "execute"}, {"script", utf8_of(script)}}, [handler](const Json& a) {
    if (!handler) {
      return;
    }
    if (const auto error = answer_error(a); !error.empty()) {
      std::fprintf(stderr, "webview2 stand-in: script failed: %s\n", error.c_str());
      handler->Invoke(E_FAIL, nullptr);
      return;
    }
    // The result is expected as a string. One that is missing, empty or not convertible to wide
    // text is reported as null, so the handler gets valid JSON text with S_OK and not an empty
    // string.
    const std::wstring result = to_wide(text_of(a, "result")).value_or(L"null");
    handler->Invoke(S_OK, result.empty() ? L"null" : result.c_str());
  });
  return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(const LPCWSTR uri,
                                               const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  return add_filter(uri, context, std::nullopt);
}

HRESULT WebView::AddWebResourceRequestedFilterWithRequestSourceKinds(
    const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    const COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  return add_filter(uri, context, static_cast<std::uint32_t>(kinds));
}

HRESULT WebView::RemoveWebResourceRequestedFilter(const LPCWSTR uri,
                                                  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  return remove_filter(uri, context, std::nullopt);
}

HRESULT WebView::RemoveWebResourceRequestedFilterWithRequestSourceKinds(
    const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    const COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  return remove_filter(uri, context, static_cast<std::uint32_t>(kinds));
}

HRESULT WebView::add_filter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                            const std::optional<std::uint32_t> kinds) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  // A filter of no source kind would never be raised: refused.
  if (uri == nullptr || context < COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL ||
      context > COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER || kinds == 0U) {
    return E_INVALIDARG;
  }
  ResourceFilter filter{utf8_of(uri), static_cast<int>(context), kinds};
  Json op{{"op", "addFilter"}, {"uri", filter.uri}, {"context", filter.context}};
  if (kinds) {
    op["sourceKinds"] = *kinds;
  }
  // Waits for the driver, unlike remove_filter, so that on S_OK the filter is known to be accepted
  // before the caller goes on, for instance to Navigate.
  const auto answer = link_->call(std::move(op), kFilterAnswerWait);
  if (!answer) {
    std::fprintf(stderr, "webview2 stand-in: the driver did not answer addFilter\n");
    return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  }
  if (const auto error = answer_error(*answer); !error.empty()) {
    std::fprintf(stderr, "webview2 stand-in: addFilter failed: %s\n", error.c_str());
    return E_FAIL;
  }
  // Stored after the driver's consent, so a refused or unanswered filter is not listed. Adding the
  // same filter twice stores it twice.
  filters_.push_back(std::move(filter));
  return S_OK;
}

HRESULT WebView::remove_filter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                               const std::optional<std::uint32_t> kinds) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  if (uri == nullptr) {
    return E_INVALIDARG;
  }
  // The source kinds are part of the value compared, nullopt for the call without them, so removal
  // is asked for in the same form as the filter was added.
  const ResourceFilter wanted{utf8_of(uri), static_cast<int>(context), kinds};
  for (auto it = filters_.begin(); it != filters_.end(); ++it) {
    if (*it == wanted) {
      // Removes one entry, so a filter added twice needs two removals. The iterator is invalid
      // from here on, which is why the message is built from wanted and the loop is left by
      // return.
      filters_.erase(it);
      Json op{{"op", "removeFilter"}, {"uri", wanted.uri}, {"context", wanted.context}};
      if (kinds) {
        op["sourceKinds"] = *kinds;
      }
      link_->request(std::move(op), [](const Json&) {});
      return S_OK;
    }
  }
  return E_INVALIDARG; // no such filter
}

void WebView::on_event(const Json& event) {
  if (closed_) {
    return;
  }
  // A handler may let go of the program's last reference to this web view.
  const auto keep = ComRef<WebView>::share(this);
  const std::string name = text_of(event, "event");
  if (name == "request") {
    on_request(event);
  } else if (name == "navigationStarting") {
    on_navigation_starting(event);
  } else if (name == "navigationCompleted") {
    on_navigation_completed(event);
  } else if (name == "message") {
    on_message(event);
  } else if (name == "newWindow") {
    on_new_window(event);
  } else if (name == "download") {
    on_download(event);
  } else if (name == "permission") {
    on_permission(event);
  } else if (name == "processFailed") {
    raise_process_failed(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(number_of(event, "kind")));
  } else if (name == "browserExited" || name == "linkClosed") {
    // The browser's exit and the loss of the link may both be reported; the flag makes the
    // handlers hear of it once, whichever comes first.
    if (!browser_gone_) {
      browser_gone_ = true;
      raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    }
  } else {
    std::fprintf(stderr, "webview2 stand-in: unknown event from the driver: %s\n", name.c_str());
  }
}

void WebView::on_request(const Json& event) {
  const Json id = key_of(event, "request");
  const std::string uri = text_of(event, "uri");
  // A missing context counts as OTHER and a missing source kind as DOCUMENT, so such an event can
  // still be matched against the filters.
  const int context =
      static_cast<int>(number_of(event, "context", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER));
  const RequestSource source{
      static_cast<std::uint32_t>(
          number_of(event, "sourceKind", COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT)),
      flag_of(event, "isolated")};
  // With no handler or no matching filter nobody will decide, so the request is let go on at once
  // and not left waiting for an answer.
  if (resource_requested_.empty() || !any_filter_matches(filters_, uri, context, source)) {
    link_->send(Json{{"op", "continue"}, {"request", id}});
    return;
  }
  const std::string body = base64_decode(text_of(event, "body")).value_or("");
  auto request = ComRef<WebResourceRequest>::adopt(
      new WebResourceRequest(uri, text_of(event, "method"), body));
  auto args = ComRef<WebResourceRequestedArgs>::adopt(
      new WebResourceRequestedArgs(link_, std::move(request), context));
  // The lambda reads args when it runs, not when it is set, so it sees the response the handlers
  // chose. It captures the link and not the web view, and so can still answer once the web view is
  // gone.
  args->decision()->set([link = link_, id, args] {
    const auto& response = args->response();
    if (!response) {
      link->send(Json{{"op", "continue"}, {"request", id}});
      return;
    }
    // A stream that cannot be read still yields an answer, with the chosen status and headers but
    // an empty body, so the request does not hang.
    auto content = read_stream(response->content());
    if (!content) {
      std::fprintf(stderr, "webview2 stand-in: the response's stream cannot be read\n");
    }
    link->send(Json{{"op", "respond"},
                    {"request", id},
                    {"status", response->status()},
                    {"reason", response->reason()},
                    {"headers", response->headers()},
                    {"body", base64_encode(content.value_or(""))}});
  });
  resource_requested_.raise(static_cast<ICoreWebView2*>(this), args.get());
  // Must follow raise: released earlier, the answer could go out before the handlers had decided.
  args->decision()->release();
}

void WebView::on_navigation_starting(const Json& event) {
  const bool frame = flag_of(event, "frame");
  const std::string uri = text_of(event, "uri");
  auto args = ComRef<NavigationStartingArgs>::adopt(
      new NavigationStartingArgs(uri, flag_of(event, "userInitiated"), flag_of(event, "redirect"),
                                 static_cast<UINT64>(number_of(event, "navigation"))));
  (frame ? frame_navigation_starting_ : navigation_starting_)
      .raise(static_cast<ICoreWebView2*>(this), args.get());
  // A frame's navigation or a cancelled one leaves the source alone. For the rest get_Source gives
  // the new uri from here on, before navigationCompleted arrives.
  if (!frame && !args->cancelled()) {
    source_ = uri;
  }
  // Sent straight after raise, with no decision object in between, so a handler must cancel before
  // it returns.
  link_->send(Json{{"op", "navigationDecision"},
                   {"navigation", key_of(event, "navigation")},
                   {"cancel", args->cancelled()}});
}

void WebView::on_navigation_completed(const Json& event) {
  auto args = ComRef<NavigationCompletedArgs>::adopt(new NavigationCompletedArgs(
      flag_of(event, "success"), static_cast<UINT64>(number_of(event, "navigation"))));
  (flag_of(event, "frame") ? frame_navigation_completed_ : navigation_completed_)
      .raise(static_cast<ICoreWebView2*>(this), args.get());
}

void WebView::on_message(const Json& event) {
  // This event carries the top-level document's messages; a frame's go to
  // that frame's own object, which the console does not use.
  if (!settings_->web_messages_enabled() || flag_of(event, "frame")) {
    return;
  }
  // Left empty unless the page posted a string, so the args can tell a posted "" from a message
  // that was, say, an object.
  std::optional<std::string> text;
  if (const auto found = event.find("text"); found != event.end() && found->is_string()) {
    text = found->get<std::string>();
  }
  auto args = ComRef<WebMessageReceivedArgs>::adopt(
      new WebMessageReceivedArgs(text_of(event, "source"), text_of(event, "json"), text));
  web_message_received_.raise(static_cast<ICoreWebView2*>(this), args.get());
}

void WebView::on_new_window(const Json& event) {
  auto args = ComRef<NewWindowRequestedArgs>::adopt(
      new NewWindowRequestedArgs(link_, text_of(event, "uri"), flag_of(event, "userInitiated")));
  // Tells the driver whether a handler took the window over; cancel is sent as false in each case.
  args->decision()->set([link = link_, id = key_of(event, "window"), args] {
    link->send(Json{{"op", "newWindowDecision"},
                    {"window", id},
                    {"handled", args->handled()},
                    {"cancel", false}});
  });
  new_window_requested_.raise(static_cast<ICoreWebView2*>(this), args.get());
  args->decision()->release();
}

void WebView::on_download(const Json& event) {
  auto args =
      ComRef<DownloadStartingArgs>::adopt(new DownloadStartingArgs(link_, text_of(event, "uri")));
  args->decision()->set([link = link_, id = key_of(event, "download"), args] {
    link->send(Json{{"op", "downloadDecision"}, {"download", id}, {"cancel", args->cancelled()}});
  });
  download_starting_.raise(static_cast<ICoreWebView2*>(this), args.get());
  args->decision()->release();
}

void WebView::on_permission(const Json& event) {
  auto args = ComRef<PermissionRequestedArgs>::adopt(new PermissionRequestedArgs(
      link_, text_of(event, "uri"), static_cast<int>(number_of(event, "kind")),
      flag_of(event, "userInitiated")));
  args->decision()->set([link = link_, id = key_of(event, "permission"), args] {
    link->send(Json{{"op", "permissionDecision"},
                    {"permission", id},
                    {"state", static_cast<int>(args->state())},
                    {"savesInProfile", args->saves_in_profile()}});
  });
  permission_requested_.raise(static_cast<ICoreWebView2*>(this), args.get());
  args->decision()->release();
}

void WebView::raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  auto args = ComRef<ProcessFailedArgs>::adopt(new ProcessFailedArgs(kind));
  process_failed_.raise(static_cast<ICoreWebView2*>(this), args.get());
}

} // namespace tovanel::standin
