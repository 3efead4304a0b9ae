// The region of a frame the video extract filter cuts out: the output's
// size, its top-left corner where the focus region lies
// (video_filter_support.h), which keeps it inside a frame at least as large;
// what of it lies outside the frame (of a larger region) comes out black.
#pragma once

#include "bitmap.h"

// Copies the out.width x out.height pixels of `in` whose top-left corner is
// (left, top), counted from the frame's top-left pixel, into `out`.
void copyRegion(const platform::text::BitmapView& in, int left, int top, const platform::text::BitmapView& out);
