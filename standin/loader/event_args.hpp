#pragma once
// Test-only WebView2 stand-in (never shipped): the arguments of the web
// view's events, and the web resource request and response. Each holds what
// the driver's event carried and records what the program's handlers set;
// methods the console never calls return E_NOTIMPL.
#include <shlwapi.h>

#include <optional>
#include <string>

#include "WebView2.h"
#include "standin/loader/com_object.hpp"
#include "standin/loader/decision.hpp"

namespace tovanel::standin {

/// The bytes as a new memory stream, positioned at the start.
ComRef<IStream> stream_of(const std::string& bytes);
/// What remains to read of `stream` (nothing for a null stream).
std::optional<std::string> read_stream(IStream* stream);

class WebResourceRequest final
    : public ComObject<ICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
public:
  WebResourceRequest(std::string uri, std::string method, std::string body)
      : uri_(std::move(uri)), method_(std::move(method)), body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return hand_out_text(uri_, out); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override { return hand_out_text(method_, out); }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override {
    return give_ref(out, body_.empty() ? ComRef<IStream>() : stream_of(body_));
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }

private:
  std::string uri_, method_, body_;
};

class WebResourceResponse final
    : public ComObject<ICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
public:
  WebResourceResponse(IStream* content, int status, std::string reason, std::string headers)
      : content_(ComRef<IStream>::share(content)), status_(status), reason_(std::move(reason)),
        headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override { return give_ref(out, content_); }
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override {
    content_ = ComRef<IStream>::share(content);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* out) override { return give(out, status_); }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override {
    status_ = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* out) override {
    return hand_out_text(reason_, out);
  }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override {
    reason_ = utf8_of(reason);
    return S_OK;
  }

  IStream* content() const { return content_.get(); }
  int status() const { return status_; }
  const std::string& reason() const { return reason_; }
  const std::string& headers() const { return headers_; }

private:
  ComRef<IStream> content_;
  int status_;
  std::string reason_, headers_;
};

class WebResourceRequestedArgs final
    : public ComObject<ICoreWebView2WebResourceRequestedEventArgs,
                       IID_ICoreWebView2WebResourceRequestedEventArgs>,
      public Deferrable {
public:
  WebResourceRequestedArgs(std::shared_ptr<DriverLink> link, ComRef<WebResourceRequest> request,
                           int context)
      : Deferrable(std::move(link)), request_(std::move(request)), context_(context) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = request_.hand_out();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = response_.hand_out();
    return S_OK;
  }
  /// Only a response made by this stand-in's environment can be sent.
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    if (response == nullptr) {
      response_ = {};
      return S_OK;
    }
    auto* own = dynamic_cast<WebResourceResponse*>(response);
    if (own == nullptr) {
      return E_INVALIDARG;
    }
    response_ = ComRef<WebResourceResponse>::share(own);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    return make_deferral(out);
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) override {
    return give(out, static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(context_));
  }

  const ComRef<WebResourceResponse>& response() const { return response_; }

private:
  ComRef<WebResourceRequest> request_;
  ComRef<WebResourceResponse> response_;
  int context_;
};

class WebMessageReceivedArgs final
    : public ComObject<ICoreWebView2WebMessageReceivedEventArgs,
                       IID_ICoreWebView2WebMessageReceivedEventArgs> {
public:
  WebMessageReceivedArgs(std::string source, std::string json, std::optional<std::string> text)
      : source_(std::move(source)), json_(std::move(json)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return hand_out_text(source_, out); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
    return hand_out_text(json_, out);
  }
  /// E_INVALIDARG, and a null text, when the message is not a string.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (!text_) {
      *out = nullptr;
      return E_INVALIDARG;
    }
    return hand_out_text(*text_, out);
  }

private:
  std::string source_, json_;
  std::optional<std::string> text_;
};

class NavigationStartingArgs final
    : public ComObject<ICoreWebView2NavigationStartingEventArgs,
                       IID_ICoreWebView2NavigationStartingEventArgs> {
public:
  NavigationStartingArgs(std::string uri, bool user, bool redirect, UINT64 id)
      : uri_(std::move(uri)), user_(user), redirect_(redirect), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return hand_out_text(uri_, out); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give(out, user_); }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* out) override { return give(out, redirect_); }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return give(out, cancel_); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override { return give(out, id_); }

  bool cancelled() const { return cancel_ != FALSE; }

