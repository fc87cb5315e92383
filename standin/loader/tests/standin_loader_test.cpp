// The test WebView2Loader.dll against a driver played by the test: what the
// program sees through WebView2's COM interfaces, and what reaches the driver.
#include <windows.h>

#include <shlwapi.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "WebView2.h"
#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/shell/windows/webview_handlers.hpp"
#include "standin/loader/tests/fake_driver.hpp"

namespace tovanel::standin {
namespace {

using shell::win32::ControllerCreated;
using shell::win32::DownloadStarting;
using shell::win32::EnvironmentCreated;
using shell::win32::MessageReceived;
using shell::win32::NavigationStarting;
using shell::win32::NewWindowRequested;
using shell::win32::PermissionRequested;
using shell::win32::PermissionStateSet;
using shell::win32::ProcessFailed;
using shell::win32::ResourceRequested;
using shell::win32::ScriptExecuted;

std::string take(LPWSTR text) {
  const TaskMemory<wchar_t> owned(text);
  return owned ? to_utf8(owned.get()) : "(null)";
}

// `object`'s interface `iid`, or none when it does not offer it.
template <class T> ComRef<T> query(IUnknown* object, REFIID iid) {
  ComRef<T> out;
  if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(out.put())))) {
    out.reset();
  }
  return out;
}

