#include "host/commands/reply_script.hpp"

namespace tovanel::commands {

std::string script_json(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string reply_script(std::uint32_t handle, const Json& value) {
  std::string name = "_";
  name += std::to_string(handle);
  std::string script = "(function(){var f=window[\"";
  script += name;
  script += "\"];if(typeof f===\"function\"){f(";
  script += script_json(value);
  script += ");}else{console.warn(\"[Tovanel] Callback ";
  script += name;
  script +=
      " not found: the page was reloaded while the host was still working on the call.\");}})();";
  return script;
}

std::string console_error_script(std::string_view text) {
  std::string script = "console.error(";
  script += script_json(Json(std::string(text)));
  script += ");";
  return script;
}

} // namespace tovanel::commands
