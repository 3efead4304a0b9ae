// The values a sender's settings file holds, row by row as a user sets them
// by hand through the sender's operations, for the tests that save them, go
// back to where they began, load the file and compare what the sender and
// its viewers show: the engine's own reader, the one its start runs, and the
// proxy's. Each row begins where no focus display shows and every other
// value is the test's first.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Heralda.h"
#include "OrrinIf.h"
#include "koString.h"

namespace orrintest {

// One value set by hand, and what the settings file then holds of it.
struct LoadStep {
  void (*set)(OrrinIf& sender);
  const char* key;
  const char* value;
};

struct LoadCase {
  const char* name;
  // In a user's order, each taking effect before the next is set (a remote
  // setter is carried out after it returns).
  std::vector<LoadStep> steps;
  // A file of these lines instead of the saved one (a file written by
  // hand); none: the saved one.
  std::vector<std::string> fileLines = {};
  // Whether the viewers' picture follows the row (a focus display).
  bool view = false;
};

namespace load_cases {

// Codes of VideoResolutionEnum and MaskTypeEnum the rows use.
enum : int { kQCIF = 1, kCIF = 2, k160x120 = 3, k640x480 = 6, kOval = 1 };

template <typename Count, typename NameAt>
int entryNamed(OrrinIf& e, Count count, NameAt nameAt, const char* name) {
  for (int i = 0; i < (e.*count)(); ++i)
    if ((e.*nameAt)(i) == name) return i;
  return -1;
}

constexpr LoadStep kBlendedDisplay{[](OrrinIf& e) { e.setFocusDisplay(3); }, "FocusDisplay", "ImageCompound"};

}  // namespace load_cases

inline const std::vector<LoadCase>& loadCases() {
  using namespace load_cases;
  static const std::vector<LoadCase> cases = {
      {"partial zoom, its sizes, the frame hidden",
       {{[](OrrinIf& e) { e.setFocusDisplay(1); }, "FocusDisplay", "PartialZoom"},
        {[](OrrinIf& e) { e.setPartialZoomSourceVideoResolution(k160x120); },
         "FocusDisplayPartialZoomSourceVideoResolution", "160x120"},
        {[](OrrinIf& e) { e.setPartialZoomOutputVideoResolution(k640x480); },
         "FocusDisplayPartialZoomOutputVideoResolution", "640x480"},
        {[](OrrinIf& e) { e.setFocusFrameVisible(false); }, "FocusDisplayFocusFrameVisible", "false"}},
       {},
       true},
      {"non-linear zoom, its size and oval mask",
       {{[](OrrinIf& e) { e.setFocusDisplay(2); }, "FocusDisplay", "Bulgelens"},
        {[](OrrinIf& e) { e.setBulgelensOutputVideoResolution(kCIF); }, "FocusDisplayBulgelensVideoResolution", "CIF"},
        {[](OrrinIf& e) { e.setBulgelensMaskType(kOval); }, "FocusDisplayBulgelensMaskType", "Oval"},
        {[](OrrinIf& e) { e.setBulgelensMaskSize(200, 150); }, "FocusDisplayBulgelensMaskHeight", "150"}},
       {},
       true},
      {"blended display", {kBlendedDisplay}, {}, true},
      {"blended display, its sizes, oval mask and blending",
       {kBlendedDisplay,
        {[](OrrinIf& e) { e.setVideoResolution(k640x480); }, "FocusDisplayVideoResolution", "640x480"},
        {[](OrrinIf& e) { e.setImageCompoundBaseVideoResolution(kQCIF); },
         "FocusDisplayImageCompoundBaseVideoResolution", "QCIF"},
        {[](OrrinIf& e) { e.setImageCompoundAdditionalVideoResolution(k160x120); },
         "FocusDisplayImageCompoundAdditionalVideoResolution", "160x120"},
        {[](OrrinIf& e) { e.setImageCompoundMaskType(kOval); }, "FocusDisplayImageCompoundMaskType", "Oval"},
        {[](OrrinIf& e) { e.setImageCompoundBlendingType(1); }, "FocusDisplayImageCompoundBlendingType", "Blending"}},
       {},
       true},
      {"blended display, the pointer not sent",
       {kBlendedDisplay, {[](OrrinIf& e) { e.setFocusTransmissionOn(false); }, "FocusTransmissionOn", "false"}},
       {},
       true},
      {"blended display from a file of that line alone", {kBlendedDisplay}, {"FocusDisplay=ImageCompound"}, true},
      {"the picture's size, no focus display",
       {{[](OrrinIf& e) { e.setVideoResolution(kCIF); }, "FocusDisplayVideoResolution", "CIF"}},
       {},
       true},
      {"encoders",
       {{[](OrrinIf& e) {
           e.setVideoEncoder(entryNamed(e, &OrrinIf::getNumVideoEncoder, &OrrinIf::getVideoEncoderFriendlyName,
                                        "Varzel Motion JPEG Video Encoder"));
         },
         "VideoEncoder", "Varzel Motion JPEG Video Encoder"},
        {[](OrrinIf& e) {
           e.setAudioEncoder(entryNamed(e, &OrrinIf::getNumAudioEncoder, &OrrinIf::getAudioEncoderFriendlyName,
                                        "Varzel PCM Audio Encoder"));
         },
         "AudioEncoder", "Varzel PCM Audio Encoder"}}},
      {"rates",
       {{[](OrrinIf& e) { e.setVideoSenderMainMaxTransmissionRate(150'000'000); }, "VideoSenderMainMaxTransmissionRate",
         "150000000"},
        {[](OrrinIf& e) { e.setVideoSenderSubMaxTransmissionRate(80'000'000); }, "VideoSenderSubMaxTransmissionRate",
         "80000000"},
        {[](OrrinIf& e) { e.setAudioSenderMaxTransmissionRate(90'000'000); }, "AudioSenderMaxTransmissionRate",
         "90000000"},
        {[](OrrinIf& e) { e.setPointerSenderMaxTransmissionRate(70'000'000); },
         "PointerSenderReceiverMaxTransmissionRate", "70000000"},
        {[](OrrinIf& e) { e.setStatusSenderMaxTransmissionRate(2'000'000); }, "StatusSenderMaxTransmissionRate",
         "2000000"}}},
      {"the channel but its group",
       {{[](OrrinIf& e) { e.setTimeToLive(2); }, "MulticastTimeToLive", "2"},
        {[](OrrinIf& e) { e.setTransmissionCount(2); }, "MulticastTransmissionCount", "2"},
        {[](OrrinIf& e) { e.setPacketSize(2048); }, "MulticastPacketSize", "2048"}}},
      {"a caption, switched off",
       {{[](OrrinIf& e) { e.setCaption("Kestova \xE3\x81\x82"); }, "Caption", "Kestova \xE3\x81\x82"},
        {[](OrrinIf& e) { e.setCaptionOn(false); }, "CaptionOn", "false"}}},
      {"sending switched off, desktop coordinates",
       {{[](OrrinIf& e) { e.setVideoTransmissionOn(false); }, "VideoTransmissionOn", "false"},
        {[](OrrinIf& e) { e.setAudioTransmissionOn(false); }, "AudioTransmissionOn", "false"},
        {[](OrrinIf& e) { e.setFocusCoordinate(0); }, "FocusCoordinate", "DesktopWindow"}}},
  };
  return cases;
}

// A status record as text, every field named: what the tests compare. The
// blended display's main resolution counts only while it shows (the record
// keeps the last one built, and an engine that never showed it has none).
inline std::string recordText(const Heralda& r) {
  constexpr int kBlended = 3;
  char text[512];
  std::snprintf(text, sizeof text,
                "direct video %d, DV interleaved %d, focus display %d, partial zoom %d, zoom %d, zoom mask %d "
                "%dx%d, blend main %d (%dx%d), blend mask %d, blending %d, group %s, audio %d",
                r.directVideoModeOn, r.dvInterleavedModeOn, r.focusDisplay, r.partialZoomOutputVideoResolution,
                r.bulgelensOutputVideoResolution, r.bulgelensMaskType, r.bulgelensMaskWidth, r.bulgelensMaskHeight,
                r.focusDisplay == kBlended ? r.imageCompoundMainVideoResolution : -1,
                r.focusDisplay == kBlended ? r.imageCompoundMainVideoWidth : -1,
                r.focusDisplay == kBlended ? r.imageCompoundMainVideoHeight : -1, r.imageCompoundMaskType,
                r.imageCompoundBlendingType,
                r.multicastAddress.isEmpty() ? "" : r.multicastAddress.c_str(), r.audioOn);
  return text;
}

}  // namespace orrintest
