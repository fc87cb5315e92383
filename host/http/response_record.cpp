#include "host/http/response_record.hpp"

#include <cstddef>
#include <unordered_map>

#include "host/commands/reply_script.hpp"
#include "host/common/refusal.hpp"
#include "host/common/utf8.hpp"

namespace tovanel::http {
namespace {

constexpr std::string_view kTheResponse = "the response";

Error script_too_large() {
  return Error{network_error(too_large_for_page(kTheResponse, script_text_over(kMaxReplyScript)))};
}

Error too_many_values() {
  return Error{network_error(too_large_for_page(
      kTheResponse, "its body holds more than " + std::to_string(kMaxReplyValues) + " values"))};
}

// Counts the values of a JSON text without building them, and stops at the
// first one over the bound.
class ValueCounter {
public:
  bool over() const { return count_ > kMaxReplyValues; }

  bool null() { return add(); }
  bool boolean(bool) { return add(); }
  bool number_integer(Json::number_integer_t) { return add(); }
  bool number_unsigned(Json::number_unsigned_t) { return add(); }
  bool number_float(Json::number_float_t, const std::string&) { return add(); }
  bool string(std::string&) { return add(); }
  bool binary(Json::binary_t&) { return add(); }
  bool start_object(std::size_t) { return add(); }
  bool key(std::string&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return add(); }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false; // the real parse below gives the error
  }

private:
  bool add() { return ++count_ <= kMaxReplyValues; }
  std::size_t count_ = 0;
};

// A JSON text of n bytes holds at most n / 2 + 1 values ("[0,0,...]"), so
// only a long body needs counting.
bool holds_too_many_values(const std::string& body) {
  if (body.size() / 2 + 1 <= kMaxReplyValues) {
    return false;
  }
  ValueCounter counter;
  Json::sax_parse(body, &counter, nlohmann::detail::input_format_t::json, false);
  return counter.over();
}

Result<Json> body_value(std::string&& body, ResponseType type) {
  switch (type) {
  case ResponseType::Json: {
    if (holds_too_many_values(body)) {
      return too_many_values();
    }
    auto value = parse_json(body);
    if (!value) {
      return Error{network_error(value.error())};
    }
    return value;
  }
  case ResponseType::Text: {
    // The usual body is valid already, and is handed on without a copy.
    if (is_valid_utf8(body)) {
      return Json(std::move(body));
    }
    // The replacement copies the text and can triple it: its cost is counted
    // first (the writer counts each invalid sequence as U+FFFD too).
    const Json raw(std::move(body));
    if (commands::script_value_size(raw) > kMaxReplyScript) {
      return script_too_large();
    }
    return Json(replace_invalid_utf8(raw.get_ref<const std::string&>()));
  }
  case ResponseType::Binary: {
    if (body.size() > kMaxReplyValues) {
      return too_many_values();
    }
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
  Json record{{"url", replace_invalid_utf8(url)},
              {"status", response.status},
              {"headers", std::move(headers)},
              {"rawHeaders", std::move(raw)},
              {"data", std::move(data.value())}};
  // Counted, not written: a reply over the bound costs no script at all.
  if (commands::script_value_size(record) > kMaxReplyScript) {
    return script_too_large();
  }
  return record;
}

} // namespace tovanel::http
