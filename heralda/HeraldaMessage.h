// HeraldaMessage: the wire form of a status record, and the change mask a receiver
// computes against the record it keeps.
//
//   0 byte directVideoModeOn   1 byte dvInterleavedModeOn   2..37 nine i32 fields
//   38 u32 n   42 n bytes of the address, no terminator      (little-endian)
//   42+n byte audioOn, only when 0 (no audio stream) or a size follows; absent: audio
//   43+n i32 imageCompoundMainVideoWidth, 47+n i32 imageCompoundMainVideoHeight,
//        only when the size is said (not 0 x 0); absent: 0 x 0
#pragma once

#include <cstdint>

#include "Heralda.h"

class zeOutputByteStream;

constexpr uint32_t HeraldaMessageFixedSize = 42;
// Longest address kept from a received message; the rest is cut.
constexpr uint32_t HeraldaMaxAddressLength = 1023;
// Longest status message a receiver takes: the fixed part and the longest address
// kept, the audio byte and the main picture's size. Longer ones are refused before
// any buffer is allocated for them.
constexpr uint32_t HeraldaMaxMessageLength = HeraldaMessageFixedSize + HeraldaMaxAddressLength + 1 + 8;

// Resets the writer and writes the record.
void encodeHeraldaMessage(const Heralda& status, zeOutputByteStream& writer);

// Reads a message into status. False, status untouched, for a message shorter than
// the fixed part or whose address length runs past its end.
bool decodeHeraldaMessage(const char* data, uint32_t length, Heralda& status);

// Copies every field of received that differs from kept into kept and returns the
// HeraldaChangeMask of those fields. An empty address equals nothing, so it always
// counts as changed.
int mergeHeraldaChanges(Heralda& kept, const Heralda& received);
