// Test-only WebView2 stand-in (never shipped): the connection to the driver.
// winsock2.h must come before windows.h.
#include <winsock2.h>

#include "standin/loader/driver_link.hpp"

#include <ws2tcpip.h>

#include <cstdio>

#include "host/common/owner.hpp"

namespace tovanel::standin {
namespace {

void close_socket(SOCKET s) noexcept {
  ::closesocket(s);
}
SOCKET no_socket() noexcept {
  return INVALID_SOCKET;
}
void free_addresses(addrinfo* found) noexcept {
  ::freeaddrinfo(found);
}
using SocketOwner = Owner<SOCKET, &close_socket, &no_socket>;

constexpr UINT kRunPosted = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"TovanelWebViewStandInLink";

HMODULE this_module() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &module);
  return module;
}

HWND make_window(WNDPROC procedure) {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = procedure;
  type.hInstance = this_module();
  type.lpszClassName = kWindowClass;
  ::RegisterClassExW(&type); // fails harmlessly once registered
  return ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           type.hInstance, nullptr);
}

} // namespace

std::string answer_error(const Json& answer) {
  const auto found = answer.find("error");
  if (found == answer.end()) {
    return {};
  }
  return found->is_string() ? found->get<std::string>() : found->dump();
}

HRESULT DriverLink::open(const std::string& address, std::shared_ptr<DriverLink>* out) {
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) {
    return E_INVALIDARG;
  }
  WSADATA data;
  if (const int error = ::WSAStartup(MAKEWORD(2, 2), &data); error != 0) {
    return HRESULT_FROM_WIN32(error);
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  // Each failure below gives the socket back before Winsock is cleaned up.
  SocketOwner s;
  HRESULT hr = S_OK;
  {
    Owner<addrinfo*, &free_addresses> found;
    const std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, found.put()) != 0 || !found) {
      ::WSACleanup();
      return E_INVALIDARG;
    }
    s.reset(::socket(found->ai_family, found->ai_socktype, found->ai_protocol));
    if (!s) {
      hr = HRESULT_FROM_WIN32(::WSAGetLastError());
    } else if (::connect(s.get(), found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
      hr = HRESULT_FROM_WIN32(::WSAGetLastError());
      s.reset();
    }
  }
  if (FAILED(hr)) {
    ::WSACleanup();
    return hr;
  }
  const BOOL on = TRUE;
  ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  HWND window = make_window(&DriverLink::procedure);
  if (window == nullptr) {
    hr = HRESULT_FROM_WIN32(::GetLastError());
    s.reset();
    ::WSACleanup();
    return hr;
  }
  std::shared_ptr<DriverLink> link(new DriverLink(s.release(), window));
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(link.get()));
  link->reader_ = std::thread([raw = link.get()] { raw->read_lines(); });
  *out = std::move(link);
  return S_OK;
}

DriverLink::DriverLink(std::uintptr_t socket, HWND window) : socket_(socket), window_(window) {}

DriverLink::~DriverLink() {
  stopping_ = true;
  ::shutdown(socket_, SD_BOTH);
  if (reader_.joinable()) {
    reader_.join();
  }
  ::closesocket(socket_);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
  ::WSACleanup();
}

void DriverLink::send(const Json& message) {
  std::string line = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  line += '\n';
  std::lock_guard hold(send_lock_);
  std::size_t sent = 0;
  while (sent < line.size()) {
    const int n = ::send(socket_, line.data() + sent, static_cast<int>(line.size() - sent), 0);
    if (n <= 0) {
      return; // the reader sees the end of the link and reports it
    }
    sent += static_cast<std::size_t>(n);
  }
}

void DriverLink::request(Json message, Answer answer) {
  const int id = next_id_++;
  message["id"] = id;
  bool closed;
  {
    std::lock_guard hold(lock_);
    closed = closed_;
  }
  if (closed) {
    post([answer] { answer(Json{{"error", "the driver's connection is closed"}}); });
    return;
  }
  waiting_[id] = std::move(answer);
  send(message);
}

std::optional<Json> DriverLink::call(Json message, std::chrono::milliseconds timeout) {
  const int id = next_id_++;
  message["id"] = id;
  std::unique_lock hold(lock_);
  if (closed_) {
    return std::nullopt;
  }
  called_.insert(id);
  hold.unlock();
  send(message);
  hold.lock();
  answered_.wait_for(hold, timeout, [&] { return closed_ || call_answers_.count(id) != 0; });
  called_.erase(id);
  const auto found = call_answers_.find(id);
  if (found == call_answers_.end()) {
    return std::nullopt;
  }
  Json answer = std::move(found->second);
  call_answers_.erase(found);
  return answer;
}

void DriverLink::post(std::function<void()> task) {
  {
    std::lock_guard hold(lock_);
    posted_.push_back(std::move(task));
  }
  ::PostMessageW(window_, kRunPosted, 0, 0);
}

void DriverLink::read_lines() {
  std::string pending;
  char buffer[16384];
  while (!stopping_) {
    const int n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (auto end = pending.find('\n', start); end != std::string::npos;
         end = pending.find('\n', start)) {
      take_line(pending.substr(start, end - start));
      start = end + 1;
    }
    pending.erase(0, start);
  }
  {
    std::lock_guard hold(lock_);
    closed_ = true;
  }
  answered_.notify_all();
  if (!stopping_) {
    post([this] { link_closed(); });
  }
}

void DriverLink::take_line(const std::string& line) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) {
    return;
  }
  auto parsed = parse_json(line);
  if (!parsed || !parsed.value().is_object()) {
    std::fprintf(stderr, "webview2 stand-in: unreadable line from the driver: %s\n", line.c_str());
    return;
  }
  Json message = std::move(parsed.value());
  const auto id = message.find("id");
  if (id != message.end() && id->is_number_integer()) {
    const int n = id->get<int>();
    std::unique_lock hold(lock_);
    if (called_.count(n) != 0) {
      call_answers_[n] = std::move(message);
      hold.unlock();
      answered_.notify_all();
      return;
    }
    hold.unlock();
    post([this, n, message = std::move(message)] {
      const auto found = waiting_.find(n);
      if (found == waiting_.end()) {
        return;
      }
      Answer answer = std::move(found->second);
      waiting_.erase(found);
      answer(message);
    });
    return;
  }
  post([this, message = std::move(message)] {
    if (sink_) {
      sink_(message);
    }
  });
}

void DriverLink::link_closed() {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& [id, answer] : waiting) {
    answer(Json{{"error", "the driver's connection is closed"}});
  }
  if (sink_) {
    sink_(Json{{"event", "linkClosed"}});
  }
}

void DriverLink::run_posted() {
  // A task may let go of the last owner of this link (the program releasing
  // the web view from a handler): stay alive until the tasks are done.
  const auto keep = shared_from_this();
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard hold(lock_);
    tasks.swap(posted_);
  }
  for (auto& task : tasks) {
    task();
  }
}

LRESULT CALLBACK DriverLink::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kRunPosted) {
    auto* self = reinterpret_cast<DriverLink*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
      self->run_posted();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

} // namespace tovanel::standin
