#include "host/shell/windows/com_handler.hpp"

#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tovanel::shell::win32 {
namespace {

// A handler interface of the web view's shape: IUnknown plus one Invoke.
struct ITestHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(int value) = 0;
};
constexpr IID kTestHandlerIid = {
    0x6c1a2f3e, 0x51d4, 0x4b7e, {0x9a, 0x1f, 0x3c, 0x2d, 0x44, 0x18, 0x90, 0x07}};
using TestHandler = ComHandler<ITestHandler, kTestHandlerIid, int>;

// Captures the standard error stream while it lives.
class CapturedErrors {
public:
  CapturedErrors() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(old_); }
  std::string text() const { return text_.str(); }

private:
  std::ostringstream text_;
  std::streambuf* old_;
};

TEST(ComHandler, ExceptionsBecomeAFailureCodeAndALine) {
  const struct {
    std::function<HRESULT(int)> f;
    HRESULT result;
    std::string line;
  } cases[] = {
      {[](int v) { return v == 7 ? S_OK : E_INVALIDARG; }, S_OK, ""},
      {[](int) -> HRESULT { throw std::runtime_error("no memory for the body"); }, E_FAIL,
       "A web view handler failed: no memory for the body\n"},
      {[](int) -> HRESULT { throw 42; }, E_UNEXPECTED,
       "A web view handler failed: unknown exception\n"},
  };
  for (const auto& c : cases) {
    const auto handler = TestHandler::make(c.f);
    const CapturedErrors errors;
    EXPECT_EQ(handler->Invoke(7), c.result);
    EXPECT_EQ(errors.text(), c.line);
  }
}

TEST(ComHandler, AnswersForItsOwnInterfaceOnly) {
  ITestHandler* handler = TestHandler::make([](int) { return S_OK; }).hand_out();
  void* out = nullptr;
  EXPECT_EQ(handler->QueryInterface(kTestHandlerIid, &out), S_OK);
  EXPECT_EQ(out, handler);
  EXPECT_EQ(handler->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(handler->Release(), 1u); // the reference QueryInterface added
  EXPECT_EQ(handler->Release(), 0u);
}

} // namespace
} // namespace tovanel::shell::win32
