// Test-only WebView2 stand-in (never shipped): the controller.
#include "standin/loader/controller.hpp"

#include <cstdio>

namespace tovanel::standin {
namespace {
constexpr std::chrono::seconds kCloseWait{10};
}

Json colour_fields(COREWEBVIEW2_COLOR colour) {
  return Json{{"r", colour.R}, {"g", colour.G}, {"b", colour.B}, {"a", colour.A}};
}

Controller::Controller(std::shared_ptr<DriverLink> link, ComRef<WebView> web_view, HWND parent,
                       COREWEBVIEW2_COLOR background)
    : link_(std::move(link)), web_view_(std::move(web_view)), parent_(parent),
      background_(background) {
  follow_monitor_scale();
  watch_parent();
}

void Controller::follow_monitor_scale() {
  if (detect_scale_) {
    const UINT dpi = ::GetDpiForWindow(parent_);
    scale_ = dpi != 0 ? dpi / 96.0 : 1.0;
  }
}

void Controller::watch_parent() {
  watch_ = std::make_unique<ParentWatch>(parent_, [this] { parent_destroyed(); });
}

void Controller::parent_destroyed() {
  if (closed_) {
    return;
  }
  closed_ = true;
  parent_gone_ = true;
  std::fprintf(stderr, "webview2 stand-in: the parent window went before the controller's Close\n");
  web_view_->close();
  link_->request(Json{{"op", "close"}, {"parentDestroyed", true}}, [](const Json&) {});
}

Controller::~Controller() {
  // Letting go of the last reference closes the web view, as in WebView2;
  // nothing waits for the driver here.
  if (!closed_) {
    web_view_->close();
    link_->request(Json{{"op", "close"}}, [](const Json&) {});
  }
}

HRESULT Controller::usable() const {
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  return closed_ ? kClosed : S_OK;
}

void Controller::send_bounds() {
  follow_monitor_scale();
  link_->send(Json{{"op", "bounds"},
                   {"x", bounds_.left},
                   {"y", bounds_.top},
                   {"width", bounds_.right - bounds_.left},
                   {"height", bounds_.bottom - bounds_.top},
                   {"visible", visible_ != FALSE},
                   {"scale", scale_}});
}

HRESULT Controller::get_IsVisible(BOOL* out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give(out, visible_);
}

HRESULT Controller::put_IsVisible(BOOL visible) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  visible_ = visible ? TRUE : FALSE;
  send_bounds();
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give(out, bounds_);
}

HRESULT Controller::put_Bounds(RECT bounds) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  bounds_ = bounds;
  send_bounds();
  return S_OK;
}

HRESULT Controller::get_ZoomFactor(double* out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give(out, zoom_);
}

HRESULT Controller::put_ZoomFactor(double zoom) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  if (!(zoom > 0)) {
    return E_INVALIDARG;
  }
  zoom_ = zoom;
  return S_OK;
}

HRESULT Controller::SetBoundsAndZoomFactor(RECT bounds, double zoom) {
  if (const HRESULT hr = put_ZoomFactor(zoom); FAILED(hr)) {
    return hr;
  }
  return put_Bounds(bounds);
}

HRESULT Controller::get_RasterizationScale(double* out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give(out, scale_);
}

HRESULT Controller::put_RasterizationScale(double scale) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  if (!(scale > 0)) {
    return E_INVALIDARG;
  }
  scale_ = scale;
  send_bounds();
  return S_OK;
}

HRESULT Controller::get_ShouldDetectMonitorScaleChanges(BOOL* out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give(out, detect_scale_);
}

HRESULT Controller::put_ShouldDetectMonitorScaleChanges(BOOL detect) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  detect_scale_ = detect ? TRUE : FALSE;
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return reason >= COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC &&
                 reason <= COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS
             ? S_OK
             : E_INVALIDARG;
}

HRESULT Controller::get_ParentWindow(HWND* out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give(out, parent_);
}

HRESULT Controller::put_ParentWindow(HWND parent) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  parent_ = parent;
  watch_parent();
  return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  // WebView2 places what it shows outside the parent (pop-ups, the input
  // method's window) from here; the driver hears where the parent's client
  // area now starts on the screen.
  POINT origin{0, 0};
  ::ClientToScreen(parent_, &origin);
  link_->send(Json{{"op", "parentMoved"}, {"x", origin.x}, {"y", origin.y}});
  return S_OK;
}

HRESULT Controller::Close() {
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  if (closed_) {
    return parent_gone_ ? kClosed : S_OK;
  }
  closed_ = true;
  watch_.reset();
  web_view_->close();
  const auto answer = link_->call(Json{{"op", "close"}}, kCloseWait);
  if (!answer) {
    std::fprintf(stderr, "webview2 stand-in: the driver did not confirm close\n");
  }
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = web_view_.hand_out();
  return S_OK;
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give(out, background_);
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  if (color.A != 0 && color.A != 255) {
    return E_INVALIDARG; // translucent colours are not supported
  }
  background_ = color;
  Json message{{"op", "background"}};
  message.update(colour_fields(color));
  link_->send(message);
  return S_OK;
}

HRESULT Controller::get_AllowExternalDrop(BOOL* out) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  return give(out, external_drop_);
}

HRESULT Controller::put_AllowExternalDrop(BOOL allow) {
  if (const HRESULT hr = usable(); FAILED(hr)) {
    return hr;
  }
  external_drop_ = allow ? TRUE : FALSE;
  return S_OK;
}

} // namespace tovanel::standin
