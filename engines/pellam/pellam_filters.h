// Every filter wrapper the engine holds, for the files that call them.
#pragma once

#include "vzAudioRenderFilter.h"
#include "vzBulgelensFilter.h"
#include "vzCursorpinFilter.h"
#include "vzDVSplitterFilter.h"
#include "vzDrawCaptionFilter.h"
#include "vzInfluxFilter.h"
#include "vzLayerblendFilter.h"
#include "vzLoudmeterFilter.h"
#include "vzOutfluxFilter.h"
#include "vzPointerMixerFilter.h"
#include "vzReshaperFilter.h"
#include "vzVideoRenderFilter.h"
