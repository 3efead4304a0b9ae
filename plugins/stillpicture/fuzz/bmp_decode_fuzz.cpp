// libFuzzer target: the BMP reader must refuse or decode any file without
// reading outside it, and what it decodes must place into a frame.
#include <cstdint>
#include <cstdlib>

#include "bmp_file.h"
#include "picture_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bitmap = platform::text::decodeBmp({data, size});
  if (!bitmap) return 0;
  if (bitmap->width() < 1 || bitmap->height() < 1 ||
      bitmap->size() != bitmap->stride() * static_cast<std::size_t>(bitmap->height()))
    std::abort();
  platform::text::Bitmap frame(33, 17);
  placePicture(*bitmap, frame.view(), static_cast<int>(size % 4));
  return 0;
}
