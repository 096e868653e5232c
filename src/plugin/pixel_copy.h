// Pictures handed to plug-ins: any surface the loader made (1, 4, 8, 16, 24 or 32 bits) copied as
// 24-bit BGR rows into a plug-in's drawing target or a heap copy for AllocDIB.
#pragma once
#include "graphics/surface.h"
#include "kalvoret/plugin.h"

namespace kv {

// Copies the whole picture to (0, 0) of `dc`, clipped to it. `dc` must be valid (pixels, sizes).
void copy_to_dc(const Surface& src, const KalvDC& dc);
// Fills `dib` with a malloc'ed 24-bit copy of the picture and the size of its colour table; false
// (and `dib` untouched) when the picture is empty or the copy cannot be made.
bool copy_to_dib(const Surface& src, KalvDIB& dib);

}  // namespace kv
