/*
 * Encodes a status record into a byte stream, decodes one back, and merges a received record into
 * a kept one while reporting which fields changed. The wire form is two switch bytes, the nine
 * integers, a length-prefixed address, then an optional audio byte and an optional width and
 * height. The encoder leaves off the tail when it holds the defaults, and the decoder reads
 * whatever tail is present. kIntFields fixes the integer order for all three functions, so the
 * change bits follow it.
 */
#include "HeraldaMessage.h"

#include <string>

#include "zebyteorder.h"
#include "zeinputbytestream.h"
#include "zeoutputbytestream.h"

namespace {

// The nine integers in wire order.
constexpr int Heralda::*kIntFields[] = {
    &Heralda::focusDisplay,
    &Heralda::partialZoomOutputVideoResolution,
    &Heralda::bulgelensOutputVideoResolution,
    &Heralda::bulgelensMaskType,
    &Heralda::bulgelensMaskWidth,
    &Heralda::bulgelensMaskHeight,
    &Heralda::imageCompoundMainVideoResolution,
    &Heralda::imageCompoundMaskType,
    &Heralda::imageCompoundBlendingType,
};

}  // namespace

void encodeHeraldaMessage(const Heralda& status, zeOutputByteStream& writer) {
  // Reset first, so a reused writer holds only this record.
  writer.reset();
  writer.writeByte(status.directVideoModeOn);
  writer.writeByte(status.dvInterleavedModeOn);
  for (auto field : kIntFields) writer.writeInt(status.*field);
  const uint32_t n = status.multicastAddress.length();
  writer.writeInt(static_cast<int>(n));
  if (n > 0) writer.writeBytes(status.multicastAddress.c_str(), n);
  const bool sized = status.imageCompoundMainVideoWidth != 0 || status.imageCompoundMainVideoHeight != 0;
  // The audio byte is written when audio is off or when a size follows, since the size must come
  // after it; any non-zero audioOn goes out as 1. Example: audio on with 0 x 0 gives no tail,
  // while audio on with 1280 x 720 gives byte 1 and then both integers.
  if (status.audioOn == 0 || sized) writer.writeByte(status.audioOn == 0 ? 0 : 1);
  if (!sized) return;
  writer.writeInt(status.imageCompoundMainVideoWidth);
  writer.writeInt(status.imageCompoundMainVideoHeight);
}

bool decodeHeraldaMessage(const char* data, uint32_t length, Heralda& status) {
  // Input shorter than HeraldaMessageFixedSize is rejected before any read; on every failure
  // status is left unchanged.
  if (data == nullptr || length < HeraldaMessageFixedSize) return false;
  zeInputByteStream reader;
  reader.setBuffer(data, length);
  // Decoded into a default record, so absent tail fields keep audio on and size 0 x 0; it is
  // copied out only on success.
  Heralda fresh;
  reader.readByte(&fresh.directVideoModeOn);
  reader.readByte(&fresh.dvInterleavedModeOn);
  for (auto field : kIntFields) reader.readInt(&(fresh.*field));
  unsigned int n = 0;
  reader.readInt(&n);
  // The declared length must fit in what remains; the reader is not moved past the address, so the
  // offsets below add n by hand.
  if (reader.failed() || n > reader.getRemaining()) return false;
  if (n > 0) {
    // Longer addresses are cut to HeraldaMaxAddressLength characters, but all n bytes are still
    // skipped.
    std::string text(data + reader.getPosition(), n > HeraldaMaxAddressLength ? HeraldaMaxAddressLength : n);
    fresh.multicastAddress = text.c_str();
  }
  // Any byte after the address says whether audio goes out: 0 none, else some;
  // the main picture's size may follow it.
  const char* after = data + reader.getPosition() + n;
  const uint32_t trailing = reader.getRemaining() - n;
  // Any non-zero audio byte is stored as 1.
  if (trailing >= 1) fresh.audioOn = after[0] != 0 ? 1 : 0;
  // Width and height are read only when both fit: 1 audio byte plus two 4-byte little-endian
  // integers makes 9. A tail of 1 to 8 bytes gives the audio setting only.
  if (trailing >= 9) {
    fresh.imageCompoundMainVideoWidth = static_cast<int>(ze::getLE32(after + 1));
    fresh.imageCompoundMainVideoHeight = static_cast<int>(ze::getLE32(after + 5));
  }
  status = fresh;
  return true;
}

// Copies each differing field from received into kept and sets that field's bit; an all-equal
// record returns 0 and leaves kept unchanged.
int mergeHeraldaChanges(Heralda& kept, const Heralda& received) {
  int mask = 0;
  if (kept.directVideoModeOn != received.directVideoModeOn) {
    kept.directVideoModeOn = received.directVideoModeOn;
    mask |= HeraldaDirectVideoModeOnBit;
  }
  if (kept.dvInterleavedModeOn != received.dvInterleavedModeOn) {
    kept.dvInterleavedModeOn = received.dvInterleavedModeOn;
    mask |= HeraldaDvInterleavedModeOnBit;
  }
  // The bit starts at the focus display's 0x004 and doubles for each integer, so kIntFields must
  // follow the bit order: the ninth, the blending type, ends at 0x400.
  int bit = HeraldaFocusDisplayBit;
  for (auto field : kIntFields) {
    if (kept.*field != received.*field) {
      kept.*field = received.*field;
      mask |= bit;
    }
    bit <<= 1;
  }
  if (!(kept.multicastAddress == received.multicastAddress)) {
    kept.multicastAddress = received.multicastAddress;
    mask |= HeraldaMulticastAddressBit;
  }
  if (kept.audioOn != received.audioOn) {
    kept.audioOn = received.audioOn;
    mask |= HeraldaAudioOnBit;
  }
  // Width and height share one bit, and both are copied when either one differs.
  if (kept.imageCompoundMainVideoWidth != received.imageCompoundMainVideoWidth ||
      kept.imageCompoundMainVideoHeight != received.imageCompoundMainVideoHeight) {
    kept.imageCompoundMainVideoWidth = received.imageCompoundMainVideoWidth;
    kept.imageCompoundMainVideoHeight = received.imageCompoundMainVideoHeight;
    mask |= HeraldaImageCompoundMainVideoSizeBit;
  }
  return mask;
}
