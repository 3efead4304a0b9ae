/*
 * Pure receiver rules with no engine state. They map a status record to a mask of rejected fields
 * and decide sender presence from timestamps. They extract and size captions, filter mediated
 * values down to other participants' pointer ports, and derive default and per-port pointer
 * settings. They then turn those settings into a capture plan and map desktop pointer positions
 * into picture pixels.
 */
#include "pellam_rules.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "OrrinIfSettings.h"
#include "rmilink/rmi_codec.h"

namespace pellam {

namespace {

// Inclusive at both ends.
bool within(int value, int first, int last) { return value >= first && value <= last; }

// What the sender takes is what a receiver knows.
namespace sender = engine_settings::orrin;

}  // namespace

// Each failed check ORs in its bit, so zero means every field is accepted. For the picture size,
// both sides are zero or both are in range: 0 x 720 sets the size bit.
unsigned invalidStatusFields(const Heralda& r) {
  unsigned invalid = 0;
  const auto check = [&invalid](bool ok, int bit) {
    if (!ok) invalid |= static_cast<unsigned>(bit);
  };
  check(sender::kFocusDisplay.takes(r.focusDisplay), HeraldaFocusDisplayBit);
  check(sender::kPartialZoomOutputVideoResolution.takes(r.partialZoomOutputVideoResolution),
        HeraldaPartialZoomOutputVideoResolutionBit);
  check(sender::kBulgelensOutputVideoResolution.takes(r.bulgelensOutputVideoResolution),
        HeraldaBulgelensOutputVideoResolutionBit);
  check(sender::kBulgelensMaskType.takes(r.bulgelensMaskType), HeraldaBulgelensMaskTypeBit);
  check(sender::kBulgelensMaskWidth.takes(r.bulgelensMaskWidth), HeraldaBulgelensMaskWidthBit);
  check(sender::kBulgelensMaskHeight.takes(r.bulgelensMaskHeight), HeraldaBulgelensMaskHeightBit);
  check(sender::kVideoResolution.takes(r.imageCompoundMainVideoResolution), HeraldaImageCompoundMainVideoResolutionBit);
  check(sender::kImageCompoundMaskType.takes(r.imageCompoundMaskType), HeraldaImageCompoundMaskTypeBit);
  check(sender::kImageCompoundBlendingType.takes(r.imageCompoundBlendingType), HeraldaImageCompoundBlendingTypeBit);
  const int w = r.imageCompoundMainVideoWidth, h = r.imageCompoundMainVideoHeight;
  check((w == 0 && h == 0) || (within(w, 1, kMaxMainPictureExtent) && within(h, 1, kMaxMainPictureExtent)),
        HeraldaImageCompoundMainVideoSizeBit);
  check(rmilink::isMulticastAddress(r.multicastAddress), HeraldaMulticastAddressBit);
  return invalid;
}

bool senderPresent(std::int64_t now, std::int64_t last, std::uint32_t lifetime) {
  // Testing kNever first also keeps now - last from overflowing against the minimum int64. With
  // lifetime 3000 and last 1000, now 3999 is present and now 4000 is not.
  return last != kNever && now - last < static_cast<std::int64_t>(lifetime);
}

koString captionText(const unsigned char* data, unsigned length) {
  if (data == nullptr) return koString();
  // Only the first min(length, kCaptionUserDataSize) bytes are searched; with no zero among them,
  // all of those bytes are kept.
  const unsigned n = std::min(length, engines::kCaptionUserDataSize);
  const void* zero = std::memchr(data, 0, n);
  const unsigned end = zero ? static_cast<unsigned>(static_cast<const unsigned char*>(zero) - data) : n;
  return koString(std::string(reinterpret_cast<const char*>(data), end).c_str());
}

unsigned captionFontSize(unsigned videoWidth) {
  static const struct {
    unsigned width;
    unsigned font;
  } kRows[] = {{128, 10}, {176, 10}, {320, 16}, {352, 16}, {360, 16}, {480, 16},
               {640, 18}, {720, 18}, {1080, 20}, {1280, 20}, {1600, 22}};
  // Rows ascend by width, so the last row not wider than the video wins: width 700 gets 18 (row
  // 640), and anything under 128 keeps 10.
  unsigned font = 10;
  for (const auto& row : kRows)
    if (row.width <= videoWidth) font = row.font;
  return font;
}

std::vector<int> otherPointerPorts(const int* values, unsigned count, int ownPort) {
  std::vector<int> ports;
  if (values == nullptr) return ports;
  // Collection stops at kMaxParticipants - 1 ports, leaving one receiver for the own port.
  for (unsigned i = 0; i < count && ports.size() < kMaxParticipants - 1; ++i) {
    const int v = values[i];
    // The range is 8300 up to but not including 8399; the own port and earlier repeats are
    // skipped, so the first occurrence keeps its place.
    if (v < kFirstPointerPort || v >= kPointerPortLimit || v == ownPort) continue;
    if (std::find(ports.begin(), ports.end(), v) == ports.end()) ports.push_back(v);
  }
  return ports;
}

PointerSettings PointerSettings::defaults() {
  PointerSettings s;
  s.slots[0].shape = 0;
  s.slots[1].shape = 6;
  for (int i = 2; i < kSlots; ++i) s.slots[static_cast<std::size_t>(i)].shape = 9;
  s.slots[2].phrase = "Kestova";
  s.slots[3].phrase = "?";
  s.slots[4].phrase = "!";
  return s;
}

bool validSlot(int slot) { return within(slot, 0, kSlots - 1); }

void setupAutomatically(PointerSettings& s, int port) {
  // Port 8305 gives v 5, bits 1,0,1, so c is {255,170,255}. Slot 0 gets shape 5 and slot 1 shape
  // 8. Raise slots get 10, 11, 9, 10, 11.
  const unsigned v = static_cast<std::uint16_t>(port - kFirstPointerPort);
  // (bit + 2) / 3 of full scale, in single precision: 170 for 0, 255 for 1.
  unsigned char c[3];
  for (unsigned k = 0; k < 3; ++k)
    c[k] = static_cast<unsigned char>(static_cast<float>((v >> k & 1u) + 2u) * 0.33333334f * 255.0f);
  s.generalPointer = kGeneralDetail;
  s.locusPointer = kLocusDetail;
  s.raisePointer = kRaiseDetail;
  s.slots[0].shape = static_cast<int>(v % 6);
  s.slots[0].colour = {c[0], c[1], c[2]};
  s.slots[1].shape = static_cast<int>(v % 3 + 6);
  s.slots[1].colour = {c[2], c[0], c[1]};
  // Slots 2 to 6; each takes the colour rotation {c1,c2,c0}, and the shape cycles 9 to 11, offset
  // by the slot.
  for (unsigned j = 0; j < 5; ++j) {
    PointerSlot& raise = s.slots[2 + j];
    raise.shape = static_cast<int>((v + 2 + j) % 3 + 9);
    raise.colour = {c[1], c[2], c[0]};
  }
}

CapturePlan capturePlan(const PointerSettings& s) {
  CapturePlan plan;
  // With the detail selector, the slot's phrase, shape and colour are copied; otherwise the
  // selector value itself becomes the shape, and phrase and colour keep their defaults.
  const auto styled = [](CaptureItem& item, bool detail, const PointerSlot& slot, int selector) {
    item.styled = true;
    if (detail) {
      item.phrase = slot.phrase;
      item.shape = static_cast<short>(slot.shape);
      item.colour = slot.colour;
    } else {
      item.shape = static_cast<short>(selector);
    }
  };
  CaptureItem& general = plan.items[0];
  general.showButton = 0;
  styled(general, s.generalPointer == kGeneralDetail, s.slots[0], s.generalPointer);

  CaptureItem& locus = plan.items[1];
  plan.locusOn = s.drawLocusOn;
  // With the locus off, item 1 keeps kNoButtons and is unstyled, and locusStyled stays false.
  if (s.drawLocusOn) {
    locus.showButton = 1;
    plan.locusStyled = true;
    if (s.locusPointer == kLocusDetail) {
      locus.phrase = s.slots[1].phrase;
      plan.locusShape = static_cast<short>(s.slots[1].shape);
      plan.locusColour = s.slots[1].colour;
    } else {
      plan.locusShape = static_cast<short>(s.locusPointer);
    }
  }

  for (int i = 2; i < kSlots; ++i) {
    CaptureItem& item = plan.items[static_cast<std::size_t>(i)];
    // With raise off, items 2 to 6 keep kNoButtons and stay unstyled.
    if (!s.raiseOn) continue;
    // One button bit per raise slot: slot 2 gets 1, slot 6 gets 16.
    item.showButton = static_cast<unsigned short>(1u << (i - 2));
    styled(item, s.raisePointer == kRaiseDetail, s.slots[static_cast<std::size_t>(i)], s.raisePointer);
  }
  return plan;
}

PointerRegion pointerRegion(int coordinate, int windowX, int windowY, unsigned windowWidth, unsigned windowHeight,
                            unsigned videoWidth, unsigned videoHeight, unsigned desktopWidth,
                            unsigned desktopHeight) {
  PointerRegion r;
  r.mixerWidth = static_cast<float>(videoWidth);
  r.mixerHeight = static_cast<float>(videoHeight);
  // Any coordinate other than 1 spans the whole picture from origin 0, 0.
  if (coordinate != 1) {
    r.sizeWidth = static_cast<float>(videoWidth);
    r.sizeHeight = static_cast<float>(videoHeight);
    return r;
  }
  // A zero window extent counts as 1, so there is no division by zero. Video 640x480, window
  // 320x240 at (100,50) and desktop 1920x1080 give scale 2, origin (-200,-100) and size
  // (3840,2160).
  const double sx = static_cast<double>(videoWidth) / std::max(windowWidth, 1u);
  const double sy = static_cast<double>(videoHeight) / std::max(windowHeight, 1u);
  r.originX = static_cast<float>(-windowX * sx);
  r.originY = static_cast<float>(-windowY * sy);
  r.sizeWidth = static_cast<float>(desktopWidth * sx);
  r.sizeHeight = static_cast<float>(desktopHeight * sy);
  return r;
}

}  // namespace pellam
