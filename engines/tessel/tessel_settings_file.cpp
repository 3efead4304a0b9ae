/*
 * Writes and reads the "MultiReceiver" stream list as a count key plus one
 * "MediaReceiver<i>Address" key per stream. Both sides build keys through addressKey, so index i
 * always pairs with the same key. writeStreamList stages every key in one batch and commits it
 * once. readStreamList caps the count at the caller's limit and walks the address keys, keeping or
 * refusing each one.
 */
#include "tessel_settings_file.h"

#include <algorithm>
#include <cerrno>

#include "engine_settings.h"
#include "koIniFile.h"
#include "rmilink/rmi_codec.h"
#include "settings_file_reader.h"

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
  koIniFile::Batch file{koIniFile(path)};
  bool written = file.writeUInt(kSection, kCount.key, static_cast<unsigned>(addresses.size()));
  for (unsigned i = 0; i < addresses.size(); ++i)
    written = file.writeString(kSection, addressKey(i), addresses[i]) && written;
  if (!file.commit()) return false;
  // A failed commit returns with the errno it left; EINVAL is only set when the commit succeeded
  // but a key write failed.
  if (!written) errno = EINVAL;
  return written;
}

std::optional<StreamList> readStreamList(const koString& path, unsigned limit) {
  const engines::SettingsFileReader file(path, kSection);
  if (!file.holdsSection()) return std::nullopt;
  bool beyond = false;
  // `beyond` changes how missing keys read: normally a missing key becomes kDefaultAddress, but
  // when it is set a missing key reads empty and is skipped.
  const unsigned count = file.count(kCount, limit, &beyond);
  StreamList list;
  for (unsigned i = 0; i < count; ++i) {
    const koString key = addressKey(i);
    const koString address = file.text(key, beyond ? "" : kDefaultAddress);
    if (beyond && address.isEmpty()) continue;
    if (!rmilink::isMulticastAddress(address)) {
      file.refuse(key, address);
      list.refused.push_back(key);
    } else if (std::find(list.addresses.begin(), list.addresses.end(), address) != list.addresses.end()) {
      // A duplicate goes to the file's report but not into `refused`, so the engine raises no
      // SettingNotApplied for it.
      file.refuse(key, address);
    } else {
      list.addresses.push_back(address);
      list.keys.push_back(key);
    }
  }
  return list;
}

}  // namespace tessel
