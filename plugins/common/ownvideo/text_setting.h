// Text settings of a fixed buffer size, as the plug-ins' interfaces pass
// them: stored cut to what the buffer holds (at a character boundary) and
// copied out always terminated.
#pragma once

#include <cstddef>
#include <string>

// At most `bufferSize` - 1 bytes of `text` (null counts as empty), not
// splitting a UTF-8 sequence.
std::string fitText(const char* text, std::size_t bufferSize);

// Copies `text` into `buffer` of `bufferSize` bytes, terminated.
void copyText(const std::string& text, char* buffer, std::size_t bufferSize);
