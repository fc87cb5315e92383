#include "host/commands/reply_script.hpp"

#include <memory>

namespace tovanel::commands {

namespace {

// Receives the ASCII JSON text from the JSON writer and puts it into a
// single-quoted script string as it comes: a large response body is not
// written apart and copied in afterwards. Without a target it only counts.
class ScriptStringWriter final : public nlohmann::detail::output_adapter_protocol<char> {
public:
  explicit ScriptStringWriter(std::string* out) : out_(out) {}

  void write_character(char c) override { write_characters(&c, 1); }

  // Runs of plain characters go in whole; "\\" and "'" get a backslash.
  void write_characters(const char* s, std::size_t length) override {
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
      if (s[i] != '\\' && s[i] != '\'') {
        continue;
      }
      ++size_;
      if (out_ != nullptr) {
        out_->append(s + start, i - start);
        out_->push_back('\\');
      }
      start = i;
    }
    size_ += length;
    if (out_ != nullptr) {
      out_->append(s + start, length - start);
    }
  }

  std::size_t size() const { return size_; }

private:
  std::string* out_;
  std::size_t size_ = 0;
};

constexpr std::string_view kOpen = "JSON.parse('";
constexpr std::string_view kClose = "')";

std::size_t write_value(std::string* out, const Json& value) {
  if (out != nullptr) {
    out->append(kOpen);
  }
  auto writer = std::make_shared<ScriptStringWriter>(out);
  nlohmann::detail::serializer<Json> json_writer(writer, ' ', Json::error_handler_t::replace);
  json_writer.dump(value, false, true, 0);
  if (out != nullptr) {
    out->append(kClose);
  }
  return kOpen.size() + writer->size() + kClose.size();
}

// A text as a double-quoted script string (the names and warnings the host
// writes itself).
std::string quoted(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', true, Json::error_handler_t::replace);
}

} // namespace

std::string script_value(const Json& value) {
  std::string out;
  write_value(&out, value);
  return out;
}

std::size_t script_value_size(const Json& value) {
  return write_value(nullptr, value);
}

std::string page_call_script(std::string_view function_name, const Json& value,
                             std::string_view missing) {
  std::string script = "(function(){var f=window[";
  script += quoted(function_name);
  script += "];if(typeof f===\"function\"){f(";
  write_value(&script, value);
  script += ");}else{console.warn(";
  script += quoted(missing);
  script += ");}})();";
  return script;
}

std::string reply_script(std::uint32_t handle, const Json& value) {
  const std::string name = "_" + std::to_string(handle);
  return page_call_script(name, value,
                          "[Tovanel] Callback " + name +
                              " not found: the page was reloaded while the host was still "
                              "working on the call.");
}

std::string console_error_script(std::string_view text) {
  std::string script = "console.error(";
  write_value(&script, Json(std::string(text)));
  script += ");";
  return script;
}

} // namespace tovanel::commands
