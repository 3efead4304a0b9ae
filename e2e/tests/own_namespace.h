// What the system tests share: each case runs again, as a process of its
// own, in a network namespace of its own (its programs use the default
// groups and ports), and keeps its files in a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "system_rig.h"

namespace e2e {

// Set in the process that runs a case inside its namespace.
inline constexpr const char* kInside = "VARZEL_E2E_SCENARIO";

inline std::string currentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Runs the current test again in a network namespace of its own, incoming
// UDP datagrams dropped at `lossPercent`; its exit code.
inline int runInOwnNamespace(int lossPercent) {
  std::vector<std::string> arguments;
  if (lossPercent > 0) arguments = {"--loss", std::to_string(lossPercent)};
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  arguments.insert(arguments.end(), {"--", self, "--gtest_brief=1", "--gtest_also_run_disabled_tests",
                                     "--gtest_filter=" + currentTestName()});
  Program inside(VZ_NETNS_RUN, arguments, {std::string(kInside) + "=1"}, "");
  return inside.waitForExit(std::chrono::minutes(3));
}

// The scenario's folder below the test's output folder.
inline std::string scenarioFolder() {
  std::string name = currentTestName();
  for (char& c : name)
    if (c == '/') c = '_';
  return std::string(VZ_TEST_OUTPUT_DIR) + "/scenarios/" + name;
}

}  // namespace e2e
