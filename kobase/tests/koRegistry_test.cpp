#include "koRegistry.h"
#include "killed_saves.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every test gets its own settings store, through $VARZEL_REGISTRY.
class koRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument overwrites any value already set, so the store is always this test's
    // temporary directory.
    setenv("VARZEL_REGISTRY", _temp.path().c_str(), 1);
    koRegistry::setCompanyName("Kestova");
    koRegistry::setProductName("Varzel Software (03.11.11)");
    // Writes and reads through _registry need this key open; without it they fail or give
    // defaults.
    ASSERT_TRUE(_registry.createKey("1.1.1.1", koRegistry::CurrentUser));
  }
  void TearDown() override {
    // Sets the names back so a later test does not inherit this fixture's company and product.
    koRegistry::setCompanyName("Company");
    koRegistry::setProductName("Product");
    unsetenv("VARZEL_REGISTRY");
  }

  koTempDir _temp;
  koRegistry _registry;
};

TEST_F(koRegistryTest, ValuesRoundTrip) {
  EXPECT_TRUE(_registry.writeUInt("Sender", "Port", 8100));
  EXPECT_TRUE(_registry.writeString("Sender", "Address", "234.5.6.7"));
  EXPECT_EQ(_registry.readUInt("sender", "PORT", 1), 8100u);
  EXPECT_STREQ(_registry.readString("Sender", "Address", "x").c_str(), "234.5.6.7");

  // Each name is read as a number and as text, with defaults 5 and "d"; a value answers only to
  // the type it was written as.
  const struct {
    const char* name;
    unsigned asUInt;     // default 5
    const char* asText;  // default "d"
  } reads[] = {
      {"Missing", 5, "d"},
      {"Port", 8100, "d"},           // a number is no text
      {"Address", 5, "234.5.6.7"},   // a text is no number
  };
  for (const auto& r : reads) {
    EXPECT_EQ(_registry.readUInt("Sender", r.name, 5), r.asUInt) << r.name;
    EXPECT_STREQ(_registry.readString("Sender", r.name, "d").c_str(), r.asText) << r.name;
  }

  std::string longest(255, 'a');
  EXPECT_TRUE(_registry.writeString("Sender", "Long", longest.c_str()));
  EXPECT_STREQ(_registry.readString("Sender", "Long", "d").c_str(), longest.c_str());
  // A 256-character value is accepted by the write but reads back as the default, so 255 is the
  // longest that survives.
  EXPECT_TRUE(_registry.writeString("Sender", "Long", (longest + "b").c_str()));
  EXPECT_STREQ(_registry.readString("Sender", "Long", "d").c_str(), "d");

  EXPECT_TRUE(_registry.deleteValue("Sender", "Port"));
  EXPECT_EQ(_registry.readUInt("Sender", "Port", 3), 3u);
  EXPECT_TRUE(_registry.deleteSection("Sender"));
  EXPECT_STREQ(_registry.readString("Sender", "Address", "gone").c_str(), "gone");
}

TEST_F(koRegistryTest, KeyBelowTheProduct) {
  EXPECT_TRUE(_registry.writeUInt("Receiver", "Port", 1));
  std::ostringstream stored;
  stored << std::ifstream(_temp / "HKEY_CURRENT_USER.reg").rdbuf();
  EXPECT_NE(stored.str().find("Software\\Kestova\\Varzel Software (03.11.11)\\1.1.1.1\\Receiver"), std::string::npos)
      << stored.str();

  // The product name set after constructing other still takes effect at createKey, and other then
  // finds none of this fixture's values.
  koRegistry other;  // another product sees nothing of it
  koRegistry::setProductName("Other");
  ASSERT_TRUE(other.createKey("1.1.1.1", koRegistry::CurrentUser));
  EXPECT_EQ(other.readUInt("Receiver", "Port", 9), 9u);
}

TEST_F(koRegistryTest, FailuresReadAsDefaults) {
  koRegistry fresh;
  EXPECT_FALSE(fresh.createKey("x", static_cast<koRegistry::RootKeyEnum>(5)));
  EXPECT_FALSE(fresh.closeKey());  // no key kept
  EXPECT_FALSE(fresh.writeUInt("Sender", "Port", 1));
  EXPECT_EQ(fresh.readUInt("Sender", "Port", 4), 4u);
  EXPECT_FALSE(fresh.deleteSection("Sender"));
  EXPECT_STREQ(fresh.readString("Sender", "Name", "d").c_str(), "d");

  // A failed createKey leaves the key already open, as the write after it shows.
  EXPECT_FALSE(_registry.createKey("x", static_cast<koRegistry::RootKeyEnum>(5)));  // changes nothing
  EXPECT_TRUE(_registry.writeUInt("Sender", "Port", 1));
  EXPECT_TRUE(_registry.closeKey());
  EXPECT_FALSE(_registry.closeKey());
  EXPECT_EQ(_registry.readUInt("Sender", "Port", 4), 4u);

  // The store is pointed below a regular file, where nothing can be created, so createKey fails.
  setenv("VARZEL_REGISTRY", (_temp / "HKEY_CURRENT_USER.reg/below-a-file").c_str(), 1);
  EXPECT_FALSE(fresh.createKey("1.1.1.1", koRegistry::CurrentUser));  // the store cannot be written
}

// A batch's values reach the store's file together, when it ends: a process
// killed at any point of its saves leaves all of one save or all of the one
// before.
TEST_F(koRegistryTest, KilledBatchesLeaveTheOldValuesOrTheNew) {
  constexpr int kValues = 30;
  const std::string hive = _temp / "HKEY_CURRENT_USER.reg";
  // Each save opens its own registry inside a batch, so all 30 values reach the file together when
  // the batch ends at the close of the lambda.
  auto save = [&](int generation) {
    koRegistry::Batch batch(koRegistry::CurrentUser);
    koRegistry registry;
    registry.createKey("1.1.1.1", koRegistry::CurrentUser);
    for (int i = 0; i < kValues; ++i)
      registry.writeUInt("Sender", koString("Value") + koString(i), static_cast<unsigned>(generation * 1000 + i));
  };
  auto stored = [&] {
    std::ostringstream text;
    text << std::ifstream(hive).rdbuf();
    return text.str();
  };
  std::vector<std::string> whole;  // the file after each generation's save
  for (int generation = 0; generation < 3; ++generation) {
    save(generation);
    whole.push_back(stored());
  }
  // The generations must differ in the file, or the check that a file matches some whole save
  // could not tell them apart.
  ASSERT_NE(whole[1], whole[2]);
  {
    // Inside the batch nothing reaches the file; reads see the batch.
    koRegistry::Batch batch(koRegistry::CurrentUser);
    EXPECT_TRUE(_registry.writeUInt("Sender", "Value0", 5));
    EXPECT_EQ(_registry.readUInt("Sender", "Value0", 1), 5u);
    EXPECT_EQ(stored(), whole[2]);
  }
  // Returns the file to generation 0, so the killed trials start from a known whole save.
  save(0);
  EXPECT_EQ(stored(), whole[0]);
  killDuringSaves(12, save, [&](int trial) {
    const std::string now = stored();
    EXPECT_NE(std::find(whole.begin(), whole.end(), now), whole.end()) << "trial " << trial << ":\n" << now;
  });
}

}  // namespace
