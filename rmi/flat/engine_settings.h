// The engines' settings as data: per setting its settings-file key, the form
// of its text, the values the engine takes, what a text that is no value of
// the form gives, its names and whether it is also a registry value. The
// engines' setters refuse what a row does not take, whichever way the value
// arrives (a remote call, the host, a settings file, the registry); the
// settings-file readers parse by the row; the programs' up-down controls
// offer only values the row takes. C++ only, header only: the engines, the
// proxies and the programs include it.
#pragma once

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

namespace engine_settings {

enum class Form {
  Switch,  // "true" or "false" in any case; any other text is false
  Number,  // a decimal number, read as the private-profile integer reader does
  Rate,    // bit/s: an unsigned number carried in an int (above 2^31 - 1 negative)
  Name,    // one of the row's names, compared without case
};

struct Setting {
  const char* key;  // the settings-file key (and registry value name, where `registry`)
  Form form;
  long long low, high;  // the values the engine takes (a rate as its unsigned number)
  long long fallback;   // what a text that is no value of the form gives
  // Names: names[i] stands for first + i; a value without a name is written
  // with the fallback's name.
  const char* const* names = nullptr;
  int nameCount = 0;
  int first = 0;
  // One more value taken outside low..high, with its name (-1: none).
  long long extra = -1;
  const char* extraName = nullptr;
  bool registry = false;

  constexpr bool takes(long long value) const {
    return (value >= low && value <= high) || (extraName != nullptr && value == extra);
  }
  // Up-down limits within both a dialog's own and the row's.
  constexpr std::pair<int, int> limits(int dialogLow, int dialogHigh) const {
    return {static_cast<int>(std::max<long long>(dialogLow, low)),
            static_cast<int>(std::min<long long>(dialogHigh, high))};
  }
};

// A rate as the row compares it: the unsigned number the int carries.
constexpr long long rateValue(int carried) { return static_cast<unsigned>(carried); }

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower(x) == lower(y);
         });
}

// The text a value is written as.
inline const char* nameOf(const Setting& row, long long value) {
  if (row.extraName != nullptr && value == row.extra) return row.extraName;
  const long long i = value - row.first;
  if (i >= 0 && i < row.nameCount) return row.names[i];
  const long long f = row.fallback - row.first;
  return row.names[f >= 0 && f < row.nameCount ? f : 0];
}

// The value a file's text gives by the row's form; `recognised` says whether
// the text was a value of the form (else the fallback came).
inline long long parse(const Setting& row, std::string_view text, bool& recognised) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  recognised = true;
  switch (row.form) {
    case Form::Switch:
      if (equalNoCase(text, "true")) return 1;
      recognised = equalNoCase(text, "false");
      return 0;
    case Form::Name:
      for (int i = 0; i < row.nameCount; ++i)
        if (equalNoCase(text, row.names[i])) return row.first + i;
      if (row.extraName != nullptr && equalNoCase(text, row.extraName)) return row.extra;
      break;
    case Form::Number:
    case Form::Rate: {
      // A sign and leading digits, saturating; a rate's minus sign wraps as
      // an unsigned number does ("-1" is 4294967295).
      const bool negative = !text.empty() && text.front() == '-';
      if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
      long long n = 0;
      std::size_t digits = 0;
      for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        n = std::min<long long>(n * 10 + (text[digits] - '0'), 1LL << 40);
      if (digits == 0) break;
      if (!negative) return n;
      return row.form == Form::Rate && n > 0 && n <= UINT_MAX ? (1LL << 32) - n : -n;
    }
  }
  recognised = false;
  return row.fallback;
}

