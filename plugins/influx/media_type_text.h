// The text Influx shows for a media type: "MajorType:%s\nSubType:%s\nFormat:%s".
#pragma once

#include <string>

#include "media_types.h"

// The name of a known media GUID, "Unknown GUID Name" for any other.
const char* mediaGuidName(const GUID& g);

// The type as text, at most `capacity` - 1 characters. A format block is
// read only when it is long enough for the structure read from it.
std::string mediaTypeText(const AM_MEDIA_TYPE& mt, size_t capacity = 1024);
