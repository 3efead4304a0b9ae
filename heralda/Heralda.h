// Heralda: the status record a sender announces to its receivers.
#pragma once

#include <cstdint>

#include "heralda_export.h"
#include "koString.h"

// The fields in wire order. The two switches keep the byte as received (0 or 1 from
// our senders), so a peer's other non-zero value is kept and compared as it came.
class HERALDA_API Heralda {
 public:
  Heralda();
  Heralda(const Heralda& other);
  Heralda& operator=(const Heralda& other);
  ~Heralda();

  uint8_t directVideoModeOn;
  uint8_t dvInterleavedModeOn;
  int focusDisplay;
  int partialZoomOutputVideoResolution;
  int bulgelensOutputVideoResolution;
  int bulgelensMaskType;
  int bulgelensMaskWidth;
  int bulgelensMaskHeight;
  int imageCompoundMainVideoResolution;
  int imageCompoundMaskType;
  int imageCompoundBlendingType;
  koString multicastAddress;
  // Whether an audio stream goes out beside the video (non-zero) or none (0:
  // the sender has no audio source). Sent only when 0, after the address, so
  // a record with audio keeps the older wire form and older senders' records
  // read as with audio.
  uint8_t audioOn;
  // The size of the blended display's main picture when it is in no entry of
  // the size table (0 x 0 when it is, or not known): the receivers scale the
  // main picture to it. Sent after the audio byte only when not 0 x 0, so
  // receivers that know only the table read the record as before (its
  // resolution code then names the nearest entry).
  int imageCompoundMainVideoWidth;
  int imageCompoundMainVideoHeight;
};

// HeraldaChangeMask: bit i set when field i (in the order above) changed.
enum HeraldaChangeBits : int {
  HeraldaDirectVideoModeOnBit = 0x001,
  HeraldaDvInterleavedModeOnBit = 0x002,
  HeraldaFocusDisplayBit = 0x004,
  HeraldaPartialZoomOutputVideoResolutionBit = 0x008,
  HeraldaBulgelensOutputVideoResolutionBit = 0x010,
  HeraldaBulgelensMaskTypeBit = 0x020,
  HeraldaBulgelensMaskWidthBit = 0x040,
  HeraldaBulgelensMaskHeightBit = 0x080,
  HeraldaImageCompoundMainVideoResolutionBit = 0x100,
  HeraldaImageCompoundMaskTypeBit = 0x200,
  HeraldaImageCompoundBlendingTypeBit = 0x400,
  HeraldaMulticastAddressBit = 0x800,
  HeraldaAudioOnBit = 0x1000,
  HeraldaImageCompoundMainVideoSizeBit = 0x2000,  // width or height
};

// The fields that change a receiver's graph: the switches, the focus display,
// the three output sizes (the blended main one also as width and height) and
// the audio.
inline constexpr int HeraldaLayoutBits = HeraldaDirectVideoModeOnBit | HeraldaDvInterleavedModeOnBit |
                                         HeraldaFocusDisplayBit | HeraldaPartialZoomOutputVideoResolutionBit |
                                         HeraldaBulgelensOutputVideoResolutionBit |
                                         HeraldaImageCompoundMainVideoResolutionBit | HeraldaAudioOnBit |
                                         HeraldaImageCompoundMainVideoSizeBit;
// The fields a receiver's running filters take as they are: the zoom's mask and
// its size, the overlay's mask and blending.
inline constexpr int HeraldaInPlaceBits = HeraldaBulgelensMaskTypeBit | HeraldaBulgelensMaskWidthBit |
                                          HeraldaBulgelensMaskHeightBit | HeraldaImageCompoundMaskTypeBit |
                                          HeraldaImageCompoundBlendingTypeBit;

// The stream id of status messages.
constexpr uint32_t HeraldaStreamId = 0x1930ACBE;
