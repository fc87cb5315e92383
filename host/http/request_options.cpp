/*
 * Checks and converts the JSON options of one HTTP request into a RequestOptions.
 * decode_request_options walks the members in a fixed order and returns the first error it meets,
 * so nothing is handed out half decoded. Headers, body and response type have decoders of their
 * own, which share the token check, the string map and the JSON field readers. Names and methods
 * are checked before their case is changed, so an error text shows the caller's spelling.
 */
#include "host/http/request_options.hpp"

#include <algorithm>
#include <cctype>

#include "host/common/json_fields.hpp"
#include "host/config/url/canonical_url.hpp"

namespace tovanel::http {
namespace {

bool is_token_char(unsigned char c) {
  if (std::isalnum(c) != 0) {
    return true;
  }
  constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  // The empty text needs its own test, as all_of is true for an empty range.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return is_token_char(c); });
}

std::string lower(std::string text) {
  for (auto& c : text) {
    // tolower is undefined for negative values other than EOF, and a plain char above 0x7F can be
    // negative, hence the cast.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string upper(std::string text) {
  for (auto& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

// An object whose every member is a string, in member order.
Result<std::vector<NameValue>> string_map(const Json& value, std::string_view name) {
  if (!value.is_object()) {
    return Error{wrong_type(name, value, "a map of strings")};
  }
  std::vector<NameValue> out;
  for (const auto& [key, v] : value.items()) {
    if (!v.is_string()) {
      // The text carries the path to the member: a number under the key a of query is reported as
      // query.a.
      return Error{wrong_type(std::string(name) + "." + key, v, "a string")};
    }
    out.emplace_back(key, v.get<std::string>());
  }
  return out;
}

Result<std::vector<HeaderField>> decode_headers(const Json& value) {
  auto pairs = string_map(value, "headers");
  if (!pairs) {
    return Error{pairs.error()};
  }
  std::vector<HeaderField> out;
  for (auto& [name, v] : pairs.value()) {
    if (!valid_header(name, v)) {
      return Error{"invalid header `" + name + "` `" + v + "`"};
    }
    HeaderField field{lower(name), std::move(v)};
    // With x-store given as "first" and later X-Store as "second", the field keeps its earlier
    // place and takes the value "second". Building the outgoing request relies on each name being
    // present once.
    auto same = std::find_if(out.begin(), out.end(),
                             [&](const HeaderField& h) { return h.name == field.name; });
    if (same != out.end()) {
      same->value = std::move(field.value); // the later one wins
    } else {
      out.push_back(std::move(field));
    }
  }
  return out;
}

Result<std::string> decode_bytes(const Json& payload) {
  if (!payload.is_array()) {
    return Error{wrong_type("payload", payload, "a sequence of bytes")};
  }
  std::string out;
  out.reserve(payload.size());
  for (const auto& b : payload) {
    // The range is checked on the 64-bit value before the cast to char, which would otherwise turn
    // 256 into 0 without notice.
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255) {
      return Error{wrong_type("payload", b, "a byte from 0 to 255")};
    }
    out.push_back(static_cast<char>(b.get<std::int64_t>()));
  }
  return out;
}

Result<RequestBody> decode_body(const Json& body) {
  if (!body.is_object()) {
    return Error{wrong_type("body", body, "a map with `type` and `payload`")};
  }
  auto type = string_field(body, "type");
  if (!type) {
    return Error{"`body`: " + type.error()};
  }
  // find is used instead of string_field because a payload may be of any JSON type. A null payload
  // counts as given, and with the type Json it is sent as the text null.
  auto payload_it = body.find("payload");
  if (payload_it == body.end()) {
    return Error{"`body`: " + missing_field("payload")};
  }
  const auto& payload = *payload_it;
  const std::string& kind = type.value();
  if (kind == "Json") {
    // The payload is written out again as compact text, so a string payload goes out with its
    // quotes.
    return RequestBody{payload.dump(), "application/json; charset=utf-8"};
  }
  if (kind == "Text") {
    if (!payload.is_string()) {
      return Error{wrong_type("payload", payload, "a string")};
    }
    return RequestBody{payload.get<std::string>(), ""};
  }
  if (kind == "Bytes") {
    auto bytes = decode_bytes(payload);
    if (!bytes) {
      return Error{bytes.error()};
    }
    return RequestBody{std::move(bytes.value()), ""};
  }
  if (kind == "Form") {
    if (!payload.is_object()) {
      return Error{"http form must be an object"};
    }
    std::vector<NameValue> fields;
    for (const auto& [name, v] : payload.items()) {
      if (!v.is_string()) {
        // A file part would name a file on this machine or carry one; the
        // form is sent URL-encoded, so only text fields have a meaning here.
        return Error{wrong_type("payload." + name, v, "a string (file parts are not supported)")};
      }
      fields.emplace_back(name, v.get<std::string>());
    }
    return RequestBody{form_urlencode(fields), "application/x-www-form-urlencoded"};
  }
  return Error{"`body`: unknown variant `" + kind +
               "`, expected one of `Json`, `Text`, `Bytes`, `Form`"};
}

Result<ResponseType> decode_response_type(const Json& options) {
  auto it = options.find("responseType");
  if (it == options.end() || it->is_null()) {
    return ResponseType::Json;
  }
  if (it->is_number_integer()) {
    const auto n = it->get<std::int64_t>();
    // The bounds must match the enumerators, since the cast itself would accept a number that
    // names none of them. 2.0 is stored as a float and ends in the type error below.
    if (n >= 1 && n <= 3) {
      return static_cast<ResponseType>(n);
    }
    return Error{"`responseType`: invalid value: integer `" + it->dump() +
                 "`, expected 1 (JSON), 2 (text) or 3 (bytes)"};
  }
  return Error{wrong_type("responseType", *it, "1, 2 or 3")};
}

} // namespace

bool valid_header(std::string_view name, std::string_view value) {
  if (!is_token(name)) {
    return false;
  }
  // A CR or LF in a value would end the header line and start another one. Through the cast, bytes
  // from 0x80 up compare as large numbers and pass, so UTF-8 text is accepted.
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7F;
  });
}

Result<RequestOptions> decode_request_options(const Json& options) {
  if (!options.is_object()) {
    return Error{wrong_type("options", options, "a map")};
  }
  RequestOptions out;

  auto method = string_field(options, "method");
  if (!method) {
    return Error{method.error()};
  }
  if (!is_token(method.value())) {
    return Error{"invalid HTTP method `" + method.value() + "`"};
  }
  out.method = upper(std::move(method.value()));

  auto url = string_field(options, "url");
  if (!url) {
    return Error{url.error()};
  }
  auto canonical = config::canonical_url(url.value());
  if (!canonical) {
    return Error{canonical.error()};
  }
  out.url = std::move(canonical.value());

  // A null member is treated like an absent one, here and for headers and body, and leaves the
  // default in out.
  if (auto q = options.find("query"); q != options.end() && !q->is_null()) {
    auto pairs = string_map(*q, "query");
    if (!pairs) {
      return Error{pairs.error()};
    }
    out.query = std::move(pairs.value());
  }
  if (auto h = options.find("headers"); h != options.end() && !h->is_null()) {
    auto headers = decode_headers(*h);
    if (!headers) {
      return Error{headers.error()};
    }
    out.headers = std::move(headers.value());
  }
  if (auto b = options.find("body"); b != options.end() && !b->is_null()) {
    auto body = decode_body(*b);
    if (!body) {
      return Error{body.error()};
    }
    out.body = std::move(body.value());
  }
  auto timeout = optional_seconds_field(options, "timeout");
  if (!timeout) {
    return Error{timeout.error()};
  }
  out.timeout = timeout.value();
  auto response_type = decode_response_type(options);
  if (!response_type) {
    return Error{response_type.error()};
  }
  out.response_type = response_type.value();
  return out;
}

} // namespace tovanel::http
