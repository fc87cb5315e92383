#pragma once
// Test-only WebView2 stand-in (never shipped): the handlers subscribed to one
// event, in subscription order, each under its registration token;
// subscribed and left on the thread that made the list only.
#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "WebView2.h"
#include "standin/loader/com_object.hpp"
#include "standin/loader/own_thread.hpp"

namespace tovanel::standin {

template <class Handler> class HandlerList {
public:
  HRESULT add(Handler* handler, EventRegistrationToken* token, std::int64_t value) {
    if (const HRESULT hr = thread_.check(); FAILED(hr)) {
      return hr;
    }
    if (handler == nullptr || token == nullptr) {
      return E_INVALIDARG;
    }
    items_.emplace_back(value, ComRef<Handler>::share(handler));
    token->value = value;
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    if (const HRESULT hr = thread_.check(); FAILED(hr)) {
      return hr;
    }
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->first == token.value) {
        items_.erase(it);
        break;
      }
    }
    return S_OK; // an unknown token is ignored, as WebView2 does
  }
  bool empty() const { return items_.empty(); }
  /// Invokes each handler subscribed now; one that fails does not stop the
  /// others.
  template <class Sender, class Args> void raise(Sender* sender, Args* args) {
    const auto now = items_; // handlers may subscribe or leave meanwhile
    for (const auto& [value, handler] : now) {
      handler->Invoke(sender, args);
    }
  }
  void clear() { items_.clear(); }

private:
  std::vector<std::pair<std::int64_t, ComRef<Handler>>> items_;
  OwnThread thread_;
};

} // namespace tovanel::standin
