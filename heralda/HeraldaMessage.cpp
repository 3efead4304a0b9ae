#include "HeraldaMessage.h"

#include <string>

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
  writer.reset();
  writer.writeByte(status.directVideoModeOn);
  writer.writeByte(status.dvInterleavedModeOn);
  for (auto field : kIntFields) writer.writeInt(status.*field);
  const uint32_t n = status.multicastAddress.length();
  writer.writeInt(static_cast<int>(n));
  if (n > 0) writer.writeBytes(status.multicastAddress.c_str(), n);
  if (status.audioOn == 0) writer.writeByte(0);
}

bool decodeHeraldaMessage(const char* data, uint32_t length, Heralda& status) {
  if (data == nullptr || length < HeraldaMessageFixedSize) return false;
  zeInputByteStream reader;
  reader.setBuffer(data, length);
  Heralda fresh;
  reader.readByte(&fresh.directVideoModeOn);
  reader.readByte(&fresh.dvInterleavedModeOn);
  for (auto field : kIntFields) reader.readInt(&(fresh.*field));
  unsigned int n = 0;
  reader.readInt(&n);
  if (reader.failed() || n > reader.getRemaining()) return false;
  if (n > 0) {
    std::string text(data + reader.getPosition(), n > HeraldaMaxAddressLength ? HeraldaMaxAddressLength : n);
    fresh.multicastAddress = text.c_str();
  }
  // Any byte after the address says whether audio goes out: 0 none, else some.
  if (n < reader.getRemaining()) fresh.audioOn = data[reader.getPosition() + n] != 0 ? 1 : 0;
  status = fresh;
  return true;
}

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
  return mask;
}
