// Frame sizes of the resolution codes our video plug-ins are set with, and
// the RGB24 video type they produce.
#pragma once

#include <string>

#include "filter_interfaces.h"
#include "media_type.h"

// 0 SQCIF ... 15 SDTV480I; 16 keeps the input's (or picture's) own size.
inline constexpr int kVideoResolutionCodes = 17;
inline constexpr int kVideoResolutionThrough = 16;
// What a source draws at when its code names no fixed size (320 x 240).
inline constexpr int kDefaultVideoResolution = 4;

// The size of a fixed-size code 0..15; false (and 0 x 0) otherwise.
bool videoResolutionSize(int code, int* width, int* height);

// The name a page shows for code 0..16.
const char* videoResolutionName(int code);

// An uncompressed bottom-up RGB24 type of width x height; `frameRate` 1 or
// more sets the frame duration.
HRESULT makeRgb24VideoType(CMediaType* mt, int width, int height, int frameRate);

// A frame rate the pacing can use: 1 to 60 frames per second.
int usableFrameRate(int rate);

// S_OK for uncompressed bottom-up RGB24 video with a whole video header.
HRESULT checkRgb24Input(const CMediaType* mt);

// Asks `allocator` for at least `minBuffers` buffers of `imageSize` bytes;
// E_FAIL when it grants less.
HRESULT decideFrameBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request, DWORD imageSize, LONG minBuffers);

