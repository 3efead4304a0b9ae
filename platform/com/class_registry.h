// Class and filter registrations in the settings store (ClassesRoot hive):
//
//   CLSID\{clsid}                          "Name"
//   CLSID\{clsid}\InprocServer32           "Module" (absolute path), "ThreadingModel"
//   CLSID\{category}\Instance\{instance}   "FriendlyName", "CLSID", "Merit" (dword),
//                                           "PinCount" (dword)
//     ...\Pin<i>                           "Name", "Output", "Rendered", "Zero", "Many"
//                                           (dwords 0/1), "ConnectsToFilter", "ConnectsToPin",
//                                           "TypeCount" (dword)
//       ...\Type<j>                        "MajorType", "SubType"
//
// The store is the one $VARZEL_REGISTRY names (Store::instance). What is read
// back is outside input: a damaged filter entry is skipped whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "guid.h"
#include "types.h"

// The category of ordinary filters that the filter mapper searches.
inline constexpr CLSID CLSID_LegacyAmFilterCategory = platform::com::guid("{083863F1-70DE-11D0-BD40-00A0C911CE86}");

namespace platform::com {

inline constexpr unsigned kMaxRegisteredPins = 64;
inline constexpr unsigned kMaxRegisteredPinTypes = 64;

struct PinMediaType {
  GUID majorType;
  GUID subType;
  friend bool operator==(const PinMediaType&, const PinMediaType&) = default;
};

// A pin as registered, in the platform's field order (all given in tables).
struct PinInfo {
  std::string name;
  bool rendered = false;
  bool output = false;
  bool zero = false;
  bool many = false;
  CLSID connectsToFilter = GUID_NULL;
  std::string connectsToPin;
  std::vector<PinMediaType> mediaTypes;
  friend bool operator==(const PinInfo&, const PinInfo&) = default;
};

// A filter's entry: what the filter mapper and the device enumerator read.
struct FilterInfo {
  FilterInfo() = default;
  FilterInfo(const CLSID& clsid_, std::string name_, DWORD merit_, std::vector<PinInfo> pins_,
             const CLSID& category_ = CLSID_LegacyAmFilterCategory, std::string instance_ = {})
      : clsid(clsid_), name(std::move(name_)), merit(merit_), pins(std::move(pins_)), category(category_),
        instance(std::move(instance_)) {}

  CLSID clsid = GUID_NULL;
  std::string name;  // friendly name
  DWORD merit = 0x200000;  // the merit every plug-in of ours registers
  std::vector<PinInfo> pins;
  CLSID category = CLSID_LegacyAmFilterCategory;
  // Key of the entry under its category; empty means the class id's text.
  std::string instance;
  friend bool operator==(const FilterInfo&, const FilterInfo&) = default;
};

struct ClassRecord {
  std::string name;
  std::filesystem::path module;
  std::string threadingModel;
};

// Records an in-process server class. E_FAIL when the store cannot be written.
HRESULT registerClass(const CLSID& clsid, std::string_view name, const std::filesystem::path& module,
                      std::string_view threadingModel = "Both");
// Removes the class's key; S_FALSE when it was not there.
HRESULT unregisterClass(const CLSID& clsid);
// The record of a class; nothing when it or its module path is missing.
std::optional<ClassRecord> findClass(const CLSID& clsid);

// Writes (replacing) a filter entry under its category.
HRESULT registerFilter(const FilterInfo& filter);
// Removes a filter entry; `instance` empty means the class id's text. S_FALSE when absent.
HRESULT unregisterFilter(const CLSID& clsid, const CLSID& category = CLSID_LegacyAmFilterCategory,
                         std::string_view instance = {});
// Every readable entry of a category, sorted by instance key.
std::vector<FilterInfo> enumerateFilters(const CLSID& category = CLSID_LegacyAmFilterCategory);

}  // namespace platform::com
