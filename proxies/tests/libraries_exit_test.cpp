// Every engine and proxy library lets a process end normally when its caller
// never calls Shutdown: a program that starts one and returns from main
// ends with 0, in time.
#include <gtest/gtest.h>

#include <string>

#include "host_process.h"
#include "netns_test.h"
#include "proxy_testing.h"

using namespace proxytest;
using namespace std::chrono_literals;

namespace {

TEST(LibrariesWithoutShutdown, TheProcessEndsWithZero) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const struct {
    const char* library;
    const char* prefix;
    const char* initialize;  // "owner": Initialize takes an owner window
  } rows[] = {
      {VZ_ORRIN, "Orrin", "owner"},       {VZ_PELLAM, "Pellam", "owner"},       {VZ_TESSEL, "Tessel", "none"},
      {VZ_ORRINPROXY, "Orrin", "none"},   {VZ_PELLAMPROXY, "Pellam", "none"},   {VZ_TESSELPROXY, "Tessel", "none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.library);
    HostProcess caller(0, {VZ_CALLER, row.library, row.prefix, row.initialize});
    ASSERT_TRUE(caller.started());
    EXPECT_TRUE(caller.waitForLine("started", 60s));
    EXPECT_EQ(caller.waitForExit(60s), 0) << "134: aborted at exit, -1: did not end";
  }
}

}  // namespace
