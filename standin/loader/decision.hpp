#pragma once
// Test-only WebView2 stand-in (never shipped): the answer to an event that
// waits for the program (a request, a new window, a permission, a download).
// It is sent once the handlers have returned and every deferral taken from
// the event's arguments is complete.
#include <functional>
#include <memory>

#include "WebView2.h"
#include "standin/loader/com_object.hpp"
#include "standin/loader/driver_link.hpp"

namespace tovanel::standin {

class Decision {
public:
  /// `decide` sends the answer; it runs on the link's thread, once.
  void set(std::function<void()> decide) { decide_ = std::move(decide); }
  void hold() { ++open_; }
  void release() {
    if (open_ > 0 && --open_ == 0 && decide_) {
      auto decide = std::move(decide_);
      decide_ = nullptr;
      decide();
    }
  }

private:
  int open_ = 1; // the raising of the event itself
  std::function<void()> decide_;
};

class Deferral final : public ComObject<ICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
public:
  Deferral(std::shared_ptr<Decision> decision, std::shared_ptr<DriverLink> link)
      : decision_(std::move(decision)), link_(std::move(link)) {
    decision_->hold();
  }
  /// Completing twice is an error; the answer is sent later, from the
  /// message loop, never inside this call.
  HRESULT STDMETHODCALLTYPE Complete() override {
    if (completed_.exchange(true)) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    link_->post([decision = decision_] { decision->release(); });
    return S_OK;
  }

private:
  ~Deferral() override {
    // A deferral let go without Complete would hold the page's request for
    // ever; it completes instead.
    if (!completed_) {
      link_->post([decision = decision_] { decision->release(); });
    }
  }
  std::shared_ptr<Decision> decision_;
  std::shared_ptr<DriverLink> link_;
  std::atomic<bool> completed_{false};
};

/// The part of an event's arguments that hands out deferrals.
class Deferrable {
public:
  explicit Deferrable(std::shared_ptr<DriverLink> link)
      : decision_(std::make_shared<Decision>()), link_(std::move(link)) {}
  const std::shared_ptr<Decision>& decision() const { return decision_; }

protected:
  HRESULT make_deferral(ICoreWebView2Deferral** out) {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = new Deferral(decision_, link_);
    return S_OK;
  }

private:
  std::shared_ptr<Decision> decision_;
  std::shared_ptr<DriverLink> link_;
};

} // namespace tovanel::standin
