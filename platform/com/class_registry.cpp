/*
 * Stores and reads class and filter registrations in the settings store's ClassesRoot hive. Key
 * paths come from classKey, serverKey and instanceKey. registerFilter deletes the old entry and
 * then writes it whole through writeFilter; enumerateFilters lists each instance subkey and
 * rebuilds it through readFilter. Reading treats stored data as outside input: counts are capped,
 * flags must be 0 or 1 and GUIDs must parse. Any gap drops the whole entry with a warning instead
 * of returning part of it.
 */
#include "class_registry.h"

#include "log.h"
#include "settings_store.h"

namespace platform::com {
namespace {

using settings::Hive;
using settings::Store;

std::string classKey(const CLSID& clsid) { return "CLSID\\" + toString(clsid); }
std::string serverKey(const CLSID& clsid) { return classKey(clsid) + "\\InprocServer32"; }

std::string instanceKey(const CLSID& category, const CLSID& clsid, std::string_view instance) {
  // An empty instance falls back to the class id's text, so a filter registered without one sits
  // at CLSID\{category}\Instance\{clsid}.
  return classKey(category) + "\\Instance\\" + (instance.empty() ? toString(clsid) : std::string(instance));
}

// Writes every value of a filter entry; false at the first failed write.
bool writeFilter(Store& store, const std::string& key, const FilterInfo& f) {
  // PinCount and TypeCount are stored alongside their entries so that readFilter knows how many
  // Pin and Type subkeys to look for.
  if (!store.writeString(Hive::ClassesRoot, key, "FriendlyName", f.name) ||
      !store.writeString(Hive::ClassesRoot, key, "CLSID", toString(f.clsid)) ||
      !store.writeDword(Hive::ClassesRoot, key, "Merit", f.merit) ||
      !store.writeDword(Hive::ClassesRoot, key, "PinCount", static_cast<DWORD>(f.pins.size())))
    return false;
  for (size_t i = 0; i < f.pins.size(); ++i) {
    const PinInfo& p = f.pins[i];
    // Pins are numbered from 0 in vector order, so the third pin goes to key\Pin2; readFilter
    // reads them back in the same order.
    const std::string pinKey = key + "\\Pin" + std::to_string(i);
    if (!store.writeString(Hive::ClassesRoot, pinKey, "Name", p.name) ||
        !store.writeDword(Hive::ClassesRoot, pinKey, "Output", p.output) ||
        !store.writeDword(Hive::ClassesRoot, pinKey, "Rendered", p.rendered) ||
        !store.writeDword(Hive::ClassesRoot, pinKey, "Zero", p.zero) ||
        !store.writeDword(Hive::ClassesRoot, pinKey, "Many", p.many) ||
        !store.writeString(Hive::ClassesRoot, pinKey, "ConnectsToFilter", toString(p.connectsToFilter)) ||
        !store.writeString(Hive::ClassesRoot, pinKey, "ConnectsToPin", p.connectsToPin) ||
        !store.writeDword(Hive::ClassesRoot, pinKey, "TypeCount", static_cast<DWORD>(p.mediaTypes.size())))
      return false;
    for (size_t j = 0; j < p.mediaTypes.size(); ++j) {
      const std::string typeKey = pinKey + "\\Type" + std::to_string(j);
      if (!store.writeString(Hive::ClassesRoot, typeKey, "MajorType", toString(p.mediaTypes[j].majorType)) ||
          !store.writeString(Hive::ClassesRoot, typeKey, "SubType", toString(p.mediaTypes[j].subType)))
        return false;
    }
  }
  return true;
}

// Missing text and text that parseGuid rejects both give nothing.
std::optional<GUID> readGuid(const Store& store, const std::string& key, std::string_view name) {
  const auto text = store.readString(Hive::ClassesRoot, key, name);
  return text ? parseGuid(*text) : std::nullopt;
}

std::optional<bool> readFlag(const Store& store, const std::string& key, std::string_view name) {
  const auto value = store.readDword(Hive::ClassesRoot, key, name);
  // Only 0 and 1 are accepted; any other number counts as malformed, and so does a missing value.
  if (!value || *value > 1) return std::nullopt;
  return *value == 1;
}

// Reads one filter entry; nothing when any part of it is missing or malformed.
std::optional<FilterInfo> readFilter(const Store& store, const std::string& key, const CLSID& category,
                                     const std::string& instance) {
  FilterInfo f;
  f.category = category;
  f.instance = instance;
  const auto name = store.readString(Hive::ClassesRoot, key, "FriendlyName");
  const auto clsid = readGuid(store, key, "CLSID");
  const auto merit = store.readDword(Hive::ClassesRoot, key, "Merit");
  const auto pinCount = store.readDword(Hive::ClassesRoot, key, "PinCount");
  // Counts above kMaxRegisteredPins (64) are rejected before the loop, so a damaged PinCount
  // cannot drive a huge number of reads.
  if (!name || !clsid || !merit || !pinCount || *pinCount > kMaxRegisteredPins) return std::nullopt;
  f.name = *name;
  f.clsid = *clsid;
  f.merit = *merit;
  // An instance equal to the class id's text is the default key. It is cleared so the result
  // matches a FilterInfo registered with an empty instance and compares equal to it.
  if (f.instance == toString(f.clsid)) f.instance.clear();
  for (DWORD i = 0; i < *pinCount; ++i) {
    const std::string pinKey = key + "\\Pin" + std::to_string(i);
    PinInfo p;
    const auto pinName = store.readString(Hive::ClassesRoot, pinKey, "Name");
    const auto output = readFlag(store, pinKey, "Output");
    const auto rendered = readFlag(store, pinKey, "Rendered");
    const auto zero = readFlag(store, pinKey, "Zero");
    const auto many = readFlag(store, pinKey, "Many");
    const auto connectsToFilter = readGuid(store, pinKey, "ConnectsToFilter");
    const auto connectsToPin = store.readString(Hive::ClassesRoot, pinKey, "ConnectsToPin");
    const auto typeCount = store.readDword(Hive::ClassesRoot, pinKey, "TypeCount");
    // A single missing or malformed pin value rejects the whole filter, not just this pin.
    if (!pinName || !output || !rendered || !zero || !many || !connectsToFilter || !connectsToPin || !typeCount ||
        *typeCount > kMaxRegisteredPinTypes)
      return std::nullopt;
    p.name = *pinName;
    p.output = *output;
    p.rendered = *rendered;
    p.zero = *zero;
    p.many = *many;
    p.connectsToFilter = *connectsToFilter;
    p.connectsToPin = *connectsToPin;
    for (DWORD j = 0; j < *typeCount; ++j) {
      const std::string typeKey = pinKey + "\\Type" + std::to_string(j);
      const auto major = readGuid(store, typeKey, "MajorType");
      const auto sub = readGuid(store, typeKey, "SubType");
      if (!major || !sub) return std::nullopt;
      p.mediaTypes.push_back({*major, *sub});
    }
    f.pins.push_back(std::move(p));
  }
  return f;
}

}  // namespace

// All three values must be written; && stops at the first failure, and E_FAIL is returned.
HRESULT registerClass(const CLSID& clsid, std::string_view name, const std::filesystem::path& module,
                      std::string_view threadingModel) {
  Store& store = Store::instance();
  const bool ok = store.writeString(Hive::ClassesRoot, classKey(clsid), "Name", name) &&
                  store.writeString(Hive::ClassesRoot, serverKey(clsid), "Module", module.string()) &&
                  store.writeString(Hive::ClassesRoot, serverKey(clsid), "ThreadingModel", threadingModel);
  return ok ? S_OK : E_FAIL;
}

HRESULT unregisterClass(const CLSID& clsid) {
  return Store::instance().deleteKey(Hive::ClassesRoot, classKey(clsid)) ? S_OK : S_FALSE;
}

std::optional<ClassRecord> findClass(const CLSID& clsid) {
  const Store& store = Store::instance();
  const auto module = store.readString(Hive::ClassesRoot, serverKey(clsid), "Module");
  // A class with no module, or an empty module path, is treated as unregistered. Name and
  // ThreadingModel are optional and default to empty.
  if (!module || module->empty()) return std::nullopt;
  ClassRecord record;
  record.module = *module;
  record.name = store.readString(Hive::ClassesRoot, classKey(clsid), "Name").value_or("");
  record.threadingModel = store.readString(Hive::ClassesRoot, serverKey(clsid), "ThreadingModel").value_or("");
  return record;
}

HRESULT registerFilter(const FilterInfo& filter) {
  Store& store = Store::instance();
  const std::string key = instanceKey(filter.category, filter.clsid, filter.instance);
  // Replace, so that no pin of an older entry stays behind.
  store.deleteKey(Hive::ClassesRoot, key);
  return writeFilter(store, key, filter) ? S_OK : E_FAIL;
}

HRESULT unregisterFilter(const CLSID& clsid, const CLSID& category, std::string_view instance) {
  return Store::instance().deleteKey(Hive::ClassesRoot, instanceKey(category, clsid, instance)) ? S_OK : S_FALSE;
}

std::vector<FilterInfo> enumerateFilters(const CLSID& category) {
  const Store& store = Store::instance();
  const std::string base = classKey(category) + "\\Instance";
  std::vector<FilterInfo> filters;
  // Each subkey name under Instance is passed on as the instance key, so readFilter can clear it
  // when it equals the class id's text.
  for (const std::string& instance : store.subKeys(Hive::ClassesRoot, base)) {
    if (auto f = readFilter(store, base + "\\" + instance, category, instance)) {
      filters.push_back(std::move(*f));
    } else {
      // A damaged entry is logged and left out, and the remaining entries are still returned.
      platform::log::post(platform::log::Warn, "skipped a damaged filter registration %s\\%s", base.c_str(), instance.c_str());
    }
  }
  return filters;
}

}  // namespace platform::com
