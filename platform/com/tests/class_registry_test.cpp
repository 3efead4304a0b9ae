// Filter entries written to and read back from the settings store.
#include "class_registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "settings_store.h"

namespace {

using namespace platform::com;
using platform::settings::Hive;
using platform::settings::Store;

constexpr CLSID kCategory = guid("{2F7E1A6B-8C44-4F0D-A1B3-5E9C7D2B4A60}");
constexpr CLSID kFilterA = guid("{A1000000-0000-4000-8000-000000000001}");
constexpr CLSID kFilterB = guid("{B2000000-0000-4000-8000-000000000002}");
constexpr GUID kMajor = guid("{73646976-0000-0010-8000-00AA00389B71}");
constexpr GUID kSub = guid("{3234504D-0000-0010-8000-00AA00389B71}");

// Builds a filter with an input pin taking two media types and an output pin naming a peer filter
// and pin, so every pin field is stored and compared; the name is formed before instance is moved
// from.
FilterInfo sampleFilter(const CLSID& clsid, std::string instance = {}) {
  FilterInfo f;
  f.clsid = clsid;
  f.name = "Sample " + instance;
  f.merit = 0x600000;
  f.category = kCategory;
  f.instance = std::move(instance);
  PinInfo in;
  in.name = "In";
  in.rendered = true;
  in.many = true;
  in.mediaTypes = {{kMajor, kSub}, {kMajor, GUID_NULL}};
  PinInfo out;
  out.name = "Out";
  out.output = true;
  out.zero = true;
  out.connectsToFilter = kFilterB;
  out.connectsToPin = "In";
  f.pins = {in, out};
  return f;
}

class ClassRegistryTest : public ::testing::Test {
 protected:
  // Clearing the whole CLSID key gives each test an empty store; test_registry_root.cpp points the
  // store at a fresh temporary directory before any test runs.
  void SetUp() override { Store::instance().deleteKey(Hive::ClassesRoot, "CLSID"); }
  static std::string keyOf(const FilterInfo& f) {
    // Mirrors where an entry lives: under the category's Instance key, named by the instance text
    // or, when that is empty, by the braced class id.
    return "CLSID\\" + toString(kCategory) + "\\Instance\\" + (f.instance.empty() ? toString(f.clsid) : f.instance);
  }
};

TEST_F(ClassRegistryTest, FilterEntriesRoundTrip) {
  const FilterInfo a = sampleFilter(kFilterA);
  const FilterInfo b = sampleFilter(kFilterB, "Second codec");
  FilterInfo noPins = sampleFilter(kFilterB, "No pins");
  noPins.pins.clear();
  ASSERT_EQ(registerFilter(a), S_OK);
  ASSERT_EQ(registerFilter(b), S_OK);
  ASSERT_EQ(registerFilter(noPins), S_OK);
  // The expected order matches the key names compared byte by byte: "No pins" and "Second codec"
  // come before the opening brace of a class id.
  const auto read = enumerateFilters(kCategory);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], noPins);
  EXPECT_EQ(read[1], b);
  EXPECT_EQ(read[2], a);
  EXPECT_TRUE(enumerateFilters().empty());  // other category

  ASSERT_EQ(unregisterFilter(kFilterB, kCategory, "Second codec"), S_OK);
  // Removing an entry that is already gone is not an error but answers S_FALSE.
  EXPECT_EQ(unregisterFilter(kFilterB, kCategory, "Second codec"), S_FALSE);
  EXPECT_EQ(enumerateFilters(kCategory).size(), 2u);
}

TEST_F(ClassRegistryTest, RegisteringAgainReplacesTheEntry) {
  FilterInfo f = sampleFilter(kFilterA);
  ASSERT_EQ(registerFilter(f), S_OK);
  f.pins.pop_back();
  f.merit = 1;
  // Registering again with one pin fewer and a new merit must leave exactly the new entry.
  ASSERT_EQ(registerFilter(f), S_OK);
  const auto read = enumerateFilters(kCategory);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], f);
  // No stale Pin1 key survives, so registration replaces the entry's key rather than merging into
  // it.
  EXPECT_FALSE(Store::instance().keyExists(Hive::ClassesRoot, keyOf(f) + "\\Pin1"));
}

TEST_F(ClassRegistryTest, DamagedEntriesAreSkippedWhole) {
  Store& store = Store::instance();
  struct Case {
    const char* what;
    std::function<void(const std::string& key)> damage;
  } cases[] = {
      {"no class id", [&](const std::string& k) { store.deleteValue(Hive::ClassesRoot, k, "CLSID"); }},
      {"class id not a GUID", [&](const std::string& k) { store.writeString(Hive::ClassesRoot, k, "CLSID", "{xyz}"); }},
      {"merit as text", [&](const std::string& k) { store.writeString(Hive::ClassesRoot, k, "Merit", "high"); }},
      {"huge pin count", [&](const std::string& k) { store.writeDword(Hive::ClassesRoot, k, "PinCount", 0xFFFFFFFF); }},
      {"pin missing", [&](const std::string& k) { store.deleteKey(Hive::ClassesRoot, k + "\\Pin1"); }},
      {"flag out of range", [&](const std::string& k) { store.writeDword(Hive::ClassesRoot, k + "\\Pin0", "Output", 7); }},
      {"huge type count",
       [&](const std::string& k) { store.writeDword(Hive::ClassesRoot, k + "\\Pin0", "TypeCount", 100000); }},
      {"type missing", [&](const std::string& k) { store.deleteKey(Hive::ClassesRoot, k + "\\Pin0\\Type1"); }},
      {"bad subtype",
       [&](const std::string& k) { store.writeString(Hive::ClassesRoot, k + "\\Pin0\\Type0", "SubType", ""); }},
  };
  const FilterInfo good = sampleFilter(kFilterA);
  // Each case starts from an empty store, registers a good and a damaged entry, breaks one value
  // of the damaged one, and expects enumeration to drop that entry alone.
  for (const Case& c : cases) {
    store.deleteKey(Hive::ClassesRoot, "CLSID");
    const FilterInfo damaged = sampleFilter(kFilterB);
    ASSERT_EQ(registerFilter(good), S_OK);
    ASSERT_EQ(registerFilter(damaged), S_OK);
    c.damage(keyOf(damaged));
    const auto read = enumerateFilters(kCategory);
    ASSERT_EQ(read.size(), 1u) << c.what;
    EXPECT_EQ(read[0], good) << c.what;
  }
}

TEST_F(ClassRegistryTest, ClassRecords) {
  // The threading model is not passed in, yet the record reads back as Both.
  ASSERT_EQ(registerClass(kFilterA, "A", "/opt/vz/a.so"), S_OK);
  const auto record = findClass(kFilterA);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->name, "A");
  EXPECT_EQ(record->module, "/opt/vz/a.so");
  EXPECT_EQ(record->threadingModel, "Both");
  EXPECT_EQ(unregisterClass(kFilterA), S_OK);
  EXPECT_FALSE(findClass(kFilterA));
  // A second removal answers S_FALSE, as it does for filter entries.
  EXPECT_EQ(unregisterClass(kFilterA), S_FALSE);
}

}  // namespace
