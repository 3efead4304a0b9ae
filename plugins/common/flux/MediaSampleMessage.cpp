/*
 * Converts one media sample to and from the byte layout given in the header. write streams Fields
 * out field by field through zeOutputByteStream, and parse walks a received buffer with Cursor,
 * which refuses any read past the end, so every length prefix is checked before its bytes are
 * taken. fromSample fills only the timing, flag and data fields from a live sample; sequence, user
 * data, media type, format and sender clock keep whatever the caller put there. encodeMediaType
 * and decodeMediaType handle the fixed 72-byte media type block used in both directions.
 */
#include "MediaSampleMessage.h"

#include <cstring>

#include "zebyteorder.h"
#include "zeoutputbytestream.h"

namespace {

void putGuid(uint8_t* p, const GUID& g) {
  const auto bytes = platform::com::guidToBytes(g);
  std::memcpy(p, bytes.data(), bytes.size());
}

// Writes two 32-bit ints, low half first; parse reads the same eight bytes back with getLE64.
// Going through uint64_t keeps the bit pattern of negative times, so -1 becomes two all-ones
// words.
void writeI64(zeOutputByteStream& out, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  out.writeInt(static_cast<int>(static_cast<uint32_t>(u)));
  out.writeInt(static_cast<int>(static_cast<uint32_t>(u >> 32)));
}

// Reads a little-endian body without ever passing its end.
class Cursor {
 public:
  Cursor(const uint8_t* p, uint32_t n) : _p(p), _n(n) {}
  // Hands out the next n bytes. Because _at never exceeds _n, `_n - _at` cannot wrap. With _n 10
  // and _at 8, take(4) fails and leaves _at at 8. take(0) succeeds and points at the current
  // position.
  bool take(uint32_t n, const uint8_t** where) {
    if (n > _n - _at) return false;
    *where = _p + _at;
    _at += n;
    return true;
  }
  bool u8(uint8_t* v) {
    const uint8_t* q = nullptr;
    if (!take(1, &q)) return false;
    *v = q[0];
    return true;
  }
  bool flag(bool* v) {
    uint8_t b = 0;
    if (!u8(&b)) return false;
    *v = b != 0;
    return true;
  }
  bool u32(uint32_t* v) {
    const uint8_t* q = nullptr;
    if (!take(4, &q)) return false;
    *v = ze::getLE32(q);
    return true;
  }
  bool i64(int64_t* v) {
    const uint8_t* q = nullptr;
    if (!take(8, &q)) return false;
    const uint64_t u = ze::getLE64(q);
    std::memcpy(v, &u, sizeof u);
    return true;
  }

 private:
  const uint8_t* _p;
  uint32_t _n;
  uint32_t _at = 0;
};

}  // namespace

void MediaSampleMessage::encodeMediaType(const AM_MEDIA_TYPE& mt, uint32_t formatLength,
                                         uint8_t out[kMediaTypeSize]) {
  putGuid(out + 0, mt.majortype);
  putGuid(out + 16, mt.subtype);
  ze::putLE32(out + 32, static_cast<uint32_t>(mt.bFixedSizeSamples));
  ze::putLE32(out + 36, static_cast<uint32_t>(mt.bTemporalCompression));
  ze::putLE32(out + 40, mt.lSampleSize);
  putGuid(out + 44, mt.formattype);
  ze::putLE32(out + 60, 0);  // pUnk: no interface travels
  ze::putLE32(out + 64, formatLength);
  ze::putLE32(out + 68, 0);  // pbFormat: never a memory address
}

void MediaSampleMessage::decodeMediaType(const uint8_t in[kMediaTypeSize], AM_MEDIA_TYPE* mt) {
  // Clearing first leaves pUnk, cbFormat and pbFormat zero; the format block travels separately,
  // after its own length.
  std::memset(mt, 0, sizeof *mt);
  mt->majortype = platform::com::guidFromBytes(in + 0);
  mt->subtype = platform::com::guidFromBytes(in + 16);
  mt->bFixedSizeSamples = static_cast<BOOL>(ze::getLE32(in + 32));
  mt->bTemporalCompression = static_cast<BOOL>(ze::getLE32(in + 36));
  mt->lSampleSize = ze::getLE32(in + 40);
  mt->formattype = platform::com::guidFromBytes(in + 44);
}

