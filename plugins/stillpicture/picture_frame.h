// Placing the still picture in a frame (StillPictureOutputMode), with
// nearest-neighbour scaling, and the noise laid over it.
#pragma once

#include <cstdint>

#include "bitmap.h"

// Draws `picture` into the whole of `frame` as `mode` says; parts of the
// frame the picture does not cover are black. An empty picture gives grey.
void placePicture(const platform::text::Bitmap& picture, const platform::text::BitmapView& frame, int mode);

// Adds noise of up to ±`amplitude` to each byte of the frame's pixels,
// clamped; `seed` is advanced.
void addNoise(const platform::text::BitmapView& frame, int amplitude, std::uint32_t& seed);
