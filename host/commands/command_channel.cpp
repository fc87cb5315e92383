#include "host/commands/command_channel.hpp"

#include <atomic>
#include <exception>
#include <memory>

#include "host/commands/command_message.hpp"
#include "host/commands/command_table.hpp"
#include "host/commands/reply_script.hpp"
#include "host/common/json_fields.hpp"

namespace tovanel::commands {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

std::string script_for(std::uint32_t callback, std::uint32_t error, const Reply& reply) {
  return reply_script(reply.ok ? callback : error, reply.value);
}

void answer(const ScriptSink& page, const CommandMessage& message, const Reply& reply) {
  page(script_for(message.callback, message.error, reply));
}

Result<std::string> facility_module(const Json& body) {
  constexpr std::string_view kInvalid = "invalid facility message: ";
  auto module = string_field(body, "module");
  if (!module) {
    return Error{std::string(kInvalid) + module.error()};
  }
  if (find_member(body, "message") == nullptr) {
    return Error{std::string(kInvalid) + missing_field("message")};
  }
  return module;
}

} // namespace

CommandChannel::CommandChannel(FacilityDispatcher& facilities, MainThreadPoster post_to_main,
                               FolderShell folders)
    : facilities_(facilities), post_to_main_(std::move(post_to_main)),
      folders_(std::move(folders)) {}

void CommandChannel::handle(std::string_view text, const ScriptSink& page) {
  auto parsed = parse_command_message(text);
  if (!parsed) {
    page(console_error_script(parsed.error()));
    return;
  }
  const CommandMessage& message = parsed.value();

  try {
    if (message.cmd == kFacilityCommand) {
      auto module = facility_module(message.body);
      if (!module) {
        answer(page, message, Reply::failure(module.error()));
        return;
      }
      // The reply may come from a worker, late, or (by mistake) twice: only the
      // first one reaches the page, always on the main thread.
      auto once = std::make_shared<std::atomic<bool>>(false);
      ReplyFn reply = [once, post = post_to_main_, page, callback = message.callback,
                       error = message.error](Reply r) {
        if (once->exchange(true)) {
          return;
        }
        post([page, script = script_for(callback, error, r)] { page(script); });
      };
      try {
        facilities_.dispatch(module.value(), message.body.at("message"), reply);
      } catch (const std::exception& e) {
        reply(Reply::failure(e.what()));
      }
      return;
    }
    if (message.cmd.starts_with(kPluginPrefix)) {
      answer(page, message,
             Reply::failure("plugin " + message.cmd.substr(kPluginPrefix.size()) + " not found"));
      return;
    }
    answer(page, message, run_command(message, folders_));
  } catch (const std::exception& e) {
    answer(page, message, Reply::failure(e.what()));
  }
}

} // namespace tovanel::commands
