#include "graphics/image_loader.h"

#include "app/engine.h"

namespace kv {

// Placeholder until the loader lands: leaves a blank 2 x 2 picture.
void load_image(Engine&, Surface& dst, std::string_view spec, MissingImage) {
  dst.create_blank(2, 2, 24);
  dst.name = std::string(spec);
}

}  // namespace kv