// The sender (section "Sender" of a settings file; the registry values of
// the same names where marked).
namespace orrin {

inline constexpr const char* kFocusDisplayNames[] = {"None", "PartialZoom", "Bulgelens", "ImageCompound"};
inline constexpr const char* kResolutionNames[] = {
    "SQCIF",     "QCIF",     "CIF",      "160x120",  "320x240",   "360x240",   "640x480",  "720x480", "800x600",
    "1024x768", "1280x1024", "1600x1200", "HDTV720P", "HDTV1080I", "SDTV480P", "SDTV480I", "Through"};
inline constexpr const char* kMaskNames[] = {"Rectangle", "Oval", "Checkers"};
inline constexpr const char* kBlendingNames[] = {"Simple", "Blending"};
inline constexpr const char* kCoordinateNames[] = {"DesktopWindow", "VideoWindow"};

constexpr Setting flag(const char* key) { return {key, Form::Switch, 0, 1, 0}; }
// Rates from 1,024 bit/s to 4294967295 (-1: unpaced).
constexpr Setting rate(const char* key) { return {key, Form::Rate, 1024, UINT_MAX, 0, {}, 0, 0, -1, {}, true}; }
template <std::size_t N>
constexpr Setting named(const char* key, const char* const (&names)[N], long long high = N - 1) {
  return {key, Form::Name, 0, high, 0, names, static_cast<int>(N)};
}

inline constexpr Setting kVideoTransmissionOn = flag("VideoTransmissionOn");
inline constexpr Setting kAudioTransmissionOn = flag("AudioTransmissionOn");
inline constexpr Setting kFocusTransmissionOn = flag("FocusTransmissionOn");
inline constexpr Setting kTimeToLive{"MulticastTimeToLive", Form::Number, 0, 255, 0};
inline constexpr Setting kTransmissionCount{"MulticastTransmissionCount", Form::Number, 1, 16, 0};
inline constexpr Setting kPacketSize{"MulticastPacketSize", Form::Number, 128, 8192, 0};
inline constexpr Setting kVideoSenderMainRate = rate("VideoSenderMainMaxTransmissionRate");
inline constexpr Setting kVideoSenderSubRate = rate("VideoSenderSubMaxTransmissionRate");
inline constexpr Setting kAudioSenderRate = rate("AudioSenderMaxTransmissionRate");
inline constexpr Setting kPointerSenderRate = rate("PointerSenderReceiverMaxTransmissionRate");
inline constexpr Setting kStatusSenderRate = rate("StatusSenderMaxTransmissionRate");
inline constexpr Setting kFocusDisplay = named("FocusDisplay", kFocusDisplayNames);
inline constexpr Setting kFocusFrameVisible = flag("FocusDisplayFocusFrameVisible");
inline constexpr Setting kVideoResolution = named("FocusDisplayVideoResolution", kResolutionNames);
inline constexpr Setting kPartialZoomSourceResolution =
    named("FocusDisplayPartialZoomSourceVideoResolution", kResolutionNames);
inline constexpr Setting kPartialZoomOutputResolution =
    named("FocusDisplayPartialZoomOutputVideoResolution", kResolutionNames);
// The receivers' non-linear zoom makes the sizes 0 to 15, with the
// Rectangle and Oval masks, of at most 1920 x 1200.
inline constexpr Setting kBulgelensResolution = named("FocusDisplayBulgelensVideoResolution", kResolutionNames, 15);
inline constexpr Setting kBulgelensMaskType = named("FocusDisplayBulgelensMaskType", kMaskNames, 1);
inline constexpr Setting kBulgelensMaskWidth{"FocusDisplayBulgelensMaskWidth", Form::Number, 1, 1920, 0};
inline constexpr Setting kBulgelensMaskHeight{"FocusDisplayBulgelensMaskHeight", Form::Number, 1, 1200, 0};
inline constexpr Setting kImageCompoundBaseResolution =
    named("FocusDisplayImageCompoundBaseVideoResolution", kResolutionNames);
inline constexpr Setting kImageCompoundAdditionalResolution =
    named("FocusDisplayImageCompoundAdditionalVideoResolution", kResolutionNames);
inline constexpr Setting kImageCompoundMaskType = named("FocusDisplayImageCompoundMaskType", kMaskNames);
inline constexpr Setting kImageCompoundBlendingType = named("FocusDisplayImageCompoundBlendingType", kBlendingNames);
inline constexpr Setting kFocusCoordinate = named("FocusCoordinate", kCoordinateNames);
inline constexpr Setting kDirectVideoMode = flag("DirectVideoMode");
inline constexpr Setting kDVInterleavedMode = flag("DVInterleavedMode");
inline constexpr Setting kCaptionOn = flag("CaptionOn");
// No settings-file key.
inline constexpr Setting kVolumeEvaluationTime{nullptr, Form::Number, 1, 60000, 0};

// The rows of the settings file, in file order (texts and list choices,
// which no row describes, left out).
inline constexpr const Setting* kFile[] = {
    &kVideoTransmissionOn, &kAudioTransmissionOn, &kFocusTransmissionOn, &kTimeToLive, &kTransmissionCount,
    &kPacketSize, &kVideoSenderMainRate, &kVideoSenderSubRate, &kAudioSenderRate, &kPointerSenderRate,
    &kStatusSenderRate, &kFocusDisplay, &kFocusFrameVisible, &kVideoResolution, &kPartialZoomSourceResolution,
    &kPartialZoomOutputResolution, &kBulgelensResolution, &kBulgelensMaskType, &kBulgelensMaskWidth,
    &kBulgelensMaskHeight, &kImageCompoundBaseResolution, &kImageCompoundAdditionalResolution,
    &kImageCompoundMaskType, &kImageCompoundBlendingType, &kFocusCoordinate, &kDirectVideoMode,
    &kDVInterleavedMode, &kCaptionOn};

}  // namespace orrin

