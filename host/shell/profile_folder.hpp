#pragma once
// Where the web view keeps its profile (local storage, cookies, caches): a
// subfolder of the application's local data folder, outside what the page may
// reach through the Files facility. Earlier versions kept the profile directly
// in the data folder; the first start of this version moves it, so that the
// stored Agent address survives.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tovanel::shell {

struct SettledProfile {
  std::filesystem::path folder; // the web view's profile folder for this run
  std::string diagnostic;       // why the earlier place is kept; empty when all went well
};

/// Makes `profile` the web view's profile folder. When it does not exist yet
/// and `data_folder` holds any of `earlier_entries` (what the web view keeps
/// in its profile folder), those are moved into it: one by one into a
/// staging folder beside it (see staging_folder), which then takes its
/// name, so that a move cut short is finished at the next start. When a move
/// fails, everything goes back, `data_folder` stays the profile folder and
/// the diagnostic says why: the profile is never split or lost. Holds a lock
/// on `data_folder` meanwhile, so that programs started together take turns.
SettledProfile settle_profile(const std::filesystem::path& data_folder,
                              const std::filesystem::path& profile,
                              std::span<const std::string_view> earlier_entries);

/// The staging folder of a move into `profile`: its name with ".moving" added.
std::filesystem::path staging_folder(const std::filesystem::path& profile);

} // namespace tovanel::shell
