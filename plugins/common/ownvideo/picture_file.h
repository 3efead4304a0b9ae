// Reading a picture file (the still picture, pointer shapes): only a regular file is opened (never a device,
// a pipe or a directory, so a name from a settings file or a remote caller
// cannot make the reader hang or read something else), then decoded by the
// platform's BMP reader, which refuses malformed files.
#pragma once

#include <optional>
#include <string>

#include "bitmap.h"

std::optional<platform::text::Bitmap> readPictureFile(const std::string& path, std::string* error);