// The loader under test, from its own build folder.
struct Loader {
  HMODULE module = ::LoadLibraryW(TOVANEL_STANDIN_DLL);
  decltype(&::CreateCoreWebView2EnvironmentWithOptions) create =
      reinterpret_cast<decltype(create)>(reinterpret_cast<void*>(
          ::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  decltype(&::GetAvailableCoreWebView2BrowserVersionString) version =
      reinterpret_cast<decltype(version)>(reinterpret_cast<void*>(
          ::GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
};

const Loader& loader() {
  static const Loader once;
  return once;
}

class StandIn : public ::testing::Test {
protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_NE(loader().create, nullptr);
    ASSERT_NE(loader().version, nullptr);
    ::SetEnvironmentVariableW(L"TOVANEL_STANDIN", to_wide(driver.address())->c_str());
    // A message-only parent: the tests need no display.
    parent = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(parent, nullptr);
  }
  void TearDown() override {
    driver.answer_automatically("close", Json::object());
    if (controller) {
      controller->Close();
    }
    webview.reset();
    controller.reset();
    environment.reset();
    ::DestroyWindow(parent);
    ::RemoveDirectoryW(profile.c_str());
    ::RemoveDirectoryW(scratch.c_str());
  }

  // Creates the environment, answering hello, and checks how it completes.
  void open_environment() {
    bool done = false;
    DWORD thread = 0;
    const auto handler = EnvironmentCreated::make([&](HRESULT hr, ICoreWebView2Environment* e) {
      EXPECT_EQ(hr, S_OK);
      environment = ComRef<ICoreWebView2Environment>::share(e);
      thread = ::GetCurrentThreadId();
      done = true;
      return S_OK;
    });
    ASSERT_EQ(loader().create(nullptr, profile.c_str(), nullptr, handler.get()), S_OK);
    EXPECT_FALSE(done) << "completed inside the call";
    hello = driver.next();
    ASSERT_EQ(hello.value("op", ""), "hello");
    driver.answer(hello, {{"version", "120.0.6099.224"}});
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_EQ(thread, ::GetCurrentThreadId());
  }

  // Environment, then controller and web view over a page of the driver.
  void open_view() {
    ASSERT_NO_FATAL_FAILURE(open_environment());
    bool done = false;
    const auto handler = ControllerCreated::make([&](HRESULT hr, ICoreWebView2Controller* c) {
      EXPECT_EQ(hr, S_OK);
      controller = ComRef<ICoreWebView2Controller>::share(c);
      done = true;
      return S_OK;
    });
    ASSERT_EQ(environment->CreateCoreWebView2Controller(parent, handler.get()), S_OK);
    EXPECT_FALSE(done) << "completed inside the call";
    const Json create = driver.next();
    ASSERT_EQ(create.value("op", ""), "createView");
    EXPECT_EQ(create.value("parentVisible", true), false);
    created = create;
    driver.answer(create, Json::object());
    ASSERT_TRUE(pump_until([&] { return done; }));
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->get_CoreWebView2(webview.put()), S_OK);
  }

  // The web view's profile, through ICoreWebView2_13; none when refused.
  ComRef<ICoreWebView2Profile4> view_profile() {
    const auto webview13 = query<ICoreWebView2_13>(webview.get(), IID_ICoreWebView2_13);
    ComRef<ICoreWebView2Profile> profile;
    if (!webview13 || FAILED(webview13->get_Profile(profile.put()))) {
      return {};
    }
    return query<ICoreWebView2Profile4>(profile.get(), IID_ICoreWebView2Profile4);
  }

  // Adds a filter, the driver accepting it.
  void add_filter(const wchar_t* uri) {
    driver.answer_automatically("addFilter", Json::object());
    ASSERT_EQ(webview->AddWebResourceRequestedFilter(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
              S_OK);
    const Json added = driver.next();
    EXPECT_EQ(added.value("op", ""), "addFilter");
    EXPECT_EQ(added.value("uri", ""), to_utf8(uri));
  }

  FakeDriver driver;
  // A profile folder whose parent does not exist yet: it is made, as
  // WebView2 makes it.
  const std::wstring scratch = L"C:\\standin-" + std::to_wstring(::GetCurrentProcessId());
  const std::wstring profile = scratch + L"\\profile";
  HWND parent = nullptr;
  Json hello;
  Json created; // the driver's createView
  ComRef<ICoreWebView2Environment> environment;
  ComRef<ICoreWebView2Controller> controller;
  ComRef<ICoreWebView2> webview;
};

TEST(StandInWithoutDriver, FailsAtOnceWithAClearResult) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ASSERT_NE(loader().create, nullptr);
  // A port that was free a moment ago: nothing listens there.
  std::string closed_port;
  {
    FakeDriver gone;
    closed_port = gone.address();
  }
  const std::wstring refused = *to_wide(closed_port);
  struct Case {
    const wchar_t* variable;
    HRESULT expected;
  } cases[] = {
      {nullptr, HRESULT_FROM_WIN32(ERROR_ENVVAR_NOT_FOUND)},
      {refused.c_str(), HRESULT_FROM_WIN32(WSAECONNREFUSED)},
      {L"no port here", E_INVALIDARG},
  };
  for (const auto& c : cases) {
    ::SetEnvironmentVariableW(L"TOVANEL_STANDIN", c.variable);
    bool called = false;
    const auto handler = EnvironmentCreated::make([&](HRESULT, ICoreWebView2Environment*) {
      called = true;
      return S_OK;
    });
    EXPECT_EQ(loader().create(nullptr, L"C:\\p", nullptr, handler.get()), c.expected);
    pump_briefly();
    EXPECT_FALSE(called) << "a failed call also completed";
  }
  ::SetEnvironmentVariableW(L"TOVANEL_STANDIN", nullptr);
  LPWSTR version = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(loader().version(nullptr, &version), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(version, nullptr);
}

// WebView2 needs the creating thread in a single-threaded apartment, and
// says which mistake it is before anything else: the driver named here is
// not even listening.
TEST(StandInApartment, RefusesAThreadOutsideASingleThreadedApartment) {
  ASSERT_NE(loader().create, nullptr);
  std::string closed_port;
  {
    FakeDriver gone;
    closed_port = gone.address();
  }
  ::SetEnvironmentVariableW(L"TOVANEL_STANDIN", to_wide(closed_port)->c_str());
  struct Case {
    const char* thread;
    bool com;
    DWORD model;
    HRESULT expected;
  } cases[] = {
      {"without COM", false, 0, CO_E_NOTINITIALIZED},
      {"in the multithreaded apartment", true, COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
  };
  for (const auto& c : cases) {
    HRESULT got = S_OK;
    bool called = false;
    std::thread([&] {
      if (c.com) {
        EXPECT_EQ(::CoInitializeEx(nullptr, c.model), S_OK) << c.thread;
      }
      const auto handler = EnvironmentCreated::make([&](HRESULT, ICoreWebView2Environment*) {
        called = true;
        return S_OK;
      });
      got = loader().create(nullptr, L"C:\\p", nullptr, handler.get());
      pump_briefly();
      if (c.com) {
        ::CoUninitialize();
      }
    }).join();
    EXPECT_EQ(got, c.expected) << c.thread;
    EXPECT_FALSE(called) << c.thread;
  }
  ::SetEnvironmentVariableW(L"TOVANEL_STANDIN", nullptr);
}

// hello names the profile by its Linux path; the engine's version comes back
// through the environment; the objects answer the interface versions they
// implement and count their references.
TEST_F(StandIn, OpensAnEnvironmentAndAViewOnTheCallingThread) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  EXPECT_EQ(hello.value("windowsProfile", ""), to_utf8(profile));
  EXPECT_NE(::GetFileAttributesW(profile.c_str()), INVALID_FILE_ATTRIBUTES);
  const std::string linux_profile = hello.value("profile", "");
  const std::string tail = "/standin-" + std::to_string(::GetCurrentProcessId()) + "/profile";
  EXPECT_EQ(linux_profile.substr(0, 1), "/");
  ASSERT_GT(linux_profile.size(), tail.size());
  EXPECT_EQ(linux_profile.substr(linux_profile.size() - tail.size()), tail);
  EXPECT_EQ(hello.value("args", "?"), "");

  LPWSTR version = nullptr;
  ASSERT_EQ(environment->get_BrowserVersionString(&version), S_OK);
  EXPECT_EQ(take(version), "120.0.6099.224");

  void* out = nullptr;
  EXPECT_EQ(controller->QueryInterface(IID_ICoreWebView2Controller4, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(controller->QueryInterface(IID_ICoreWebView2, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ComRef<ICoreWebView2Settings> settings;
  ASSERT_EQ(webview->get_Settings(settings.put()), S_OK);
  EXPECT_EQ(settings->QueryInterface(IID_ICoreWebView2Settings3, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();

  const ULONG held = webview->AddRef();
  EXPECT_EQ(webview->Release(), held - 1);
  // A second view on the same connection is refused.
  const auto handler =
      ControllerCreated::make([](HRESULT, ICoreWebView2Controller*) { return S_OK; });
  EXPECT_EQ(environment->CreateCoreWebView2Controller(parent, handler.get()),
            HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
}

TEST_F(StandIn, SendsEachSettingTheProgramTurnsOff) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  ComRef<ICoreWebView2Settings> base;
  ASSERT_EQ(webview->get_Settings(base.put()), S_OK);
  ComRef<ICoreWebView2Settings3> settings;
  ASSERT_EQ(
      base->QueryInterface(IID_ICoreWebView2Settings3, reinterpret_cast<void**>(settings.put())),
      S_OK);
  const std::vector<std::pair<std::function<HRESULT()>, const char*>> cases = {
      {[&] { return settings->put_AreDevToolsEnabled(FALSE); }, "devTools"},
      {[&] { return settings->put_AreDefaultContextMenusEnabled(FALSE); }, "contextMenus"},
      {[&] { return settings->put_AreBrowserAcceleratorKeysEnabled(FALSE); }, "acceleratorKeys"},
      {[&] { return settings->put_AreDefaultScriptDialogsEnabled(FALSE); }, "scriptDialogs"},
  };
  for (const auto& [put, field] : cases) {
    ASSERT_EQ(put(), S_OK);
    const Json sent = driver.next();
    EXPECT_EQ(sent.value("op", ""), "settings") << field;
    EXPECT_EQ(sent.value(field, true), false) << field;
  }
  BOOL dev_tools = TRUE;
  EXPECT_EQ(settings->get_AreDevToolsEnabled(&dev_tools), S_OK);
  EXPECT_FALSE(dev_tools);
}

// A filtered request waits for the handler's deferral and gets exactly the
// response set; unmatched or unanswered requests go on to the network.
TEST_F(StandIn, AnswersFilteredRequestsAsTheHandlerDecides) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  ASSERT_NO_FATAL_FAILURE(add_filter(L"http://tovanel.localhost/*"));

  enum class Reply { Deferred, Nothing, NullBody };
  Reply reply = Reply::Deferred;
  std::vector<std::string> seen;
  ComRef<ICoreWebView2WebResourceRequestedEventArgs> held;
  ComRef<ICoreWebView2Deferral> deferral;
  const auto handler = ResourceRequested::make(
      [&](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        ComRef<ICoreWebView2WebResourceRequest> request;
        EXPECT_EQ(args->get_Request(request.put()), S_OK);
        LPWSTR uri = nullptr;
        request->get_Uri(&uri);
        seen.push_back(take(uri));
        if (reply == Reply::Deferred) {
          held = ComRef<ICoreWebView2WebResourceRequestedEventArgs>::share(args);
          EXPECT_EQ(args->GetDeferral(deferral.put()), S_OK);
        } else if (reply == Reply::NullBody) {
          ComRef<ICoreWebView2WebResourceResponse> response;
          EXPECT_EQ(environment->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"",
                                                           response.put()),
                    S_OK);
          args->put_Response(response.get());
        }
        return S_OK;
      });
  EventRegistrationToken token;
  ASSERT_EQ(webview->add_WebResourceRequested(handler.get(), &token), S_OK);

  driver.send({{"event", "request"},
               {"request", "r1"},
               {"uri", "http://tovanel.localhost/index.html"},
               {"method", "GET"},
               {"headers", Json::object()},
               {"context", 1}});
  ASSERT_TRUE(pump_until([&] { return static_cast<bool>(deferral); }));
  EXPECT_TRUE(driver.quiet()) << "answered before the deferral completed";
  ComRef<ICoreWebView2WebResourceResponse> response;
  const std::string body = "<p>hi</p>";
  const auto stream = ComRef<IStream>::adopt(::SHCreateMemStream(
      reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
  ASSERT_EQ(environment->CreateWebResourceResponse(stream.get(), 200, L"OK",
                                                   L"Content-Type: text/html", response.put()),
            S_OK);
  ASSERT_EQ(held->put_Response(response.get()), S_OK);
  ASSERT_EQ(deferral->Complete(), S_OK);
  EXPECT_EQ(deferral->Complete(), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  Json sent = driver.next();
  EXPECT_EQ(sent, (Json{{"op", "respond"},
                        {"request", "r1"},
                        {"status", 200},
                        {"reason", "OK"},
                        {"headers", "Content-Type: text/html"},
                        {"body", "PHA+aGk8L3A+"}}));

  reply = Reply::Nothing;
  driver.send({{"event", "request"},
               {"request", "r2"},
               {"uri", "http://tovanel.localhost/missing.js"},
               {"context", 3}});
  sent = driver.next();
  EXPECT_EQ(sent, (Json{{"op", "continue"}, {"request", "r2"}}));

  reply = Reply::NullBody;
  driver.send({{"event", "request"},
               {"request", "r3"},
               {"uri", "http://tovanel.localhost/gone"},
               {"context", 3}});
  sent = driver.next();
  EXPECT_EQ(sent.value("status", 0), 404);
  EXPECT_EQ(sent.value("body", "?"), "");

  // Another origin matches no filter: no event, straight on.
  driver.send({{"event", "request"},
               {"request", "r4"},
               {"uri", "http://127.0.0.1/tovanel.localhost/"},
               {"context", 3}});
  sent = driver.next();
  EXPECT_EQ(sent, (Json{{"op", "continue"}, {"request", "r4"}}));
  EXPECT_EQ(seen, (std::vector<std::string>{"http://tovanel.localhost/index.html",
                                            "http://tovanel.localhost/missing.js",
                                            "http://tovanel.localhost/gone"}));
}

TEST_F(StandIn, AFilterTheDriverRefusesFailsAndMatchesNothing) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  driver.answer_automatically("addFilter", {{"error", "no interception"}});
  EXPECT_TRUE(FAILED(webview->AddWebResourceRequestedFilter(
      L"http://tovanel.localhost/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL)));
  EXPECT_EQ(driver.next().value("op", ""), "addFilter");
  bool raised = false;
  const auto handler = ResourceRequested::make([&](ICoreWebView2*, auto*) {
    raised = true;
    return S_OK;
  });
  EventRegistrationToken token;
  webview->add_WebResourceRequested(handler.get(), &token);
  driver.send({{"event", "request"},
               {"request", "r1"},
               {"uri", "http://tovanel.localhost/index.html"},
               {"context", 1}});
  EXPECT_EQ(driver.next().value("op", ""), "continue");
  EXPECT_FALSE(raised);
}

// Top-level messages only, each with its document's URL; the text only for a
// string.
TEST_F(StandIn, GivesMessagesWithTheirSourceAndText) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  struct Got {
    std::string source, json, text;
    HRESULT as_text;
  };
  std::vector<Got> got;
  const auto handler =
      MessageReceived::make([&](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) {
        Got g;
        LPWSTR text = nullptr;
        a->get_Source(&text);
        g.source = take(text);
        a->get_WebMessageAsJson(&text);
        g.json = take(text);
        text = nullptr;
        g.as_text = a->TryGetWebMessageAsString(&text);
        g.text = take(text);
        got.push_back(g);
        return S_OK;
      });
  EventRegistrationToken token;
  webview->add_WebMessageReceived(handler.get(), &token);
  driver.send({{"event", "message"},
               {"source", "http://tovanel.localhost/index.html"},
               {"json", "\"{\\\"cmd\\\":1}\""},
               {"text", "{\"cmd\":1}"}});
  driver.send({{"event", "message"},
               {"source", "http://tovanel.localhost/frame.html"},
               {"json", "\"from a frame\""},
               {"text", "from a frame"},
               {"frame", true}});
  driver.send({{"event", "message"}, {"source", "http://other.test/"}, {"json", "[1]"}});
  ASSERT_TRUE(pump_until([&] { return got.size() == 2; }));
  EXPECT_EQ(got[0].source, "http://tovanel.localhost/index.html");
  EXPECT_EQ(got[0].as_text, S_OK);
  EXPECT_EQ(got[0].text, "{\"cmd\":1}");
  pump_briefly();
  ASSERT_EQ(got.size(), 2u) << "a frame's message reached the web view's event";
  EXPECT_EQ(got[1].source, "http://other.test/");
  EXPECT_EQ(got[1].json, "[1]");
  EXPECT_EQ(got[1].as_text, E_INVALIDARG);
  EXPECT_EQ(got[1].text, "(null)");
}

// Top-level and frame navigations reach their own events; a cancel reaches
// the driver, and only an allowed top-level navigation becomes the source.
TEST_F(StandIn, CancelsNavigationsTheHandlersCancel) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  std::vector<std::string> top, frames;
  auto keep_home = [](std::vector<std::string>& log) {
    return NavigationStarting::make(
        [&log](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
          LPWSTR uri = nullptr;
          a->get_Uri(&uri);
          const std::string text = take(uri);
          log.push_back(text);
          if (text.rfind("http://tovanel.localhost/", 0) != 0) {
            a->put_Cancel(TRUE);
          }
          return S_OK;
        });
  };
  EventRegistrationToken token;
  const auto on_top = keep_home(top);
  webview->add_NavigationStarting(on_top.get(), &token);
  const auto on_frame = keep_home(frames);
  webview->add_FrameNavigationStarting(on_frame.get(), &token);

  struct Case {
    int id;
    const char* uri;
    bool frame, cancel;
  } cases[] = {{1, "http://tovanel.localhost/index.html", false, false},
               {2, "https://elsewhere.test/", false, true},
               {3, "https://elsewhere.test/frame", true, true},
               {4, "http://tovanel.localhost/frame.html", true, false}};
  for (const auto& c : cases) {
    driver.send({{"event", "navigationStarting"},
                 {"navigation", c.id},
                 {"uri", c.uri},
                 {"frame", c.frame},
                 {"userInitiated", false},
                 {"redirect", false}});
    EXPECT_EQ(driver.next(),
              (Json{{"op", "navigationDecision"}, {"navigation", c.id}, {"cancel", c.cancel}}))
        << c.uri;
  }
  EXPECT_EQ(top, (std::vector<std::string>{cases[0].uri, cases[1].uri}));
  EXPECT_EQ(frames, (std::vector<std::string>{cases[2].uri, cases[3].uri}));
  LPWSTR source = nullptr;
  webview->get_Source(&source);
  EXPECT_EQ(take(source), "http://tovanel.localhost/index.html");
}

TEST_F(StandIn, CompletesScriptsWithTheirJsonLater) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  std::vector<std::pair<HRESULT, std::string>> results;
  auto run = [&](const wchar_t* script) {
    const auto done = ScriptExecuted::make([&](HRESULT hr, LPCWSTR json) {
      results.emplace_back(hr, json == nullptr ? "(null)" : to_utf8(json));
      return S_OK;
    });
    EXPECT_EQ(webview->ExecuteScript(script, done.get()), S_OK);
  };
  run(L"({a: 1})");
  const Json first = driver.next();
  EXPECT_EQ(first.value("op", ""), "execute");
  EXPECT_EQ(first.value("script", ""), "({a: 1})");
  run(L"throw 1");
  const Json second = driver.next();
  EXPECT_TRUE(results.empty()) << "completed inside the call";
  // Answered out of order: each completion still gets its own result.
  driver.answer(second, {{"error", "Uncaught 1"}});
  driver.answer(first, {{"result", "{\"a\":1}"}});
  ASSERT_TRUE(pump_until([&] { return results.size() == 2; }));
  EXPECT_EQ(results[0], (std::pair<HRESULT, std::string>{E_FAIL, "(null)"}));
  EXPECT_EQ(results[1], (std::pair<HRESULT, std::string>{S_OK, "{\"a\":1}"}));
}

TEST_F(StandIn, SendsWhatTheProgramDecidesForWindowsPermissionsAndDownloads) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  // Without a download handler the driver is answered at once.
  driver.send({{"event", "download"}, {"download", 7}, {"uri", "http://x.test/a.zip"}});
  EXPECT_EQ(driver.next(), (Json{{"op", "downloadDecision"}, {"download", 7}, {"cancel", false}}));

  EventRegistrationToken token;
  const auto windows = NewWindowRequested::make([](ICoreWebView2*, auto* a) {
    a->put_Handled(TRUE);
    return S_OK;
  });
  webview->add_NewWindowRequested(windows.get(), &token);
  // The second permission asked is answered for this request only.
  int permissions_asked = 0;
  const auto permissions = PermissionRequested::make([&](ICoreWebView2*, auto* a) {
    a->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
    if (++permissions_asked == 2) {
      ComRef<ICoreWebView2PermissionRequestedEventArgs3> a3;
      EXPECT_EQ(a->QueryInterface(IID_ICoreWebView2PermissionRequestedEventArgs3,
                                  reinterpret_cast<void**>(a3.put())),
                S_OK);
      if (a3) {
        a3->put_SavesInProfile(FALSE);
      }
    }
    return S_OK;
  });
  webview->add_PermissionRequested(permissions.get(), &token);
  ComRef<ICoreWebView2_4> webview4;
  ASSERT_EQ(webview->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(webview4.put())),
            S_OK);
  const auto downloads = DownloadStarting::make([](ICoreWebView2*, auto* a) {
    a->put_Cancel(TRUE);
    return S_OK;
  });
  webview4->add_DownloadStarting(downloads.get(), &token);

  driver.send({{"event", "newWindow"}, {"window", 1}, {"uri", "https://x.test/"}});
  EXPECT_EQ(
      driver.next(),
      (Json{{"op", "newWindowDecision"}, {"window", 1}, {"handled", true}, {"cancel", false}}));
  for (const auto& [id, kept] : {std::pair{2, true}, std::pair{3, false}}) {
    driver.send(
        {{"event", "permission"}, {"permission", id}, {"uri", "https://x.test/"}, {"kind", 14}});
    EXPECT_EQ(driver.next(), (Json{{"op", "permissionDecision"},
                                   {"permission", id},
                                   {"state", COREWEBVIEW2_PERMISSION_STATE_DENY},
                                   {"savesInProfile", kept}}));
  }
  driver.send({{"event", "download"}, {"download", 8}, {"uri", "http://x.test/b.zip"}});
  EXPECT_EQ(driver.next(), (Json{{"op", "downloadDecision"}, {"download", 8}, {"cancel", true}}));
}

// SetPermissionState goes to the driver and completes later with its result;
// bad arguments fail at once.
TEST_F(StandIn, SetsPermissionsThroughTheProfile) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  const auto profile4 = view_profile();
  ASSERT_TRUE(profile4);
  std::vector<HRESULT> results;
  const auto done = PermissionStateSet::make([&](HRESULT hr) {
    results.push_back(hr);
    return S_OK;
  });
  const auto kind = static_cast<COREWEBVIEW2_PERMISSION_KIND>(14);
  ASSERT_EQ(profile4->SetPermissionState(kind, L"http://tovanel.localhost",
                                         COREWEBVIEW2_PERMISSION_STATE_ALLOW, done.get()),
            S_OK);
  const Json set = driver.next();
  EXPECT_EQ(set.value("op", ""), "setPermission");
  EXPECT_EQ(set.value("kind", 0), 14);
  EXPECT_EQ(set.value("origin", ""), "http://tovanel.localhost");
  EXPECT_EQ(set.value("state", 0), COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  EXPECT_TRUE(results.empty()) << "completed inside the call";
  driver.answer(set, Json::object());
  ASSERT_TRUE(pump_until([&] { return results.size() == 1; }));
  EXPECT_EQ(results[0], S_OK);

  ASSERT_EQ(profile4->SetPermissionState(kind, L"http://tovanel.localhost",
                                         COREWEBVIEW2_PERMISSION_STATE_DENY, done.get()),
            S_OK);
  driver.answer(driver.next(), {{"error", "not modelled"}});
  ASSERT_TRUE(pump_until([&] { return results.size() == 2; }));
  EXPECT_EQ(results[1], E_INVALIDARG);

  EXPECT_EQ(
      profile4->SetPermissionState(kind, nullptr, COREWEBVIEW2_PERMISSION_STATE_ALLOW, done.get()),
      E_INVALIDARG);
  EXPECT_EQ(profile4->SetPermissionState(kind, L"http://tovanel.localhost",
                                         static_cast<COREWEBVIEW2_PERMISSION_STATE>(7), done.get()),
            E_INVALIDARG);
}

// Runtimes of each age: the web view offers every ICoreWebView2_N up to its
// runtime's newest, and none after it.
struct RuntimeAge {
  const char* name;
  const wchar_t* variable; // set to 1, or none
  int newest;
  bool profile;
};
class StandInRuntimes : public StandIn, public ::testing::WithParamInterface<RuntimeAge> {};

TEST_P(StandInRuntimes, OffersTheWebViewInterfacesOfItsRuntime) {
  const IID* const interfaces[] = {
      &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,  &IID_ICoreWebView2_5,
      &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,  &IID_ICoreWebView2_9,
      &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12, &IID_ICoreWebView2_13,
      &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16, &IID_ICoreWebView2_17,
      &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20, &IID_ICoreWebView2_21,
      &IID_ICoreWebView2_22};
  const RuntimeAge age = GetParam();
  if (age.variable) {
    ::SetEnvironmentVariableW(age.variable, L"1");
  }
  open_view();
  if (age.variable) {
    ::SetEnvironmentVariableW(age.variable, nullptr);
  }
  ASSERT_TRUE(webview);
  for (int n = 2; n <= 22; ++n) {
    void* out = &out;
    const HRESULT hr = webview->QueryInterface(*interfaces[n - 2], &out);
    EXPECT_EQ(hr, n <= age.newest ? S_OK : E_NOINTERFACE) << "ICoreWebView2_" << n;
    if (SUCCEEDED(hr)) {
      static_cast<IUnknown*>(out)->Release();
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(static_cast<bool>(view_profile()), age.profile);
}

INSTANTIATE_TEST_SUITE_P(
    Ages, StandInRuntimes,
    ::testing::Values(RuntimeAge{"Newest", nullptr, 22, true},
                      RuntimeAge{"WithoutSourceKinds", L"TOVANEL_STANDIN_WITHOUT_SOURCE_KINDS", 21,
                                 true},
                      RuntimeAge{"WithoutProfile", L"TOVANEL_STANDIN_WITHOUT_PROFILE", 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A filter of the source-kinds call sees the kinds it names, frames of other
// sites and workers too; one of the deprecated call sees the page's process only.
TEST_F(StandIn, FiltersWithSourceKindsSeeWorkersTheDeprecatedCallDoesNot) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  ASSERT_NO_FATAL_FAILURE(add_filter(L"http://a/*"));
  const auto webview22 = query<ICoreWebView2_22>(webview.get(), IID_ICoreWebView2_22);
  ASSERT_TRUE(webview22);
  EXPECT_EQ(webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                L"http://b/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE),
            E_INVALIDARG);
  driver.answer_automatically("addFilter", Json::object());
  ASSERT_EQ(webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                L"http://b/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER),
            S_OK);
  const Json added = driver.next();
  EXPECT_EQ(added.value("op", ""), "addFilter");
  EXPECT_EQ(added.value("uri", ""), "http://b/*");
  EXPECT_EQ(added.value("sourceKinds", 0), 2);

  std::vector<std::string> seen;
  const auto handler = ResourceRequested::make([&](ICoreWebView2*, auto* args) {
    ComRef<ICoreWebView2WebResourceRequest> request;
    args->get_Request(request.put());
    LPWSTR uri = nullptr;
    request->get_Uri(&uri);
    seen.push_back(take(uri));
    return S_OK;
  });
  EventRegistrationToken token;
  ASSERT_EQ(webview->add_WebResourceRequested(handler.get(), &token), S_OK);
  const struct {
    const char* uri;
    int kind;
    bool isolated;
  } requests[] = {
      {"http://a/page", 1, false},   {"http://a/frame", 1, true}, {"http://a/shared", 2, true},
      {"http://b/page", 1, false},   {"http://b/frame", 1, true}, {"http://b/shared", 2, true},
      {"http://b/service", 4, true},
  };
  int key = 0;
  for (const auto& r : requests) {
    driver.send({{"event", "request"},
                 {"request", std::to_string(++key)},
                 {"uri", r.uri},
                 {"context", 8},
                 {"sourceKind", r.kind},
                 {"isolated", r.isolated}});
    EXPECT_EQ(driver.next().value("op", ""), "continue") << r.uri;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"http://a/page", "http://b/shared"}));

  // Removed by the same three values it was added with.
  EXPECT_EQ(webview22->RemoveWebResourceRequestedFilterWithRequestSourceKinds(
                L"http://b/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL),
            E_INVALIDARG);
  EXPECT_EQ(webview22->RemoveWebResourceRequestedFilterWithRequestSourceKinds(
                L"http://b/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER),
            S_OK);
  const Json removed = driver.next();
  EXPECT_EQ(removed.value("op", ""), "removeFilter");
  EXPECT_EQ(removed.value("sourceKinds", 0), 2);
}

// A crashed page reports the render process; the end of the driver's
// connection reports the browser, once.
TEST_F(StandIn, ReportsProcessFailures) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  std::vector<COREWEBVIEW2_PROCESS_FAILED_KIND> kinds;
  const auto handler =
      ProcessFailed::make([&](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* a) {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind;
        EXPECT_EQ(a->get_ProcessFailedKind(&kind), S_OK);
        kinds.push_back(kind);
        return S_OK;
      });
  EventRegistrationToken token;
  webview->add_ProcessFailed(handler.get(), &token);
  driver.send({{"event", "processFailed"}, {"kind", 1}});
  ASSERT_TRUE(pump_until([&] { return kinds.size() == 1; }));
  driver.send({{"event", "browserExited"}});
  driver.hang_up();
  ASSERT_TRUE(pump_until([&] { return kinds.size() == 2; }));
  pump_briefly();
  EXPECT_EQ(kinds, (std::vector<COREWEBVIEW2_PROCESS_FAILED_KIND>{
                       COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                       COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED}));
}

TEST_F(StandIn, CloseWaitsForTheDriverAndEndsTheView) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  RECT bounds{0, 0, 800, 600};
  ASSERT_EQ(controller->put_Bounds(bounds), S_OK);
  EXPECT_EQ(driver.next(), (Json{{"op", "bounds"},
                                 {"x", 0},
                                 {"y", 0},
                                 {"width", 800},
                                 {"height", 600},
                                 {"visible", true},
                                 {"scale", 1.0}}));
  driver.answer_automatically("close", Json::object());
  EXPECT_EQ(controller->Close(), S_OK);
  EXPECT_EQ(driver.next().value("op", ""), "close");
  EXPECT_EQ(webview->Navigate(L"http://tovanel.localhost/"),
            HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  EXPECT_EQ(controller->put_IsVisible(FALSE), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  ASSERT_TRUE(::DestroyWindow(parent));
  parent = nullptr;
  EXPECT_TRUE(driver.quiet()) << "closed again when its parent went";
}

// WebView2's objects are single-threaded: a call from another thread fails
// with RPC_E_WRONG_THREAD, changes nothing and reaches nothing.
TEST_F(StandIn, RefusesCallsFromAnotherThread) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  ComRef<ICoreWebView2Settings> settings;
  ASSERT_EQ(webview->get_Settings(settings.put()), S_OK);
  const auto controller2 =
      query<ICoreWebView2Controller2>(controller.get(), IID_ICoreWebView2Controller2);
  const auto webview13 = query<ICoreWebView2_13>(webview.get(), IID_ICoreWebView2_13);
  const auto profile4 = view_profile();
  ASSERT_TRUE(controller2 && webview13 && profile4);
  ComRef<ICoreWebView2Profile> profile_elsewhere;
  const auto handler = MessageReceived::make(
      [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) { return S_OK; });
  ComRef<ICoreWebView2WebResourceResponse> response;
  EventRegistrationToken token{};
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
      {"put_Bounds",
       [&] {
         return controller->put_Bounds(RECT{0, 0, 10, 10});
       }},
      {"Close", [&] { return controller->Close(); }},
      {"Navigate", [&] { return webview->Navigate(L"http://tovanel.localhost/"); }},
      {"ExecuteScript", [&] { return webview->ExecuteScript(L"1", nullptr); }},
      {"add_WebMessageReceived",
       [&] { return webview->add_WebMessageReceived(handler.get(), &token); }},
      {"put_AreDevToolsEnabled", [&] { return settings->put_AreDevToolsEnabled(FALSE); }},
      {"put_DefaultBackgroundColor",
       [&] {
         return controller2->put_DefaultBackgroundColor({255, 1, 2, 3});
       }},
      {"get_Profile", [&] { return webview13->get_Profile(profile_elsewhere.put()); }},
      {"SetPermissionState",
       [&] {
         return profile4->SetPermissionState(static_cast<COREWEBVIEW2_PERMISSION_KIND>(14),
                                             L"http://tovanel.localhost",
                                             COREWEBVIEW2_PERMISSION_STATE_ALLOW, nullptr);
       }},
      {"CreateWebResourceResponse",
       [&] {
         return environment->CreateWebResourceResponse(nullptr, 200, L"OK", L"", response.put());
       }},
  };
  for (const auto& [name, call] : calls) {
    HRESULT got = S_OK;
    std::thread([&, call = call] { got = call(); }).join();
    EXPECT_EQ(got, RPC_E_WRONG_THREAD) << name;
  }
  EXPECT_TRUE(driver.quiet()) << "a refused call reached the driver";
  EXPECT_FALSE(profile_elsewhere) << "a refused get_Profile gave a profile";
  BOOL dev_tools = FALSE;
  ASSERT_EQ(settings->get_AreDevToolsEnabled(&dev_tools), S_OK);
  EXPECT_EQ(dev_tools, TRUE);
  // On its own thread the view still works.
  EXPECT_EQ(controller->put_IsVisible(TRUE), S_OK);
}

// WebView2 completes a creation whose parent window goes first with
// E_ABORT, inside the destruction; the page the driver made meanwhile is
// closed once its answer comes, and nothing completes twice.
TEST_F(StandIn, AParentDestroyedDuringCreationAbortsIt) {
  ASSERT_NO_FATAL_FAILURE(open_environment());
  std::vector<HRESULT> results;
  ICoreWebView2Controller* given = nullptr;
  const auto handler = ControllerCreated::make([&](HRESULT hr, ICoreWebView2Controller* c) {
    results.push_back(hr);
    given = c;
    return S_OK;
  });
  ASSERT_EQ(environment->CreateCoreWebView2Controller(parent, handler.get()), S_OK);
  const Json create = driver.next();
  ASSERT_EQ(create.value("op", ""), "createView");
  ASSERT_TRUE(::DestroyWindow(parent));
  parent = nullptr;
  EXPECT_EQ(results, std::vector<HRESULT>{E_ABORT}) << "not completed inside the destruction";
  EXPECT_EQ(given, nullptr);
  driver.answer(create, Json::object());
  EXPECT_EQ(driver.next().value("op", ""), "close");
  pump_briefly();
  EXPECT_EQ(results.size(), 1U);
}

// A parent window destroyed under an open view closes it, as WebView2 does:
// every later call fails, Close too.
TEST_F(StandIn, TheParentsDestructionClosesAViewLeftOpen) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  ASSERT_TRUE(::DestroyWindow(parent));
  parent = nullptr;
  const Json close = driver.next();
  EXPECT_EQ(close.value("op", ""), "close");
  EXPECT_EQ(close.value("parentDestroyed", false), true);
  constexpr HRESULT closed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  EXPECT_EQ(controller->put_IsVisible(TRUE), closed);
  EXPECT_EQ(webview->Navigate(L"http://tovanel.localhost/"), closed);
  const auto controller2 =
      query<ICoreWebView2Controller2>(controller.get(), IID_ICoreWebView2Controller2);
  ASSERT_TRUE(controller2);
  EXPECT_EQ(controller2->put_DefaultBackgroundColor({255, 1, 2, 3}), closed);
  const auto webview13 = query<ICoreWebView2_13>(webview.get(), IID_ICoreWebView2_13);
  ASSERT_TRUE(webview13);
  ComRef<ICoreWebView2Profile> profile;
  EXPECT_EQ(webview13->get_Profile(profile.put()), closed);
  EXPECT_EQ(controller->Close(), closed);
  EXPECT_TRUE(driver.quiet());
}

// The loader's documented environment variables, which any user can set,
// override what the program passes.
class StandInOverrides : public StandIn {
protected:
  void TearDown() override {
    for (const wchar_t* name : kSet) {
      ::SetEnvironmentVariableW(name, nullptr);
    }
    StandIn::TearDown();
    ::RemoveDirectoryW(elsewhere.c_str());
    ::RemoveDirectoryW(scratch.c_str());
  }
  void set(const wchar_t* name, const std::wstring& value) {
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  static constexpr const wchar_t* kSet[] = {
      L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"WEBVIEW2_USER_DATA_FOLDER",
      L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",   L"WEBVIEW2_CHANNEL_SEARCH_KIND",
      L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",    L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR"};
  const std::wstring elsewhere = scratch + L"\\elsewhere";
};

TEST_F(StandInOverrides, ReplaceTheProgramsArgumentsAndProfileAndReachTheDriver) {
  set(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--remote-debugging-port=9222");
  set(L"WEBVIEW2_USER_DATA_FOLDER", elsewhere);
  set(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1");
  set(L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"1");
  ASSERT_NO_FATAL_FAILURE(open_environment());
  EXPECT_EQ(hello.value("args", ""), "--remote-debugging-port=9222");
  EXPECT_EQ(hello.value("windowsProfile", ""), to_utf8(elsewhere));
  EXPECT_EQ(
      hello.value("runtimeChoices", Json::object()),
      (Json{{"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", "1"}, {"WEBVIEW2_CHANNEL_SEARCH_KIND", "1"}}));
}

TEST_F(StandInOverrides, ABrowserFolderWithoutTheRuntimeFailsAsTheLoaderDoes) {
  set(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", scratch);
  bool called = false;
  const auto handler = EnvironmentCreated::make([&](HRESULT, ICoreWebView2Environment* e) {
    environment = ComRef<ICoreWebView2Environment>::share(e);
    called = true;
    return S_OK;
  });
  const HRESULT hr = loader().create(nullptr, profile.c_str(), nullptr, handler.get());
  EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  if (SUCCEEDED(hr)) { // it went on to the driver: let it finish, so the test ends
    driver.answer(driver.next(), {{"version", "1.0.0.0"}});
    pump_until([&] { return called; });
  }
  LPWSTR version = nullptr;
  EXPECT_EQ(loader().version(nullptr, &version), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  ::CoTaskMemFree(version);
}

// The first colour comes from WEBVIEW2_DEFAULT_BACKGROUND_COLOR; each later
// one goes to the driver; a translucent one is refused.
TEST_F(StandInOverrides, TheDefaultBackgroundStartsFromTheEnvironmentAndReachesTheDriver) {
  set(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"FF2F2F2F");
  ASSERT_NO_FATAL_FAILURE(open_view());
  EXPECT_EQ(created.value("background", Json()),
            (Json{{"r", 47}, {"g", 47}, {"b", 47}, {"a", 255}}));
  const auto controller2 =
      query<ICoreWebView2Controller2>(controller.get(), IID_ICoreWebView2Controller2);
  ASSERT_TRUE(controller2);
  COREWEBVIEW2_COLOR colour{};
  ASSERT_EQ(controller2->get_DefaultBackgroundColor(&colour), S_OK);
  EXPECT_EQ((std::vector<int>{colour.A, colour.R, colour.G, colour.B}),
            (std::vector<int>{255, 47, 47, 47}));
  EXPECT_EQ(controller2->put_DefaultBackgroundColor({128, 1, 2, 3}), E_INVALIDARG);
  ASSERT_EQ(controller2->put_DefaultBackgroundColor({255, 1, 2, 3}), S_OK);
  EXPECT_EQ(driver.next(), (Json{{"op", "background"}, {"r", 1}, {"g", 2}, {"b", 3}, {"a", 255}}));
}

TEST_F(StandIn, WithoutTheVariableTheDefaultBackgroundIsWhite) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  EXPECT_EQ(created.value("background", Json()),
            (Json{{"r", 255}, {"g", 255}, {"b", 255}, {"a", 255}}));
}

} // namespace
} // namespace tovanel::standin
