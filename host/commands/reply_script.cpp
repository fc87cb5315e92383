#include "host/commands/reply_script.hpp"

namespace tovanel::commands {

namespace {

// Appends the value's script-safe JSON text to `out`, written straight into
// it: a large response body is not built apart and copied in afterwards.
void append_script_json(std::string& out, const Json& value) {
  nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(out), ' ',
                                            Json::error_handler_t::replace);
  writer.dump(value, false, true, 0);
}

} // namespace

std::string script_json(const Json& value) {
  std::string out;
  append_script_json(out, value);
  return out;
}

std::string reply_script(std::uint32_t handle, const Json& value) {
  std::string name = "_";
  name += std::to_string(handle);
  std::string script = "(function(){var f=window[\"";
  script += name;
  script += "\"];if(typeof f===\"function\"){f(";
  append_script_json(script, value);
  script += ");}else{console.warn(\"[Tovanel] Callback ";
  script += name;
  script +=
      " not found: the page was reloaded while the host was still working on the call.\");}})();";
  return script;
}

std::string console_error_script(std::string_view text) {
  std::string script = "console.error(";
  append_script_json(script, Json(std::string(text)));
  script += ");";
  return script;
}

} // namespace tovanel::commands
