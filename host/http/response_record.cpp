#include "host/http/response_record.hpp"

#include "host/common/utf8.hpp"

namespace tovanel::http {
namespace {

Result<nlohmann::json> body_value(const std::string& body, ResponseType type) {
  switch (type) {
  case ResponseType::Json:
    try {
      return nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception& e) {
      std::string what = e.what();
      // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
      if (auto end = what.find("] ");
          !what.empty() && what.front() == '[' && end != std::string::npos) {
        what.erase(0, end + 2);
      }
      return Error{network_error(what)};
    }
  case ResponseType::Text:
    return nlohmann::json(replace_invalid_utf8(body));
  case ResponseType::Binary: {
    nlohmann::json bytes = nlohmann::json::array();
    for (const char c : body) {
      bytes.push_back(static_cast<unsigned char>(c));
    }
    return bytes;
  }
  }
  return Error{network_error("unknown response type")};
}

} // namespace

Result<nlohmann::json> response_record(const std::string& url, const RawResponse& response,
                                       ResponseType type) {
  auto data = body_value(response.body, type);
  if (!data) {
    return data;
  }
  nlohmann::json headers = nlohmann::json::object();
  nlohmann::json raw = nlohmann::json::object();
  for (const auto& h : response.headers) {
    // Names and values are bytes on the wire; the page gets valid text.
    const std::string name = replace_invalid_utf8(h.name);
    const std::string value = replace_invalid_utf8(h.value);
    headers[name] = value;
    raw[name].push_back(value);
  }
  return nlohmann::json{{"url", replace_invalid_utf8(url)},
                        {"status", response.status},
                        {"headers", std::move(headers)},
                        {"rawHeaders", std::move(raw)},
                        {"data", std::move(data.value())}};
}

} // namespace tovanel::http
