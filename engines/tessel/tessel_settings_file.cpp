#include "tessel_settings_file.h"

#include <algorithm>

#include "engine_settings.h"
#include "koIniFile.h"

namespace tessel {

namespace {

constexpr const char* kSection = "MultiReceiver";
constexpr const engine_settings::Setting& kCount = engine_settings::tessel::kMediaReceiverCount;
constexpr const char* kDefaultAddress = "234.5.6.7";

koString addressKey(unsigned index) {
  koString key;
  key.format("MediaReceiver%uAddress", index);
  return key;
}

}  // namespace

bool writeStreamList(const koString& path, const std::vector<koString>& addresses) {
  koIniFile file(path);
  bool written = file.writeUInt(kSection, kCount.key, static_cast<unsigned>(addresses.size()));
  for (unsigned i = 0; i < addresses.size(); ++i)
    written = file.writeString(kSection, addressKey(i), addresses[i]) && written;
  return written;
}

std::vector<koString> readStreamList(const koString& path, unsigned limit) {
  const koIniFile::Snapshot file = koIniFile(path).load();
  // A negative count lists nothing; a longer list is cut.
  bool recognised = true;
  const long long listed = engine_settings::parse(kCount, file.readString(kSection, kCount.key, "0").c_str(), recognised);
  const auto count = static_cast<unsigned>(std::clamp<long long>(listed, 0, std::min<long long>(limit, kCount.high)));
  std::vector<koString> addresses;
  for (unsigned i = 0; i < count; ++i) addresses.push_back(file.readString(kSection, addressKey(i), kDefaultAddress));
  return addresses;
}

}  // namespace tessel
