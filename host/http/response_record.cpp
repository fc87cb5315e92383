#include "host/http/response_record.hpp"

#include <cstddef>
#include <unordered_map>

#include "host/common/utf8.hpp"

namespace tovanel::http {
namespace {

Result<Json> body_value(std::string&& body, ResponseType type) {
  switch (type) {
  case ResponseType::Json: {
    auto value = parse_json(body);
    if (!value) {
      return Error{network_error(value.error())};
    }
    return value;
  }
  case ResponseType::Text:
    // The usual body is valid already, and is handed on without a copy.
    return Json(is_valid_utf8(body) ? std::move(body) : replace_invalid_utf8(body));
  case ResponseType::Binary: {
    Json bytes = Json::array();
    for (const char c : body) {
      bytes.push_back(static_cast<unsigned char>(c));
    }
    return bytes;
  }
  }
  return Error{network_error("unknown response type")};
}

} // namespace

Result<Json> response_record(const std::string& url, RawResponse response, ResponseType type) {
  auto data = body_value(std::move(response.body), type);
  if (!data) {
    return data;
  }
  // Names in the order they first came. The index keeps this linear in the
  // number of header lines, however many a server sends.
  Json headers = Json::object();
  Json raw = Json::object();
  auto& last = headers.get_ref<Json::object_t&>();
  auto& all = raw.get_ref<Json::object_t&>();
  std::unordered_map<std::string, std::size_t> index;
  for (const auto& h : response.headers) {
    // Names and values are bytes on the wire; the page gets valid text.
    std::string name = replace_invalid_utf8(h.name);
    std::string value = replace_invalid_utf8(h.value);
    auto [at, added] = index.try_emplace(name, last.size());
    if (added) {
      last.emplace_back(name, value);
      all.emplace_back(std::move(name), Json::array());
    } else {
      (last.begin() + static_cast<std::ptrdiff_t>(at->second))->second = value;
    }
    (all.begin() + static_cast<std::ptrdiff_t>(at->second))->second.push_back(std::move(value));
  }
  return Json{{"url", replace_invalid_utf8(url)},
              {"status", response.status},
              {"headers", std::move(headers)},
              {"rawHeaders", std::move(raw)},
              {"data", std::move(data.value())}};
}

} // namespace tovanel::http
