#include "host/http/transfer.hpp"

#include <algorithm>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <curl/curl.h>

#include "host/common/owner.hpp"
#include "host/http/proxy_bypass.hpp"
#include "host/http/received_bytes.hpp"

namespace tovanel::http {
namespace {

using Clock = std::chrono::steady_clock;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

enum class AbortReason {
  None,
  Cancelled,
  Stalled,
  TooLarge,
  HeadersTooLarge,
  TooManyHeaderLines,
  CodingNotOffered
};

struct TransferState {
  const TransferLimits* limits = nullptr;
  const std::atomic<bool>* cancelled = nullptr;
  RawResponse response;
  HeaderBlock header_block;
  bool connected = false;
  Clock::time_point last_activity = Clock::now();
  curl_off_t last_uploaded = 0;
  curl_off_t last_downloaded = 0;
  std::vector<curl_socket_t> sockets;            // open now (more than one while connecting)
  std::optional<std::uint64_t> last_received;    // the sockets' own count
  Clock::time_point last_counted = Clock::now(); // when that count was read
  AbortReason abort = AbortReason::None;
};

// libcurl hands over one complete header line at a time (header_block.hpp
// reads them).
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& st = *static_cast<TransferState*>(user);
  const std::string_view line(data, size * count);
  st.last_activity = Clock::now();
  switch (st.header_block.take(line)) {
  case HeaderStop::None:
    return line.size();
  case HeaderStop::TooLarge:
    st.abort = AbortReason::HeadersTooLarge;
    break;
  case HeaderStop::TooManyLines:
    st.abort = AbortReason::TooManyHeaderLines;
    break;
  case HeaderStop::CodingNotOffered:
    st.abort = AbortReason::CodingNotOffered; // before any of the body is decoded
    break;
  }
  return 0; // libcurl stops the transfer
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& st = *static_cast<TransferState*>(user);
  st.last_activity = Clock::now();
  const std::size_t n = size * count;
  if (n > kMaxResponseBody - st.response.body.size()) {
    st.abort = AbortReason::TooLarge;
    return 0; // libcurl stops the transfer: nothing more is read
  }
  st.response.body.append(data, n);
  return n;
}

// Called once the connection is up, right before the request is sent: from
// here on the read limit applies.
int on_connected(void* user, char*, char*, int, int) {
  auto& st = *static_cast<TransferState*>(user);
  st.connected = true;
  st.last_activity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// Whether the sockets received a byte since their count was last read. The
// count is a system call, so it is read only once a quarter of the read
// limit has passed in silence, and then at most every quarter: a quick
// answer never pays for it, and a byte found there restarts the limit at most
// a quarter of it late.
bool sockets_received(TransferState& st, Clock::time_point now) {
  const auto quarter = st.limits->read_timeout / 4;
  if (now - st.last_activity < quarter || now - st.last_counted < quarter) {
    return false;
  }
  st.last_counted = now;
  std::optional<std::uint64_t> received;
  for (const curl_socket_t socket : st.sockets) {
    if (const auto n = received_bytes(socket)) {
      received = received.value_or(0) + *n;
    }
  }
  if (!received || received == st.last_received) {
    return false;
  }
  st.last_received = received;
  return true;
}

// libcurl calls this often while bytes move and about once a second while
// they do not, which bounds how late a stalled read is noticed. Any byte
// received counts as a read: the body bytes libcurl has taken in (before
// decoding) and, where the system tells, every byte the socket received, so a
// header line that comes a byte at a time is not a silence.
int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto& st = *static_cast<TransferState*>(user);
  const auto now = Clock::now();
  if (st.cancelled->load()) {
    st.abort = AbortReason::Cancelled;
    return 1;
  }
  if (uploaded != st.last_uploaded || downloaded != st.last_downloaded) {
    st.last_uploaded = uploaded;
    st.last_downloaded = downloaded;
    st.last_activity = now;
  }
  if (st.connected && sockets_received(st, now)) {
    st.last_activity = now;
  }
  if (st.connected && now - st.last_activity >= st.limits->read_timeout) {
    st.abort = AbortReason::Stalled;
    return 1;
  }
  return 0;
}

// The sockets libcurl opens and closes, so that their received bytes can be
// read while the transfer runs.
curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto& st = *static_cast<TransferState*>(user);
  const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
  if (socket != CURL_SOCKET_BAD) {
    st.sockets.push_back(socket);
  }
  return socket;
}

int on_close_socket(void* user, curl_socket_t socket) {
  auto& st = *static_cast<TransferState*>(user);
  std::erase(st.sockets, socket);
#ifdef _WIN32
  return ::closesocket(socket);
#else
  return ::close(socket);
#endif
}

std::string span_text(std::chrono::milliseconds span) {
  if (span.count() % 1000 == 0) {
    return std::to_string(span.count() / 1000) + " s";
  }
  return std::to_string(span.count()) + " ms";
}

