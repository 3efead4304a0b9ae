// The receiver engine's pure rules, kept apart so that tests can drive them
// by table: which status values it accepts, when the sender counts as
// present, the caption text and font, the pointer ports it uses, the
// automatic pointer set-up, what the pointer capture filter is told, and
// how desktop pointer positions map onto the picture.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "Heralda.h"
#include "koString.h"
#include "wire_protocol.h"

namespace pellam {

// Ports of the group beside the sender's (engines::WirePort).
enum Port : unsigned short {
  MediatorPort = 8200,
  UnmediatedPointerPort = 8400,  // a pointer port before mediation
};
inline constexpr int kFirstPointerPort = 8300;
inline constexpr int kPointerPortLimit = 8399;  // one past the last pointer port
// At most this many participants, the receiver itself included: one pointer
// port each, one pointer mixer input each.
inline constexpr unsigned kMaxParticipants = 99;
inline constexpr unsigned kMaxRejectionAddresses = 256;
inline constexpr const char* kDefaultGroup = "234.5.6.7";

enum ErrorCategory { WrongMediaType = 3, DecoderNotFound = 4, Unexpected = 5 };

// The largest blended main picture this receiver scales to, across and down.
inline constexpr int kMaxMainPictureExtent = 4096;

// The fields of a record that hold no value this receiver knows, as
// HeraldaChangeBits: a value the sender's settings table does not take
// (focus display 0 to 3, output sizes 0 to 16, the zoom's 0 to 15, zoom mask
// 0 or 1 and its size 1 to 1920 x 1200, overlay mask 0 to 2, blending 0 or
// 1), a blended main picture size other than none (0 x 0) or 1 to
// kMaxMainPictureExtent each, and an address that is no numeric multicast group.
unsigned invalidStatusFields(const Heralda& record);

// A time never reached: no status record heard yet.
inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();
// The sender counts as present while less than `lifetime` ms passed since
// its last record.
bool senderPresent(std::int64_t now, std::int64_t last, std::uint32_t lifetime);

// The zoom and overlay values the engine gave its filters last (-1: none yet).
struct InPlaceSettings {
  int bulgelensMask = -1;
  int bulgelensMaskWidth = -1;
  int bulgelensMaskHeight = -1;
  int layerblendMask = -1;
  int layerblendBlending = -1;
};

// The caption in the main video's user data: the bytes up to the first
// zero, within the length received and the kCaptionUserDataSize bytes of the
// field.
koString captionText(const unsigned char* data, unsigned length);
// The caption's font size for a video this wide.
unsigned captionFontSize(unsigned videoWidth);

// The other participants' pointer ports among the mediated values: those
// inside the pointer port range, the own port and repeats left out, in the
// order given, at most kMaxParticipants - 1.
std::vector<int> otherPointerPorts(const int* values, unsigned count, int ownPort);

// The pointer settings: the selectors and the seven slots (PointerSlotEnum:
// 0 General, 1 Locus, 2 to 6 Raise1 to Raise5).
inline constexpr int kSlots = 7;
inline constexpr int kShapes = 12;  // PointerShapeEnum: six drawn shapes, six bitmaps
inline constexpr int kGeneralDetail = 6;
inline constexpr int kLocusDetail = 9;
inline constexpr int kRaiseDetail = 12;
struct PointerSlot {
  int shape = 0;
  koString phrase;
  std::array<unsigned char, 3> colour{255, 255, 255};
};
struct PointerSettings {
  bool automaticSetupOn = false;
  int generalPointer = 0;  // GeneralPointerEnum 0 to 6, or 12345: no shape
  bool raiseOn = true;
  int raisePointer = 9;  // RaisePointerEnum 9 to 12
  bool drawLocusOn = false;
  int locusPointer = 6;  // LocusPointerEnum 6 to 9
  std::array<PointerSlot, kSlots> slots;
  // The start values.
  static PointerSettings defaults();
};
bool validSlot(int slot);

// The automatic set-up for a pointer port: all three selectors on
// DetailPointer and each slot's shape and colour derived from the port, so
// that neighbouring ports differ. Phrases stay.
void setupAutomatically(PointerSettings& settings, int port);

// What the pointer capture filter is told: its seven phrase items (one per
// slot) and its locus drawing.
inline constexpr unsigned short kNoButtons = 0xFFFF;  // a mask no button combination gives
struct CaptureItem {
  unsigned short showButton = kNoButtons;
  bool styled = false;  // phrase, shape and colour below are given; else only the button
  koString phrase;
  short shape = 0;
  std::array<unsigned char, 3> colour{255, 255, 255};
};
struct CapturePlan {
  std::array<CaptureItem, kSlots> items;
  bool locusOn = false;
  bool locusStyled = false;  // item 1's phrase and the locus shape and colour are given
  short locusShape = 0;
  std::array<unsigned char, 3> locusColour{255, 255, 255};
};
CapturePlan capturePlan(const PointerSettings& settings);

// Where pointers land in the picture. The mixer's window spans the native
// video; the capture filter's normalised origin and size turn a desktop
// position into pixels of the video: for CoordinateEnum VideoWindow (1)
// relative to the video window at (x, y) on the desktop, of w x h, for any
// other coordinate the whole desktop onto the whole picture.
struct PointerRegion {
  float mixerX = 0, mixerY = 0, mixerWidth = 0, mixerHeight = 0;
  float originX = 0, originY = 0, sizeWidth = 0, sizeHeight = 0;
};
PointerRegion pointerRegion(int coordinate, int windowX, int windowY, unsigned windowWidth, unsigned windowHeight,
                            unsigned videoWidth, unsigned videoHeight, unsigned desktopWidth, unsigned desktopHeight);

}  // namespace pellam
