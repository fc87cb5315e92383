/*
 * Answers the WebView2 interfaces by trading JSON messages with a driver over a shared DriverLink.
 * WebView's constructor installs on_event as the link's sink; on_event picks a method by the
 * event's name, which builds an args object, raises the matching handler list and, where a
 * decision is due, sends it back under the event's own key. Calls such as Navigate travel the
 * other way, after usable has checked the thread and closed_. Settings keeps its switches itself
 * and forwards some of them, while WebView consults its web message switch before raising a
 * message.
 */
#pragma once
// Test-only WebView2 stand-in (never shipped): the web view, its settings and
// its controller, backed by one page of the driver's browser. Events come
// from the driver; what the handlers decide goes back to it. Methods the
// console does not use return E_NOTIMPL; after the controller's Close, the
// rest fail with HRESULT_FROM_WIN32(ERROR_INVALID_STATE), as WebView2's do.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WebView2.h"
#include "standin/loader/com_object.hpp"
#include "standin/loader/driver_link.hpp"
#include "standin/loader/handler_list.hpp"
#include "standin/loader/own_thread.hpp"
#include "standin/loader/resource_filter.hpp"

namespace tovanel::standin {

// The one code for calls after close, which usable returns. Callers can compare against it to tell
// a closed web view from a failed operation.
constexpr HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// Holds its own reference to the link and its own thread check, so it keeps working for a caller
// that holds it longer than the web view.
class Settings final : public ComObject<ICoreWebView2Settings6, IID_ICoreWebView2Settings,
                                        IID_ICoreWebView2Settings2, IID_ICoreWebView2Settings3,
                                        IID_ICoreWebView2Settings4, IID_ICoreWebView2Settings5,
                                        IID_ICoreWebView2Settings6> {
public:
  explicit Settings(std::shared_ptr<DriverLink> link) : link_(std::move(link)) {}
  // For WebView's own use and without a thread check: on_message asks it for each message, so
  // turning the switch off takes effect from the next one.
  bool web_messages_enabled() const { return web_message_ != FALSE; }

// Makes one getter and setter pair. The getter reads the local copy and does not ask the driver;
// the setter goes through record, with field as the name in the settings message or nullptr for a
// setting that is not sent. The slot is pasted in as a member name, so it must be one of the BOOL
// members below.
#define TOVANEL_STANDIN_SETTING(Name, slot, field)                                                 \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* out) override {                                       \
    if (const HRESULT hr = thread_.check(); FAILED(hr)) {                                          \
      return hr;                                                                                   \
    }                                                                                              \
    if (out == nullptr) {                                                                          \
      return E_POINTER;                                                                            \
    }                                                                                              \
    *out = slot;                                                                                   \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override { return record(slot, value, field); }
  // The first two are not sent to the driver; the web message switch is applied on this side, in
  // on_message. Scripts' dialogs, by contrast, carry a field name and are sent on each put, even
  // if the value is unchanged.
  TOVANEL_STANDIN_SETTING(IsScriptEnabled, script_, nullptr)
  TOVANEL_STANDIN_SETTING(IsWebMessageEnabled, web_message_, nullptr)
  TOVANEL_STANDIN_SETTING(AreDefaultScriptDialogsEnabled, script_dialogs_, "scriptDialogs")
  TOVANEL_STANDIN_SETTING(IsStatusBarEnabled, status_bar_, "statusBar")
  TOVANEL_STANDIN_SETTING(AreDevToolsEnabled, dev_tools_, "devTools")
  TOVANEL_STANDIN_SETTING(AreDefaultContextMenusEnabled, context_menus_, "contextMenus")
  TOVANEL_STANDIN_SETTING(AreHostObjectsAllowed, host_objects_, nullptr)
  TOVANEL_STANDIN_SETTING(IsZoomControlEnabled, zoom_control_, "zoomControl")
  TOVANEL_STANDIN_SETTING(IsBuiltInErrorPageEnabled, error_page_, nullptr)
  TOVANEL_STANDIN_SETTING(AreBrowserAcceleratorKeysEnabled, accelerator_keys_, "acceleratorKeys")
  TOVANEL_STANDIN_SETTING(IsPasswordAutosaveEnabled, password_autosave_, "passwordAutosave")
  TOVANEL_STANDIN_SETTING(IsGeneralAutofillEnabled, general_autofill_, "generalAutofill")
  TOVANEL_STANDIN_SETTING(IsPinchZoomEnabled, pinch_zoom_, "pinchZoom")
  TOVANEL_STANDIN_SETTING(IsSwipeNavigationEnabled, swipe_navigation_, "swipeNavigation")
#undef TOVANEL_STANDIN_SETTING
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override { return E_NOTIMPL; }

private:
  // Shared by the setters: checks the thread, stores the value and then sends it if field is
  // given. On the wrong thread neither the slot nor the driver sees the value.
  HRESULT record(BOOL& slot, BOOL value, const char* field);

  // Shared with the web view that made this object, so settings and calls travel over the same
  // link.
  std::shared_ptr<DriverLink> link_;
  // Checked by the getters and by record, as the slots below are plain values without a lock.
  OwnThread thread_;
  // WebView2's defaults: everything on but password saving.
  BOOL script_ = TRUE, web_message_ = TRUE, script_dialogs_ = TRUE, status_bar_ = TRUE,
       dev_tools_ = TRUE, context_menus_ = TRUE, host_objects_ = TRUE, zoom_control_ = TRUE,
       error_page_ = TRUE, accelerator_keys_ = TRUE, password_autosave_ = FALSE,
       general_autofill_ = TRUE, pinch_zoom_ = TRUE, swipe_navigation_ = TRUE;
};

/// The newest ICoreWebView2_N the web view offers, by its environment:
/// TOVANEL_STANDIN_WITHOUT_PROFILE=1, a runtime before the profile's
/// interfaces, 4; TOVANEL_STANDIN_WITHOUT_SOURCE_KINDS=1, one before the
/// filters with request source kinds, 21; otherwise 22.
int offered_webview_level();

// Derives from the newest interface, so a single object serves the whole chain from ICoreWebView2
// to ICoreWebView2_22. The base would grant each identity listed here; the QueryInterface override
// narrows that to the offered level. The list must name each level, as the interfaces are asked
// for one by one.
class WebView final
    : public ComObject<
          ICoreWebView2_22, IID_ICoreWebView2, IID_ICoreWebView2_2, IID_ICoreWebView2_3,
          IID_ICoreWebView2_4, IID_ICoreWebView2_5, IID_ICoreWebView2_6, IID_ICoreWebView2_7,
          IID_ICoreWebView2_8, IID_ICoreWebView2_9, IID_ICoreWebView2_10, IID_ICoreWebView2_11,
          IID_ICoreWebView2_12, IID_ICoreWebView2_13, IID_ICoreWebView2_14, IID_ICoreWebView2_15,
          IID_ICoreWebView2_16, IID_ICoreWebView2_17, IID_ICoreWebView2_18, IID_ICoreWebView2_19,
          IID_ICoreWebView2_20, IID_ICoreWebView2_21, IID_ICoreWebView2_22> {
public:
  // Takes over both references. Events can arrive as soon as the sink is installed, which is
  // therefore the constructor's last step.
  WebView(std::shared_ptr<DriverLink> link, ComRef<ICoreWebView2Environment> environment);
  // Has to be overridden here because the offered level is known at run time, while the base's
  // identity list is fixed when compiled.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  /// The controller closed: events stop, calls fail.
  void close();
  // Reads the flag without a thread check, so it belongs on the web view's thread, where close
  // sets it.
  bool closed() const { return closed_; }
  /// RPC_E_WRONG_THREAD off the web view's thread, then
  /// HRESULT_FROM_WIN32(ERROR_INVALID_STATE) once closed, else S_OK.
  HRESULT usable() const;

  // ICoreWebView2
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override;
  // Gives the uri of the last top-level navigation that was not cancelled, or about:blank before
  // the first one.
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override;
  // Refuses a null or empty uri with E_INVALIDARG. The outcome is to be followed through the
  // navigation events, not the return value.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
  // The token number is taken from one counter for all events: if this is the first registration
  // it gets 1, and a following add_ProcessFailed gets 2. A token thus names one handler across all
  // lists, and 0 is not handed out.
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventRegistrationToken* t) override {
    return navigation_starting_.add(h, t, ++tokens_);
  }
  // Must be given a token from the matching add, since the event's list is the one searched.
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken t) override {
    return navigation_starting_.remove(t);
  }
  // Fails at registration, so a caller learns at once that the event will not come and does not
  // wait for a handler that is never called. The token is left unwritten.
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
                                               EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler*,
                                              EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
                                               EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  // Raised for the top-level document alone; on_navigation_completed sends a frame's events to the
  // frame list instead.
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                    EventRegistrationToken* t) override {
    return navigation_completed_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken t) override {
    return navigation_completed_.remove(t);
  }
  // Same handler type as add_NavigationStarting but a separate list. A handler here can cancel a
  // frame's navigation, and the source stays as it was either way.
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* h, EventRegistrationToken* t) override {
    return frame_navigation_starting_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken t) override {
    return frame_navigation_starting_.remove(t);
  }
  // Same handler type as for the top-level document, so code that registers one handler for both
  // gets two tokens and must remove each from its own event.
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* h, EventRegistrationToken* t) override {
    return frame_navigation_completed_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken t) override {
    return frame_navigation_completed_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
                                                    EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  // The args carry the uri, the kind and whether the user started it; the state and the choice to
  // save it in the profile go back to the driver as the decision.
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* h,
                                                    EventRegistrationToken* t) override {
    return permission_requested_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken t) override {
    return permission_requested_.remove(t);
  }
  // Also tells of a lost link to the driver, which is reported as an exit of the browser process.
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* t) override {
    return process_failed_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken t) override {
    return process_failed_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override {
    return E_NOTIMPL;
  }
  // Returns before the script has run; the result or E_FAIL comes through the handler, which may
  // be null. A null script is refused, an empty one is sent.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler* h) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                           ICoreWebView2CapturePreviewCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Reload() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override { return E_NOTIMPL; }
  // Handlers are called just while web messages are enabled in the settings. Registration itself
  // does not depend on that switch.
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* t) override {
    return web_message_received_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken t) override {
    return web_message_received_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE
  GetDevToolsProtocolEventReceiver(LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* t) override {
    return new_window_requested_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken t) override {
    return new_window_requested_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                     EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE
  add_ContainsFullScreenElementChanged(ICoreWebView2ContainsFullScreenElementChangedEventHandler*,
                                       EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  remove_ContainsFullScreenElementChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override { return E_NOTIMPL; }
  // Not enough by itself: a filter must match as well before a request reaches the handler.
  // Without both, on_request tells the driver to continue.
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* t) override {
    return resource_requested_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken t) override {
    return resource_requested_.remove(t);
  }
  // Adds a filter without source kinds, passed on as nullopt and not as 0, which add_filter
  // refuses.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
      const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*,
                                                     EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  // ICoreWebView2_2
  HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
      ICoreWebView2WebResourceResponseReceivedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler*,
                                                 EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager**) override {
    return E_NOTIMPL;
  }
  // Hands out the environment given to the constructor; after close it still answers, as the
  // thread alone is checked.
  HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** out) override;
  // ICoreWebView2_3
  HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(
      LPCWSTR, LPCWSTR, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR) override {
    return E_NOTIMPL;
  }
  // ICoreWebView2_4
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler*,
                                             EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  // Handlers can cancel the download; the decision is sent to the driver under the event's
  // download key.
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* h,
                                                 EventRegistrationToken* t) override {
    return download_starting_.add(h, t, ++tokens_);
  }
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken t) override {
    return download_starting_.remove(t);
  }
  // ICoreWebView2_5 to _12: nothing the console uses
  TOVANEL_STANDIN_UNUSED_EVENT(ClientCertificateRequested,
                               ICoreWebView2ClientCertificateRequestedEventHandler)
  TOVANEL_STANDIN_UNUSED(OpenTaskManagerWindow())
  TOVANEL_STANDIN_UNUSED(PrintToPdf(LPCWSTR, ICoreWebView2PrintSettings*,
                                    ICoreWebView2PrintToPdfCompletedHandler*))
  TOVANEL_STANDIN_UNUSED_EVENT(IsMutedChanged, ICoreWebView2IsMutedChangedEventHandler)
  TOVANEL_STANDIN_UNUSED(get_IsMuted(BOOL*))
  TOVANEL_STANDIN_UNUSED(put_IsMuted(BOOL))
  TOVANEL_STANDIN_UNUSED_EVENT(IsDocumentPlayingAudioChanged,
                               ICoreWebView2IsDocumentPlayingAudioChangedEventHandler)
  TOVANEL_STANDIN_UNUSED(get_IsDocumentPlayingAudio(BOOL*))
  TOVANEL_STANDIN_UNUSED_EVENT(IsDefaultDownloadDialogOpenChanged,
                               ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler)
  TOVANEL_STANDIN_UNUSED(get_IsDefaultDownloadDialogOpen(BOOL*))
  TOVANEL_STANDIN_UNUSED(OpenDefaultDownloadDialog())
  TOVANEL_STANDIN_UNUSED(CloseDefaultDownloadDialog())
  TOVANEL_STANDIN_UNUSED(get_DefaultDownloadDialogCornerAlignment(
      COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT*))
  TOVANEL_STANDIN_UNUSED(put_DefaultDownloadDialogCornerAlignment(
      COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT))
  TOVANEL_STANDIN_UNUSED(get_DefaultDownloadDialogMargin(POINT*))
  TOVANEL_STANDIN_UNUSED(put_DefaultDownloadDialogMargin(POINT))
  TOVANEL_STANDIN_UNUSED_EVENT(BasicAuthenticationRequested,
                               ICoreWebView2BasicAuthenticationRequestedEventHandler)
  TOVANEL_STANDIN_UNUSED(CallDevToolsProtocolMethodForSession(
      LPCWSTR, LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*))
  TOVANEL_STANDIN_UNUSED_EVENT(ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler)
  TOVANEL_STANDIN_UNUSED_EVENT(StatusBarTextChanged, ICoreWebView2StatusBarTextChangedEventHandler)
  TOVANEL_STANDIN_UNUSED(get_StatusBarText(LPWSTR*))
  // ICoreWebView2_13
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** out) override;
  // ICoreWebView2_14 to _21: nothing the console uses
  TOVANEL_STANDIN_UNUSED_EVENT(ServerCertificateErrorDetected,
                               ICoreWebView2ServerCertificateErrorDetectedEventHandler)
  TOVANEL_STANDIN_UNUSED(ClearServerCertificateErrorActions(
      ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler*))
  TOVANEL_STANDIN_UNUSED_EVENT(FaviconChanged, ICoreWebView2FaviconChangedEventHandler)
  TOVANEL_STANDIN_UNUSED(get_FaviconUri(LPWSTR*))
  TOVANEL_STANDIN_UNUSED(GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT,
                                    ICoreWebView2GetFaviconCompletedHandler*))
  TOVANEL_STANDIN_UNUSED(Print(ICoreWebView2PrintSettings*, ICoreWebView2PrintCompletedHandler*))
  TOVANEL_STANDIN_UNUSED(ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND))
  TOVANEL_STANDIN_UNUSED(PrintToPdfStream(ICoreWebView2PrintSettings*,
                                          ICoreWebView2PrintToPdfStreamCompletedHandler*))
  TOVANEL_STANDIN_UNUSED(PostSharedBufferToScript(ICoreWebView2SharedBuffer*,
                                                  COREWEBVIEW2_SHARED_BUFFER_ACCESS, LPCWSTR))
  TOVANEL_STANDIN_UNUSED_EVENT(LaunchingExternalUriScheme,
                               ICoreWebView2LaunchingExternalUriSchemeEventHandler)
  TOVANEL_STANDIN_UNUSED(get_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL*))
  TOVANEL_STANDIN_UNUSED(put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL))
  TOVANEL_STANDIN_UNUSED(get_FrameId(UINT32*))
  TOVANEL_STANDIN_UNUSED(
      ExecuteScriptWithResult(LPCWSTR, ICoreWebView2ExecuteScriptWithResultCompletedHandler*))
  // ICoreWebView2_22
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
  // Needs the same uri, context and kinds as the add; with no such filter it gives E_INVALIDARG
  // and the driver is not told.
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;

