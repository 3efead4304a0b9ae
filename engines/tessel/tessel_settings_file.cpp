#include "tessel_settings_file.h"

#include "koIniFile.h"

namespace tessel {

namespace {

constexpr const char* kSection = "MultiReceiver";
constexpr const char* kCountKey = "NumberOfMediaReceiver";
constexpr const char* kDefaultAddress = "234.5.6.7";

koString addressKey(unsigned index) {
  koString key;
  key.format("MediaReceiver%uAddress", index);
  return key;
}

}  // namespace

bool writeStreamList(const koString& path, const std::vector<koString>& addresses) {
  koIniFile file(path);
  bool written = file.writeUInt(kSection, kCountKey, static_cast<unsigned>(addresses.size()));
  for (unsigned i = 0; i < addresses.size(); ++i)
    written = file.writeString(kSection, addressKey(i), addresses[i]) && written;
  return written;
}

std::vector<koString> readStreamList(const koString& path, unsigned limit) {
  const koIniFile file(path);
  unsigned count = file.readUInt(kSection, kCountKey, 0);
  if (count > limit) count = limit;
  std::vector<koString> addresses;
  for (unsigned i = 0; i < count; ++i) addresses.push_back(file.readString(kSection, addressKey(i), kDefaultAddress));
  return addresses;
}

}  // namespace tessel
