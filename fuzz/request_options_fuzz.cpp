// Any JSON as the options of "httpRequest" and of "createClient", decoded
// only: nothing is sent. Decoding must not crash or throw, and what it accepts
// must be what the transfer relies on: an upper-case token method, a canonical
// URL, valid lower-case headers each named once; the completed request must
// carry "connection: close" and each header name once, with a content-length
// that matches its body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "host/common/json.hpp"

#include "host/config/host_config.hpp"
#include "host/config/url/canonical_url.hpp"
#include "host/http/client_registry.hpp"
#include "host/http/form_encoding.hpp"
#include "host/http/outgoing_request.hpp"
#include "host/http/request_options.hpp"

namespace {

using namespace tovanel::http;

[[noreturn]] void fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "%s\ninput: %.*s\n", what.c_str(), static_cast<int>(input.size()),
               input.data());
  std::abort();
}

const std::string* header(const OutgoingRequest& request, std::string_view name) {
  for (const auto& h : request.headers) {
    if (h.name == name) {
      return &h.value;
    }
  }
  return nullptr;
}

void check_outgoing(const OutgoingRequest& request, std::string_view input) {
  std::set<std::string> names;
  for (const auto& h : request.headers) {
    if (!names.insert(h.name).second) {
      fail("header `" + h.name + "` sent twice", input);
    }
    if (h.value.find_first_of("\r\n") != std::string::npos) {
      fail("line break in header `" + h.name + "`", input);
    }
  }
  const std::string* connection = header(request, "connection");
  if (connection == nullptr || *connection != "close") {
    fail("connection is not close", input);
  }
  const std::string* length = header(request, "content-length");
  if (request.body.has_value() != (length != nullptr) ||
      (length != nullptr && *length != std::to_string(request.body->size()))) {
    fail("content-length does not match the body", input);
  }
  if (request.url.find('#') != std::string::npos) {
    fail("fragment sent: " + request.url, input);
  }
  if (header(request, "transfer-encoding") != nullptr) {
    fail("a given transfer-encoding is sent", input);
  }
}

void check_decoded(const RequestOptions& options, std::string_view input) {
  for (const char c : options.method) {
    if (c >= 'a' && c <= 'z') {
      fail("method not upper-cased: " + options.method, input);
    }
  }
  const auto again = tovanel::config::canonical_url(options.url);
  if (!again || again.value() != options.url) {
    fail("URL not in canonical form: " + options.url, input);
  }
  std::set<std::string> names;
  for (const auto& h : options.headers) {
    if (!valid_header(h.name, h.value) || !names.insert(h.name).second) {
      fail("header `" + h.name + "` invalid or repeated", input);
    }
    for (const char c : h.name) {
      if (c >= 'A' && c <= 'Z') {
        fail("header name not lower-cased: " + h.name, input);
      }
    }
  }

  const OutgoingRequest request = build_outgoing_request(
      options, "TovanelAgent/" + tovanel::config::console_config_texts().version);
  check_outgoing(request, input);
  // A redirect to another origin, for each redirect status.
  for (long status : {301L, 302L, 303L, 307L, 308L}) {
    check_outgoing(redirected_request(request, status, "http://127.0.0.2:9000/next#f"), input);
  }
  (void)append_query(options.url, options.query);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Read the way the command channel reads the page's messages.
  const auto parsed = tovanel::parse_json(input);
  if (!parsed) {
    return 0;
  }
  const tovanel::Json& options = parsed.value();
  try {
    if (auto decoded = decode_request_options(options)) {
      check_decoded(decoded.value(), input);
    }
    (void)decode_client_settings(&options);
  } catch (const std::exception& e) {
    // The facility answers a throw with an error, but a decoder should not throw.
    fail(std::string("decoder threw: ") + e.what(), input);
  }
  return 0;
}