private:
  // Private, so the object cannot sit on the stack or be deleted by outside code; it ends through
  // its reference count. on_event relies on this when it takes a reference to itself.
  ~WebView() override;
  // Drops events once closed and otherwise holds a reference to this object until the called
  // method returns. A new driver event needs a branch here, or it is just reported on stderr as
  // unknown.
  void on_event(const Json& event);
  // Answers with continue or respond. Without a response from the handlers, the request goes on as
  // if no filter had matched.
  void on_request(const Json& event);
  void on_navigation_starting(const Json& event);
  void on_navigation_completed(const Json& event);
  void on_message(const Json& event);
  void on_new_window(const Json& event);
  void on_download(const Json& event);
  void on_permission(const Json& event);
  // Serves both the driver's processFailed event and the one-time report of the browser's end.
  void raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // Common path of both add calls. It refuses a null uri, a context outside the ALL to OTHER
  // range, and kinds equal to 0; nullopt passes that last test, as it does not equal 0.
  HRESULT add_filter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                     std::optional<std::uint32_t> kinds);
  // Takes the filter off the local list first and then tells the driver without waiting, so
  // on_request stops matching it at once, even for requests already on their way.
  HRESULT remove_filter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                        std::optional<std::uint32_t> kinds);

  // Declared first because settings_ is built from it. The decision lambdas hold copies, so the
  // link can outlive the web view.
  std::shared_ptr<DriverLink> link_;
  // Read once from the environment variables at construction; a later change to them affects new
  // web views, while this one keeps giving the same answers from QueryInterface.
  const int offered_ = offered_webview_level();
  ComRef<ICoreWebView2Environment> environment_;
  ComRef<Settings> settings_;
  ComRef<ICoreWebView2Profile> profile_; // none: a runtime without the profile's interfaces
  // Kept as UTF-8, as the driver sends it, and turned into wide text when get_Source hands it out.
  std::string source_ = "about:blank";
  // The filters the driver has accepted and that are not yet removed. on_request matches against
  // this list itself, so it and the driver's must be changed together.
  std::vector<ResourceFilter> filters_;
  // Goes from false to true in close and is not set back.
  bool closed_ = false;
  // Guards the state in this class, which has no lock: calls from another thread are refused, not
  // queued.
  OwnThread thread_;
  // Set by the first browserExited or linkClosed event, so the second raises nothing.
  bool browser_gone_ = false;
  // The last number handed to an add. It is raised before the add is tried, so numbers may have
  // gaps but are not used twice.
  std::int64_t tokens_ = 0;
  // Each handler list from here on must also be cleared in close, which names them one by one; a
  // list left out there would keep its handlers after the web view is closed.
  HandlerList<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
  HandlerList<ICoreWebView2NavigationStartingEventHandler> frame_navigation_starting_;
  HandlerList<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
  HandlerList<ICoreWebView2NavigationCompletedEventHandler> frame_navigation_completed_;
  HandlerList<ICoreWebView2PermissionRequestedEventHandler> permission_requested_;
  HandlerList<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  HandlerList<ICoreWebView2WebMessageReceivedEventHandler> web_message_received_;
  HandlerList<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
  // Also asked whether it is empty before a request is offered, so that requests nobody handles
  // skip decoding the body and building the args.
  HandlerList<ICoreWebView2WebResourceRequestedEventHandler> resource_requested_;
  HandlerList<ICoreWebView2DownloadStartingEventHandler> download_starting_;
};

} // namespace tovanel::standin
