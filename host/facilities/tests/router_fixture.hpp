#pragma once
// The console's facility router over a fake shell and a data folder of its
// own, on either platform: the fixture of the router tests.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/common/json.hpp"
#include "host/config/host_config.hpp"
#include "host/facilities/console_modules.hpp"
#include "host/facilities/platform_paths.hpp"

namespace tovanel::facilities::router_test {

namespace fs = std::filesystem;
using commands::Reply;
using json = tovanel::Json;

class FakeHost final : public HostPort {
public:
  void run_script(const std::string& script) override { scripts.push_back(script); }
  WindowState window_state() const override { return state; }
  // front() needs at least one monitor, so a test must not empty the list.
  std::optional<MonitorInfo> current_monitor() const override { return monitors.front(); }
  // Gives the null monitor answer, while current_monitor() gives a filled one.
  std::optional<MonitorInfo> primary_monitor() const override { return std::nullopt; }
  std::vector<MonitorInfo> available_monitors() const override { return monitors; }
  std::string shell_version() const override { return "2.50.6"; }

  std::vector<std::string> scripts;
  WindowState state;
  std::vector<MonitorInfo> monitors{{"Xvfb", {0, 0}, {1280, 1024}, 1.0},
                                    {"Side", {1280, 0}, {800, 600}, 2.0}};
};

// The console's own configuration for this platform, its local data folder
// under `data_home` (XDG_DATA_HOME on Linux, %LOCALAPPDATA% on Windows).
inline config::HostConfig console_config(const fs::path& data_home) {
  const std::string home = path_text(data_home);
  auto config =
      config::build_host_config(config::console_config_texts(), config::build_platform(),
                                [home](std::string_view name) -> std::optional<std::string> {
                                  if (name == "XDG_DATA_HOME" || name == "LOCALAPPDATA") {
                                    return home;
                                  }
                                  // Every other variable reads as unset, so the machine's own
                                  // environment does not enter through this lookup.
                                  return std::nullopt;
                                });
  EXPECT_TRUE(config) << config.error();
  return std::move(config.value());
}

// Only composes a name and creates nothing; the random number keeps separate runs apart.
inline fs::path fresh_folder(std::string_view prefix) {
  return fs::temp_directory_path() /
         path_from_text(std::string(prefix) + std::to_string(std::random_device{}()));
}

class Router : public ::testing::Test {
protected:
  Router()
      // A name beyond ASCII, as a user's folder may have ("C:\Users\Müller").
      : data_home(fresh_folder("tovanel-router-M\u00fcller-")),
        data(data_home / "Silvanode.Desktop"),
        router(console_router(console_config(data_home), host,
                              [this](const std::string& link) -> Result<void> {
                                opened.push_back(link);
                                if (fail_open) {
                                  return Error{"Failed to execute child process “xdg-open” (No "
                                               "such file or directory)"};
                                }
                                return {};
                              })) {}
  ~Router() override {
    std::error_code ec;
    fs::remove_all(data_home, ec);
  }

  // The answer, also when it comes from another thread (Fs, Http).
  Reply call(const std::string& module, json message) {
    struct Answers {
      std::mutex mutex;
      std::condition_variable arrived;
      std::optional<Reply> answer;
      int count = 0;
    };
    const auto answers = std::make_shared<Answers>();
    router.dispatch(module, message, [answers](Reply r) {
      const std::lock_guard lock(answers->mutex);
      answers->answer = std::move(r);
      ++answers->count;
      answers->arrived.notify_all();
    });
    std::unique_lock lock(answers->mutex);
    answers->arrived.wait_for(lock, std::chrono::seconds(30), [&] { return answers->count > 0; });
    EXPECT_EQ(answers->count, 1) << module << " " << message.dump();
    return answers->answer.value_or(Reply::failure("no answer"));
  }

  FakeHost host;
  fs::path data_home;
  fs::path data;
  std::vector<std::string> opened; // the links Shell handed to the opener
  bool fail_open = false;
  // Declared last, so it is built after the host, paths and launch fields it uses and destroyed
  // before them.
  FacilityRouter router;
};

} // namespace tovanel::facilities::router_test
