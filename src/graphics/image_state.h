// State of the image loader: loader settings (transmode, jpegmode, missing-file handling) and caches.
#pragma once

namespace kv {

struct ImageState {};

}  // namespace kv
