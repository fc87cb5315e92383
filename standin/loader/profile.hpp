#pragma once
// Test-only WebView2 stand-in (never shipped): the web view's profile, as far
// as the console uses it. SetPermissionState sets a permission for an origin
// in the driver's browser and keeps it in the profile, as WebView2 documents;
// its handler runs later, from the message loop, with the result. Like the
// view's other objects it answers only the thread that made it. The rest
// returns E_NOTIMPL.
#include <memory>

#include "WebView2.h"
#include "standin/loader/com_object.hpp"
#include "standin/loader/driver_link.hpp"
#include "standin/loader/own_thread.hpp"

namespace tovanel::standin {

class Profile final
    : public ComObject<ICoreWebView2Profile4, IID_ICoreWebView2Profile, IID_ICoreWebView2Profile2,
                       IID_ICoreWebView2Profile3, IID_ICoreWebView2Profile4> {
public:
  explicit Profile(std::shared_ptr<DriverLink> link) : link_(std::move(link)) {}

  TOVANEL_STANDIN_UNUSED(get_ProfileName(LPWSTR*))
  TOVANEL_STANDIN_UNUSED(get_IsInPrivateModeEnabled(BOOL*))
  TOVANEL_STANDIN_UNUSED(get_ProfilePath(LPWSTR*))
  TOVANEL_STANDIN_UNUSED(get_DefaultDownloadFolderPath(LPWSTR*))
  TOVANEL_STANDIN_UNUSED(put_DefaultDownloadFolderPath(LPCWSTR))
  TOVANEL_STANDIN_UNUSED(get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME*))
  TOVANEL_STANDIN_UNUSED(put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME))
  TOVANEL_STANDIN_UNUSED(ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS,
                                           ICoreWebView2ClearBrowsingDataCompletedHandler*))
  TOVANEL_STANDIN_UNUSED(
      ClearBrowsingDataInTimeRange(COREWEBVIEW2_BROWSING_DATA_KINDS, double, double,
                                   ICoreWebView2ClearBrowsingDataCompletedHandler*))
  TOVANEL_STANDIN_UNUSED(ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler*))
  TOVANEL_STANDIN_UNUSED(
      get_PreferredTrackingPreventionLevel(COREWEBVIEW2_TRACKING_PREVENTION_LEVEL*))
  TOVANEL_STANDIN_UNUSED(
      put_PreferredTrackingPreventionLevel(COREWEBVIEW2_TRACKING_PREVENTION_LEVEL))
  HRESULT STDMETHODCALLTYPE SetPermissionState(
      COREWEBVIEW2_PERMISSION_KIND kind, LPCWSTR origin, COREWEBVIEW2_PERMISSION_STATE state,
      ICoreWebView2SetPermissionStateCompletedHandler* handler) override;
  TOVANEL_STANDIN_UNUSED(GetNonDefaultPermissionSettings(
      ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler*))

private:
  std::shared_ptr<DriverLink> link_;
  OwnThread thread_;
};

} // namespace tovanel::standin