bool is_socket_failure(CURLcode code) {
  return code == CURLE_COULDNT_CONNECT || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR ||
         code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE;
}

std::string describe_failure(CURL* curl, CURLcode code, const char* errbuf,
                             const TransferState& st) {
  if (code == CURLE_ABORTED_BY_CALLBACK && st.abort == AbortReason::Cancelled) {
    return "the request was cancelled because the console is closing";
  }
  if (code == CURLE_ABORTED_BY_CALLBACK && st.abort == AbortReason::Stalled) {
    return "operation timed out: no data received for " + span_text(st.limits->read_timeout);
  }
  if (code == CURLE_WRITE_ERROR && st.abort == AbortReason::TooLarge) {
    return "the response body is larger than " + std::to_string(kMaxResponseBody >> 20) + " MiB";
  }
  if (code == CURLE_WRITE_ERROR && st.abort == AbortReason::HeadersTooLarge) {
    return "the response headers are larger than " + std::to_string(kMaxResponseHeaderBytes >> 10) +
           " KiB";
  }
  if (code == CURLE_WRITE_ERROR && st.abort == AbortReason::TooManyHeaderLines) {
    return "the response has more than " + std::to_string(kMaxResponseHeaderLines) +
           " header lines";
  }
  if (code == CURLE_WRITE_ERROR && st.abort == AbortReason::CodingNotOffered) {
    return "the response uses the content coding `" + st.header_block.refused_coding() +
           "`, which the request did not offer (gzip, deflate)";
  }
  long os_errno = 0;
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
  if (os_errno != 0 && is_socket_failure(code)) {
    const auto message = std::error_code(static_cast<int>(os_errno), std::system_category());
    return "Io Error: " + message.message() + " (os error " + std::to_string(os_errno) + ")";
  }
  if (errbuf[0] != '\0') {
    return errbuf;
  }
  return curl_easy_strerror(code);
}

void cleanup_curl(CURL* curl) noexcept {
  curl_easy_cleanup(curl);
}
void free_list(curl_slist* list) noexcept {
  curl_slist_free_all(list);
}
using CurlOwner = Owner<CURL*, &cleanup_curl>;
using HeaderList = Owner<curl_slist*, &free_list>;

// The header list as libcurl takes it: "name: value", or "name;" for a value
// that is empty or only white space (libcurl drops "name:   " as a request to
// remove the header; the peer trims the white space anyway). Its own defaults
// that we do not want are switched off with "name:".
HeaderList header_list(const OutgoingRequest& request) {
  curl_slist* list = nullptr;
  bool has_content_type = false;
  for (const auto& h : request.headers) {
    has_content_type = has_content_type || h.name == "content-type";
    const std::string line =
        trim_header_space(h.value).empty() ? h.name + ";" : h.name + ": " + h.value;
    list = curl_slist_append(list, line.c_str());
  }
  list = curl_slist_append(list, "Expect:");
  if (!has_content_type) {
    list = curl_slist_append(list, "Content-Type:");
  }
  return HeaderList(list);
}

void set_method_and_body(CURL* curl, const OutgoingRequest& request) {
  const std::string& method = request.method;
  if (request.body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body->size()));
    if (method == "POST") {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    return;
  }
  // Without a body, POST goes out like any other method: libcurl's own POST
  // would add "Content-Length: 0".
  if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
}

} // namespace

std::string network_error(std::string_view description) {
  return "Network Error: " + std::string(description);
}

Result<RawResponse> transfer(const OutgoingRequest& request, const TransferLimits& limits,
                             const std::atomic<bool>& cancelled) {
  init_curl_once();
  if (cancelled.load()) {
    return Error{network_error("the request was cancelled because the console is closing")};
  }
  // Before the handle: its clean-up may still close a socket through `st`.
  TransferState st;
  const CurlOwner handle(curl_easy_init());
  if (!handle) {
    return Error{network_error("could not set up the HTTP client")};
  }
  CURL* curl = handle.get();
  st.limits = &limits;
  st.cancelled = &cancelled;
  char errbuf[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // The proxy variables apply to every host but the loopback ones ("" turns
  // libcurl's proxy off, the environment's included).
  if (is_loopback_url(request.url.c_str())) {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
  }
  // Decodes gzip and deflate bodies; the matching request header is in the list.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(limits.connect_timeout.count()));
  if (limits.deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*limits.deadline - Clock::now());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max<long>(1, static_cast<long>(left.count())));
  }
  auto headers = header_list(request);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  set_method_and_body(curl, request);

  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &st);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &st);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, on_connected);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &st);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &st);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, on_close_socket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &st);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &st);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    return Error{network_error(describe_failure(curl, code, errbuf, st))};
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &st.response.status);
  st.response.headers = std::move(st.header_block.fields());
  char* location = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
      location != nullptr) {
    st.response.redirect_url = location;
  }
  return std::move(st.response);
}

} // namespace tovanel::http