private:
  std::string uri_;
  BOOL user_, redirect_, cancel_ = FALSE;
  UINT64 id_;
};

class NavigationCompletedArgs final
    : public ComObject<ICoreWebView2NavigationCompletedEventArgs,
                       IID_ICoreWebView2NavigationCompletedEventArgs> {
public:
  NavigationCompletedArgs(bool success, UINT64 id) : success_(success), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override { return give(out, success_); }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* out) override {
    return give(out, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override { return give(out, id_); }

private:
  BOOL success_;
  UINT64 id_;
};

class NewWindowRequestedArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs,
                                                      IID_ICoreWebView2NewWindowRequestedEventArgs>,
                                     public Deferrable {
public:
  NewWindowRequestedArgs(std::shared_ptr<DriverLink> link, std::string uri, bool user)
      : Deferrable(std::move(link)), uri_(std::move(uri)), user_(user) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return hand_out_text(uri_, out); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** out) override {
    return give<ICoreWebView2*>(out, nullptr);
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give(out, handled_); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give(out, user_); }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    return make_deferral(out);
  }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override {
    return E_NOTIMPL;
  }

  bool handled() const { return handled_ != FALSE; }

private:
  std::string uri_;
  BOOL user_, handled_ = FALSE;
};

class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs,
                                                 IID_ICoreWebView2ProcessFailedEventArgs> {
public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
    return give(out, kind_);
  }

private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// As WebView2 documents: an answer is kept in the profile unless the
// program sets SavesInProfile to false.
class PermissionRequestedArgs final
    : public ComObject<ICoreWebView2PermissionRequestedEventArgs3,
                       IID_ICoreWebView2PermissionRequestedEventArgs,
                       IID_ICoreWebView2PermissionRequestedEventArgs2,
                       IID_ICoreWebView2PermissionRequestedEventArgs3>,
      public Deferrable {
public:
  PermissionRequestedArgs(std::shared_ptr<DriverLink> link, std::string uri, int kind, bool user)
      : Deferrable(std::move(link)), uri_(std::move(uri)), kind_(kind), user_(user) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return hand_out_text(uri_, out); }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* out) override {
    return give(out, static_cast<COREWEBVIEW2_PERMISSION_KIND>(kind_));
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give(out, user_); }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* out) override {
    return give(out, state_);
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
    state_ = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    return make_deferral(out);
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give(out, handled_); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* out) override {
    return give(out, saves_in_profile_);
  }
  HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL saves) override {
    saves_in_profile_ = saves;
    return S_OK;
  }

  COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }
  bool saves_in_profile() const { return saves_in_profile_ != FALSE; }

private:
  std::string uri_;
  int kind_;
  BOOL user_, handled_ = FALSE, saves_in_profile_ = TRUE;
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

/// The download a DownloadStarting event offers: its address only, as the
/// console asks no more of it before cancelling it.
class DownloadOperation final
    : public ComObject<ICoreWebView2DownloadOperation, IID_ICoreWebView2DownloadOperation> {
public:
  explicit DownloadOperation(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler*,
                                                     EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(
      ICoreWebView2EstimatedEndTimeChangedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler*,
                                             EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return hand_out_text(uri_, out); }
  HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Cancel() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanResume(BOOL*) override { return E_NOTIMPL; }

private:
  std::string uri_;
};

class DownloadStartingArgs final : public ComObject<ICoreWebView2DownloadStartingEventArgs,
                                                    IID_ICoreWebView2DownloadStartingEventArgs>,
                                   public Deferrable {
public:
  DownloadStartingArgs(std::shared_ptr<DriverLink> link, std::string uri)
      : Deferrable(std::move(link)),
        operation_(ComRef<DownloadOperation>::adopt(new DownloadOperation(std::move(uri)))) {}
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** out) override {
    return give_ref(out, ComRef<ICoreWebView2DownloadOperation>::share(operation_.get()));
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return give(out, cancel_); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give(out, handled_); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    return make_deferral(out);
  }

  bool cancelled() const { return cancel_ != FALSE; }

private:
  ComRef<DownloadOperation> operation_;
  BOOL cancel_ = FALSE, handled_ = FALSE;
};

} // namespace tovanel::standin
