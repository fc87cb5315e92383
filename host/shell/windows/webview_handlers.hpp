#pragma once
// The WebView2 handler types the window subscribes with, one name for each
// handler interface, shared with the stand-in's tests so that both speak of
// the same callbacks (com_handler.hpp makes them).
#include <windows.h>

#include "WebView2.h"
#include "host/shell/windows/com_handler.hpp"

namespace tovanel::shell::win32 {

using EnvironmentCreated =
    ComHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
               IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
               ICoreWebView2Environment*>;
using ControllerCreated = ComHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                     IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                     HRESULT, ICoreWebView2Controller*>;
using MessageReceived = ComHandler<ICoreWebView2WebMessageReceivedEventHandler,
                                   IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                   ICoreWebView2WebMessageReceivedEventArgs*>;
using NavigationStarting = ComHandler<ICoreWebView2NavigationStartingEventHandler,
                                      IID_ICoreWebView2NavigationStartingEventHandler,
                                      ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested = ComHandler<ICoreWebView2NewWindowRequestedEventHandler,
                                      IID_ICoreWebView2NewWindowRequestedEventHandler,
                                      ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using ResourceRequested = ComHandler<ICoreWebView2WebResourceRequestedEventHandler,
                                     IID_ICoreWebView2WebResourceRequestedEventHandler,
                                     ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;
using ProcessFailed =
    ComHandler<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler,
               ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using PermissionRequested = ComHandler<ICoreWebView2PermissionRequestedEventHandler,
                                       IID_ICoreWebView2PermissionRequestedEventHandler,
                                       ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*>;
using PermissionStateSet = ComHandler<ICoreWebView2SetPermissionStateCompletedHandler,
                                      IID_ICoreWebView2SetPermissionStateCompletedHandler, HRESULT>;
using DownloadStarting = ComHandler<ICoreWebView2DownloadStartingEventHandler,
                                    IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                                    ICoreWebView2DownloadStartingEventArgs*>;
using ScriptExecuted = ComHandler<ICoreWebView2ExecuteScriptCompletedHandler,
                                  IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;

} // namespace tovanel::shell::win32