void MediaSampleMessage::write(zeOutputByteStream& out, const Fields& f) {
  // User data longer than 64 bytes is cut to 64 here, so the sender truncates it instead of
  // producing a body that parse rejects.
  const uint32_t userLength = f.userDataLength > kMaxUserData ? kMaxUserData : f.userDataLength;
  out.writeInt(static_cast<int>(f.sequence));
  out.writeInt(static_cast<int>(userLength));
  if (userLength > 0) out.write(f.userData, userLength);
  uint8_t type[kMediaTypeSize];
  encodeMediaType(f.mediaType, f.formatLength, type);
  out.write(type, kMediaTypeSize);
  out.writeInt(static_cast<int>(f.formatLength));
  if (f.formatLength > 0) out.write(f.format, f.formatLength);
  writeI64(out, f.senderClock);
  out.writeByte(f.hasStart ? 1 : 0);
  out.writeByte(f.hasStop ? 1 : 0);
  writeI64(out, f.hasStart ? f.start : 0);
  writeI64(out, f.hasStop ? f.stop : 0);
  out.writeByte(f.hasMediaStart ? 1 : 0);
  out.writeByte(f.hasMediaStop ? 1 : 0);
  writeI64(out, f.hasMediaStart ? f.mediaStart : 0);
  writeI64(out, f.hasMediaStop ? f.mediaStop : 0);
  out.writeByte(f.syncPoint ? 1 : 0);
  out.writeByte(f.discontinuity ? 1 : 0);
  out.writeByte(f.preroll ? 1 : 0);
  out.writeInt(static_cast<int>(f.dataLength));
  if (f.dataLength > 0) out.write(f.data, f.dataLength);
}

bool MediaSampleMessage::parse(const uint8_t* message, uint32_t length, Fields* f) {
  if (message == nullptr || f == nullptr) return false;
  *f = Fields{};
  Cursor c(message, length);
  const uint8_t* type = nullptr;
  if (!c.u32(&f->sequence) || !c.u32(&f->userDataLength)) return false;
  // The 64-byte limit is tested before take, so an oversized length fails even when the message
  // holds that many bytes.
  if (f->userDataLength > kMaxUserData || !c.take(f->userDataLength, &f->userData)) return false;
  if (!c.take(kMediaTypeSize, &type)) return false;
  decodeMediaType(type, &f->mediaType);
  if (!c.u32(&f->formatLength)) return false;
  if (f->formatLength > kMaxFormatLength || !c.take(f->formatLength, &f->format)) return false;
  // Each time is read whether or not its flag is set; write puts 0 there when the time is absent.
  if (!c.i64(&f->senderClock) || !c.flag(&f->hasStart) || !c.flag(&f->hasStop) || !c.i64(&f->start) ||
      !c.i64(&f->stop) || !c.flag(&f->hasMediaStart) || !c.flag(&f->hasMediaStop) || !c.i64(&f->mediaStart) ||
      !c.i64(&f->mediaStop) || !c.flag(&f->syncPoint) || !c.flag(&f->discontinuity) || !c.flag(&f->preroll) ||
      !c.u32(&f->dataLength))
    return false;
  if (!c.take(f->dataLength, &f->data)) return false;
  // take returns a pointer into the message even for zero bytes, so empty parts are set to null,
  // matching what write expects for parts it does not send.
  if (f->userDataLength == 0) f->userData = nullptr;
  if (f->formatLength == 0) f->format = nullptr;
  if (f->dataLength == 0) f->data = nullptr;
  return true;
}

void MediaSampleMessage::fromSample(IMediaSample* sample, Fields* f) {
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  const HRESULT timeResult = sample->GetTime(&start, &stop);
  // S_OK gives both times and VFW_S_NO_STOP_TIME gives only the start; any other result, errors
  // included, marks both absent.
  f->hasStart = timeResult == S_OK || timeResult == VFW_S_NO_STOP_TIME;
  f->hasStop = timeResult == S_OK;
  f->start = f->hasStart ? start : 0;
  f->stop = f->hasStop ? stop : 0;

  LONGLONG mediaStart = 0;
  LONGLONG mediaStop = 0;
  const bool hasMedia = sample->GetMediaTime(&mediaStart, &mediaStop) == S_OK;
  f->hasMediaStart = f->hasMediaStop = hasMedia;
  f->mediaStart = hasMedia ? mediaStart : 0;
  f->mediaStop = hasMedia ? mediaStop : 0;

  // Only S_OK counts as true, so S_FALSE and errors both read as false.
  f->syncPoint = sample->IsSyncPoint() == S_OK;
  f->discontinuity = sample->IsDiscontinuity() == S_OK;
  f->preroll = sample->IsPreroll() == S_OK;

  BYTE* data = nullptr;
  const LONG length = sample->GetActualDataLength();
  // f->data points into the sample's own buffer, so f stays usable only while the sample is alive
  // and unchanged.
  if (length > 0 && SUCCEEDED(sample->GetPointer(&data)) && data != nullptr) {
    f->data = data;
    f->dataLength = static_cast<uint32_t>(length);
  } else {
    f->data = nullptr;
    f->dataLength = 0;
  }
}
