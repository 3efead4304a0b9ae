#include "LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr double kUnitsPerSecond = 10000000.0;

// trunc((t - start) * 1e-7 * rate) * align as a byte offset into a block of
// `length` bytes, held within 0..length.
uint32_t byteOffset(int64_t t, int64_t start, double rate, uint32_t align, uint32_t length) {
  int64_t delta = 0;
  const double seconds = __builtin_sub_overflow(t, start, &delta)
                             ? (static_cast<double>(t) - static_cast<double>(start)) * 1e-7
                             : static_cast<double>(delta) * 1e-7;
  const double offset = std::trunc(seconds * rate) * align;
  if (!(offset > 0.0)) return 0;
  if (offset >= length) return length;
  return static_cast<uint32_t>(offset);
}

float magnitude8(const BYTE* sample) { return static_cast<float>(std::abs(int{sample[0]} - 128)) * 0.0078125f; }

float magnitude16(const BYTE* sample) {
  const auto value = static_cast<int16_t>(static_cast<uint16_t>(sample[0] | (sample[1] << 8)));
  return static_cast<float>(std::abs(int{value})) * (1.0f / 32767.0f);
}

}  // namespace

LevelMeter::LevelMeter() { reset(); }

void LevelMeter::reset() {
  for (LevelBlock& block : _blocks) {
    block.length = 0;
    block.start = -1;
    block.stop = -1;
  }
  _position = 0;
}

void LevelMeter::setFormat(const BYTE* block, uint32_t size) {
  WAVEFORMATEX format{};
  if (block != nullptr) std::memcpy(&format, block, std::min<uint32_t>(size, sizeof format));
  setFormat(format);
}

void LevelMeter::setFormat(const WAVEFORMATEX& format) {
  if (std::memcmp(&format, &_format, sizeof format) == 0) return;
  _format = format;
  reset();
}

void LevelMeter::push(const BYTE* data, uint32_t length, int64_t start) {
  if (_format.nAvgBytesPerSec == 0 || (data == nullptr && length != 0)) return;
  const auto duration = static_cast<int64_t>(static_cast<double>(length) /
                                             static_cast<double>(_format.nAvgBytesPerSec) * kUnitsPerSecond);
  LevelBlock& block = _blocks[_position];
  _position = (_position + 1) % kBlockCount;
  if (block.capacity < length) {
    block.data.reset();
    block.capacity = 0;
    block.data.reset(new (std::nothrow) BYTE[length]);
    if (!block.data) {
      block.length = 0;
      block.start = block.stop = -1;
      return;
    }
    block.capacity = length;
  }
  if (length != 0) std::memcpy(block.data.get(), data, length);
  block.length = length;
  block.start = start;
  block.stop = start + duration;
}

void LevelMeter::evaluate(short levels[2], int64_t from, int64_t to) const {
  levels[0] = levels[1] = kSilence;
  const unsigned bits = _format.wBitsPerSample;
  const unsigned channels = _format.nChannels;
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2)) return;
  // A frame must hold one sample of every channel.
  if (_format.nBlockAlign < channels * (bits / 8)) return;
  float peaks[2] = {0.0f, 0.0f};
  for (const LevelBlock& block : _blocks)
    if (block.used() && block.start < to && block.stop > from) scan(block, from, to, peaks);
  for (unsigned c = 0; c < channels; ++c) levels[c] = levelOf(peaks[c]);
}

void LevelMeter::scan(const LevelBlock& block, int64_t from, int64_t to, float peaks[2]) const {
  const double rate = _format.nSamplesPerSec;
  const uint32_t align = _format.nBlockAlign;
  const uint32_t first = byteOffset(from, block.start, rate, align, block.length);
  const uint32_t end = byteOffset(to, block.start, rate, align, block.length);
  const bool stereo = _format.nChannels == 2;
  const bool wide = _format.wBitsPerSample == 16;
  const uint32_t sampleSize = wide ? 2 : 1;
  // Whole frames only: a frame that runs past the copied bytes is not read.
  for (uint32_t p = first; p < end && block.length - p >= align; p += align) {
    const BYTE* frame = block.data.get() + p;
    const float left = wide ? magnitude16(frame) : magnitude8(frame);
    if (left > peaks[0]) peaks[0] = left;
    if (!stereo) continue;
    const float right = wide ? magnitude16(frame + sampleSize) : magnitude8(frame + sampleSize);
    if (right > peaks[1]) peaks[1] = right;
  }
}

short LevelMeter::levelOf(float peak) {
  if (!(peak > 1.0f / 65536.0f)) return kSilence;
  return static_cast<short>(-9632 + static_cast<int>(std::trunc(2000.0 * std::log10(static_cast<double>(peak) * 65536.0))));
}
