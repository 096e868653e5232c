// The image loader: fills a surface from an image specification (filter prefix, tag, file name).
#pragma once
#include <string_view>

#include "graphics/surface.h"

namespace kv {

struct Engine;

enum class MissingImage {
  Error,  // the load error "ファイル%sを開けません。" unless `noloaderror`
  Blank,  // a missing file gives a blank 2 x 2 surface
};

// Loads `spec` into `dst`. Reloading the specification a surface already holds does not touch the disk.
void load_image(Engine& e, Surface& dst, std::string_view spec, MissingImage missing = MissingImage::Error);

}  // namespace kv