// The receiver (section "Receiver").
namespace pellam {

inline constexpr const char* kGeneralNames[] = {"Standard", "Arrow", "Circle", "Rectangle",
                                                "Target",   "Star",  "DetailPointer"};
// Raise pointers 9 to 12 and locus pointers 6 to 9 share these names.
inline constexpr const char* kDetailNames[] = {"Pointer1", "Pointer2", "Pointer3", "DetailPointer"};
inline constexpr const char* kCoordinateNames[] = {"DesktopWindow", "VideoWindow"};
// The general pointer without a shape: what the programs' "None" item sends.
inline constexpr int kGeneralPointerNone = 12345;

inline constexpr Setting kTimeToLive{"MulticastTimeToLive", Form::Number, 0, 255, 0};
inline constexpr Setting kSynchronizeSenderAddressOn = orrin::flag("SynchronizeSenderAddressOn");
// The receiver carries its pointer sender's rate as a plain positive int.
inline constexpr Setting kPointerSenderRate{"PointerSenderMaxTransmissionRate", Form::Number, 1024, INT_MAX, 0};
inline constexpr Setting kPointerSenderTransmissionCount{"PointerSenderTransmissionCount", Form::Number, 1, 16, 0};
inline constexpr Setting kPointerSenderPacketSize{"PointerSenderPacketSize", Form::Number, 128, 8192, 0};
inline constexpr Setting kGeneralPointer{"PointerGeneralPointer", Form::Name, 0, 6, 0, kGeneralNames, 7, 0,
                                         kGeneralPointerNone, "None"};
inline constexpr Setting kRaiseOn = orrin::flag("PointerRaiseOn");
inline constexpr Setting kRaisePointer{"PointerRaisePointer", Form::Name, 9, 12, 9, kDetailNames, 4, 9};
inline constexpr Setting kDrawLocusOn = orrin::flag("PointerDrawLocusOn");
inline constexpr Setting kLocusPointer{"PointerLocusPointer", Form::Name, 6, 9, 6, kDetailNames, 4, 6};
// Per slot ("PointerDetail" + slot + "Pointer" and so on): the shape and the
// colour's components, each cut to its low byte as it is read.
inline constexpr Setting kPointerShape{"Pointer", Form::Number, 0, 11, 0};
inline constexpr Setting kPointerColour{"PointerColor", Form::Number, 0, 255, 0};
inline constexpr Setting kPointerAutomaticSetupOn = orrin::flag("PointerAutomaticSetupOn");
inline constexpr Setting kPointerCoordinate = orrin::named("PointerCoordinate", kCoordinateNames);
inline constexpr Setting kRejectionAddressCount{"NumberOfRejectionAddress", Form::Number, 0, 256, 0};
inline constexpr Setting kVolumeEvaluationTime = orrin::kVolumeEvaluationTime;

inline constexpr const Setting* kFile[] = {
    &kTimeToLive,        &kSynchronizeSenderAddressOn, &kRejectionAddressCount, &kPointerSenderRate,
    &kPointerSenderTransmissionCount, &kPointerSenderPacketSize, &kGeneralPointer, &kRaiseOn,
    &kRaisePointer,      &kDrawLocusOn,                &kLocusPointer,           &kPointerAutomaticSetupOn,
    &kPointerCoordinate};

}  // namespace pellam

// The multi-stream receiver (section "MultiReceiver").
namespace tessel {

inline constexpr Setting kMediaReceiverCount{"NumberOfMediaReceiver", Form::Number, 0, 64, 0};

}  // namespace tessel

}  // namespace engine_settings
