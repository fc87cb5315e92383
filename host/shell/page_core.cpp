#include "host/shell/page_core.hpp"

#include <iostream>

#include "host/common/printable.hpp"
#include "host/shell/page_policy.hpp"
#include "host/shell/private_origin.hpp"

namespace tovanel::shell {

PageCore::PageCore(PageSetup setup, ResourceHandler resources, MessageHandler messages,
                   LineWriter lines, PageFailureRule::Clock now)
    : setup_(std::move(setup)), start_url_(origin_page_url(setup_.origin, setup_.start_page)),
      resources_(std::move(resources)), messages_(std::move(messages)), lines_(std::move(lines)),
      failures_(std::move(now)) {}

Result<assets::AssetResponse> PageCore::resource(std::string_view url) const {
  if (closed_) {
    return Error{std::string(kClosedResourceRefusal)};
  }
  if (!is_origin_url(setup_.origin, url)) {
    return Error{"not an address of the console: " + escape_controls(url)};
  }
  return resources_(url, setup_.origin);
}

bool PageCore::navigation(std::string_view url) const {
  if (accept_navigation(setup_.origin, url)) {
    return true;
  }
  lines_(navigation_refusal(url));
  return false;
}

void PageCore::new_window(std::string_view url) const {
  lines_(navigation_refusal(url));
}

bool PageCore::download(std::string_view url) const {
  if (setup_.rules.downloads) {
    return true;
  }
  lines_(download_refusal(url));
  return false;
}

void PageCore::message(std::string_view document_url, bool is_text, std::string_view text) const {
  if (closed_) {
    return; // the channel may already be gone with the window
  }
  if (auto refused = message_refusal(setup_.origin, document_url, is_text)) {
    lines_(*refused);
    return;
  }
  if (messages_) {
    messages_(text);
  }
}

void PageCore::frame_message() const {
  lines_(frame_message_refusal());
}

PageFailureAction::Step PageCore::process_ended(PageProcessEnd why) {
  return closed_ ? PageFailureAction::carry_on : act(failures_.process_ended(why));
}

PageFailureAction::Step PageCore::unresponsive() {
  return closed_ ? PageFailureAction::carry_on : act(failures_.unresponsive());
}

void PageCore::responsive() {
  failures_.responsive();
}

PageFailureAction::Step PageCore::act(PageFailureAction action) {
  if (action.step == PageFailureAction::reload) {
    lines_(action.line);
  } else if (action.step == PageFailureAction::end_run) {
    fail(std::move(action.line));
  }
  return action.step;
}

void PageCore::fail(std::string why) {
  if (!failure_) {
    failure_ = std::move(why);
  }
}

LineWriter standard_error_lines() {
  return [](std::string_view line) { std::cerr << line << std::endl; };
}

} // namespace tovanel::shell
