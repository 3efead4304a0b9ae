// Stream persistence of filter settings: the version stamp, then the
// filter's own fields (see platform::com::PersistStreamBase). A filter
// lists IPersistStream in its query and implements WriteToStream,
// ReadFromStream, SizeMax, GetSoftwareVersion, and GetClassID (which the
// filter already has from CBaseFilter; it forwards to it).
#pragma once

#include "persist_stream_base.h"

using CPersistStream = platform::com::PersistStreamBase;
