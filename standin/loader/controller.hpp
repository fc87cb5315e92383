#pragma once
// Test-only WebView2 stand-in (never shipped): the controller of the one web
// view of an environment. Bounds and visibility are recorded and sent to the
// driver; so is the default background colour, which WebView2 takes only
// opaque or fully transparent (E_INVALIDARG otherwise). Close closes the
// driver's page and waits for it. As in WebView2, the parent window's
// destruction closes a view the program left open, and every later call
// (Close too) fails with ERROR_INVALID_STATE.
#include <memory>

#include "WebView2.h"
#include "standin/loader/own_thread.hpp"
#include "standin/loader/parent_watch.hpp"
#include "standin/loader/web_view.hpp"

namespace tovanel::standin {

/// A colour as the driver takes it: {"r","g","b","a"}, each 0 to 255.
Json colour_fields(COREWEBVIEW2_COLOR colour);

class Controller final
    : public ComObject<ICoreWebView2Controller4, IID_ICoreWebView2Controller,
                       IID_ICoreWebView2Controller2, IID_ICoreWebView2Controller3,
                       IID_ICoreWebView2Controller4> {
public:
  Controller(std::shared_ptr<DriverLink> link, ComRef<WebView> web_view, HWND parent,
             COREWEBVIEW2_COLOR background);

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* out) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* out) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* out) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                  EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                   EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*,
                                         EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*,
                                          EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* out) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override;
  // ICoreWebView2Controller2
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* out) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override;
  // ICoreWebView2Controller3
  // The page gets the rasterization scale as its device scale: WebView2
  // starts it at the parent's monitor DPI / 96 and, while it detects monitor
  // scale changes, follows the parent's DPI (read here with each new bounds).
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* out) override;
  HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* out) override;
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL detect) override;
  HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(
      ICoreWebView2RasterizationScaleChangedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE) override { return E_NOTIMPL; }
  // ICoreWebView2Controller4
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* out) override;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override;

private:
  ~Controller() override;
  HRESULT usable() const; // wrong thread, then closed
  void send_bounds();
  void follow_monitor_scale();
  void watch_parent();
  void parent_destroyed();

  std::shared_ptr<DriverLink> link_;
  ComRef<WebView> web_view_;
  HWND parent_;
  RECT bounds_{};
  BOOL visible_ = TRUE;
  double zoom_ = 1.0;
  double scale_ = 1.0; // the rasterization scale
  BOOL detect_scale_ = TRUE;
  COREWEBVIEW2_COLOR background_;
  BOOL external_drop_ = TRUE;
  bool closed_ = false;
  bool parent_gone_ = false; // closed by the parent's destruction, not by Close
  std::unique_ptr<ParentWatch> watch_;
  OwnThread thread_;
};

} // namespace tovanel::standin
