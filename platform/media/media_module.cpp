// The media runtime as a registrable module.
#include "media_classes.h"

VZ_COM_MODULE(platform::media::mediaClasses(), std::span<const platform::com::FilterInfo>{})
