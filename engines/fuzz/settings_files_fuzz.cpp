// libFuzzer target: the settings-file readers of the three engines over any
// file, through the walk of the settings table they share. The input is the
// file; the sender's and the receiver's readers apply its sections "Sender"
// and "Receiver" to doubles of their engines that keep the values set, the
// multi-stream reader lists the streams of "MultiReceiver". Whatever the
// file holds, nothing is set that the settings table does not take: every
// number, name and switch lies in its row, the group is a multicast group,
// a chosen entry exists, a pointer shape is one of the shapes, a rejected
// sender is named and at most the rows' count of them, and every stream is
// a multicast group, no more than the engine shows.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OrrinIfBindings.h"
#include "OrrinIfSettingsDouble.h"
#include "PellamIfBindings.h"
#include "PellamIfSettingsDouble.h"
#include "fuzz_input.h"
#include "log.h"
#include "orrin_settings_file.h"
#include "pellam_settings_file.h"
#include "rmilink/rmi_codec.h"
#include "tessel_settings_file.h"

namespace {

using fuzzing::check;

std::string gFile;

// Two entries of each list, named "<kind> 0" and "<kind> 1".
class Entries {
 public:
  explicit Entries(const char* kind) : _kind(kind) {}
  int count() const { return 2; }
  const koString& name(int index) {
    _name = index >= 0 && index < 2 ? (koString(_kind) + " " + koString(index)) : koString();
    return _name;
  }
  void select(int index) {
    check(index >= 0 && index < 2, "an entry that does not exist chosen");
    _selected = index;
  }
  int selected() const { return _selected; }

 private:
  const char* _kind;
  koString _name;
  int _selected = 0;
};

class SenderDouble : public OrrinIfSettingsDouble {
 public:
  int getNumVideoSources() const override { return _videoSources.count(); }
  int getVideoSource() const override { return _videoSources.selected(); }
  void setVideoSource(int index) override { _videoSources.select(index); }
  const koString& getVideoSourceFriendlyName(int index) override { return _videoSources.name(index); }
  int getNumAudioSources() const override { return _audioSources.count(); }
  int getAudioSource() const override { return _audioSources.selected(); }
  void setAudioSource(int index) override { _audioSources.select(index); }
  const koString& getAudioSourceFriendlyName(int index) override { return _audioSources.name(index); }
  int getNumVideoEncoder() const override { return _videoEncoders.count(); }
  int getVideoEncoder() const override { return _videoEncoders.selected(); }
  void setVideoEncoder(int index) override { _videoEncoders.select(index); }
  const koString& getVideoEncoderFriendlyName(int index) const override { return _videoEncoders.name(index); }
  int getNumAudioEncoder() const override { return _audioEncoders.count(); }
  int getAudioEncoder() const override { return _audioEncoders.selected(); }
  void setAudioEncoder(int index) override { _audioEncoders.select(index); }
  const koString& getAudioEncoderFriendlyName(int index) const override { return _audioEncoders.name(index); }
  void setBulgelensMaskSize(int width, int height) override {
    namespace rows = engine_settings::orrin;
    check(rows::kBulgelensMaskWidth.takes(width) && rows::kBulgelensMaskHeight.takes(height),
          "a zoom mask size the rows do not take");
    _maskSize = {width, height};
  }
  void getBulgelensMaskSize(int& width, int& height) const override {
    width = _maskSize.first;
    height = _maskSize.second;
  }

 private:
  mutable Entries _videoSources{"video source"}, _audioSources{"audio source"};
  mutable Entries _videoEncoders{"video encoder"}, _audioEncoders{"audio encoder"};
  std::pair<int, int> _maskSize{160, 120};
};

class ReceiverDouble : public PellamIfSettingsDouble {
 public:
  unsigned getNumRejectionAddress() const override { return static_cast<unsigned>(_rejected.size()); }
  koString getRejectionAddress(unsigned index) override {
    return index < _rejected.size() ? _rejected[index] : koString();
  }
  void addRejectionAddress(const koString& address) override {
    check(!address.isEmpty(), "an empty rejected sender");
    _rejected.push_back(address);
    check(_rejected.size() <= engine_settings::pellam::kNumberOfRejectionAddress.high, "too many rejected senders");
  }
  void removeRejectionAddress(unsigned index) override {
    if (index < _rejected.size()) _rejected.erase(_rejected.begin() + index);
  }
  void setPointer(int slot, int shape) override {
    check(slot >= 0 && slot < pellam::kPointerSlots, "a pointer slot that does not exist");
    check(engine_settings::pellam::kPointer.takes(shape), "a pointer shape the row does not take");
  }
  int getPointer(int) const override { return 0; }
  void setPointerPhrase(int slot, const koString&) override {
    check(slot >= 0 && slot < pellam::kPointerSlots, "a pointer slot that does not exist");
  }
  const koString& getPointerPhrase(int) const override { return _phrase; }
  void setPointerColor(int slot, const unsigned char* rgb) override {
    check(slot >= 0 && slot < pellam::kPointerSlots && rgb != nullptr, "a colour without its slot");
  }
  void getPointerColor(int, unsigned char* rgb) const override { rgb[0] = rgb[1] = rgb[2] = 255; }

 private:
  std::vector<koString> _rejected{koString("198.18.0.7")};
  koString _phrase;
};

// Every value row the file reaches holds a value its row takes, and the
// group is a multicast group.
template <typename Interface, std::size_t N>
void checkValues(Interface& engine, const engine_settings::Binding<Interface> (&bindings)[N]) {
  using engine_settings::Access;
  for (const auto& b : bindings) {
    if (!b.row->file) continue;
    if (b.access == Access::Value) {
      const long long value = b.get(engine);
      check(b.row->takes(value), b.row->key);
    } else if (b.access == Access::Group) {
      check(rmilink::isMulticastAddress(b.getText(engine)), "a group that is no multicast group");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFile = fuzzing::scratchFolder("vz-settings-fuzz") + "/settings.ini";
  platform::log::setSink([](std::string_view) {});  // the reports of what is refused
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(gFile.c_str(), "wb");
  check(f != nullptr, "no scratch file");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const koString path(gFile.c_str());

  // The engines' own readers never stop: false says a value was refused.
  SenderDouble sender;
  const orrin::SettingsFileReader senderFile(path);
  check(orrin::applySettings(sender, senderFile, {}) == senderFile.refusedKeys().empty(),
        "the sender's reader stopped");
  checkValues<OrrinIf>(sender, orrin::kSettings);

  ReceiverDouble receiver;
  const engines::SettingsFileReader receiverFile(path, pellam::kSettingsSection);
  check(pellam::applySettings(receiver, receiverFile, {}) == receiverFile.refusedKeys().empty(),
        "the receiver's reader stopped");
  checkValues<PellamIf>(receiver, pellam::kSettings);

  constexpr unsigned kStreams = 3;
  const tessel::StreamList list = tessel::readStreamList(path, kStreams).value_or(tessel::StreamList{});
  const std::vector<koString>& streams = list.addresses;
  check(streams.size() <= kStreams, "more streams than the engine shows");
  for (std::size_t i = 0; i < streams.size(); ++i) {
    check(rmilink::isMulticastAddress(streams[i]), "a stream that is no multicast group");
    for (std::size_t j = 0; j < i; ++j)
      check(streams[i] != streams[j], "an address listed twice");
  }
  return 0;
}
