// proxies_orrin_double: a sender engine of the tests' own behind the real
// skeleton, run on a host of its own, for the tests that must see each call
// that reaches an engine or lose chosen ones. It keeps the settings a
// settings file carries as state (each setter stores, its getter answers
// what was stored; the values of the settings table's rows from its
// defaults), with two video sources, one audio source and an encoder of each
// kind; every other operation is the links' recording fake. Its lines and
// commands: engine_double.h.
#include <utility>
#include <vector>

#include "OrrinIfSettingsDouble.h"
#include "OrrinSkel.h"
#include "engine_double.h"

namespace {

// A list of named entries with a selected index.
struct Entries {
  std::vector<koString> names;
  int selected = 0;

  const koString& nameAt(int index) const {
    static const koString kNone("#Index out-of-bounds#");
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : kNone;
  }
};

class SenderDouble : public proxytest::FreezingDouble<OrrinIfSettingsDouble> {
 public:
  int getNumVideoSources() const override { return count(_videoSources); }
  void setVideoSource(int value) override { select(_videoSources, value); }
  int getVideoSource() const override { return selected(_videoSources); }
  const koString& getVideoSourceFriendlyName(int index) override { return name(_videoSources, index); }
  int getNumAudioSources() const override { return count(_audioSources); }
  void setAudioSource(int value) override { select(_audioSources, value); }
  int getAudioSource() const override { return selected(_audioSources); }
  const koString& getAudioSourceFriendlyName(int index) override { return name(_audioSources, index); }
  int getNumVideoEncoder() const override { return count(_videoEncoders); }
  void setVideoEncoder(int value) override { select(_videoEncoders, value); }
  int getVideoEncoder() const override { return selected(_videoEncoders); }
  const koString& getVideoEncoderFriendlyName(int index) const override { return name(_videoEncoders, index); }
  int getNumAudioEncoder() const override { return count(_audioEncoders); }
  void setAudioEncoder(int value) override { select(_audioEncoders, value); }
  int getAudioEncoder() const override { return selected(_audioEncoders); }
  const koString& getAudioEncoderFriendlyName(int index) const override { return name(_audioEncoders, index); }
  void setBulgelensMaskSize(int width, int height) override { store(_maskSize, std::make_pair(width, height)); }
  void getBulgelensMaskSize(int& width, int& height) const override {
    std::tie(width, height) = load(_maskSize);
  }
 private:
  int count(const Entries& entries) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return static_cast<int>(entries.names.size());
  }
  void select(Entries& entries, int value) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (value >= 0 && value < static_cast<int>(entries.names.size())) entries.selected = value;
  }
  int selected(const Entries& entries) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return entries.selected;
  }
  const koString& name(const Entries& entries, int index) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return entries.nameAt(index);
  }

  Entries _videoSources{{"Still Picture", "Digital Clock"}};
  Entries _audioSources{{"Test Tone"}};
  Entries _videoEncoders{{"<Not Use>", "Motion JPEG"}};
  Entries _audioEncoders{{"<Not Use>", "PCM"}};
  std::pair<int, int> _maskSize{160, 120};
};

}  // namespace

int main() {
  SenderDouble engine;
  return proxytest::runDouble(engine, new proxytest::TellingSkel<OrrinSkel>(&engine));
}
