// The image loader: fills a surface from an image specification (filter prefix, tag, file name),
// finding the bytes as a loose file, in the game's archives or through the file access path, and
// decoding BMP, JPEG, SPB, PNG, GIF or what a reader plug-in handles.
#pragma once
#include <optional>
#include <string_view>

#include "graphics/image_spec.h"
#include "graphics/surface.h"

namespace kv {

struct Engine;

enum class MissingImage {
  Error,  // the load error "ファイル%sを開けません。" unless `noloaderror`
  Blank,  // a missing file gives a blank 2 x 2 surface
};

// Loads `spec` into `dst`; in JPEG mode a failed load is retried with the name's extension changed
// to .jpg. Reloading the image specification a surface already holds does not touch the disk: it
// only rewinds the animation to cell 0.
void load_image(Engine& e, Surface& dst, std::string_view spec, MissingImage missing = MissingImage::Error);

// What a `:s` image specification asks the text-image renderer to draw, with a `$n` text replaced
// by string variable n. Nothing when `spec` is no well-formed text tag. The renderer (the
// render_text_image hook, which receives the whole image specification) calls this.
std::optional<TextTag> text_image_request(Engine& e, std::string_view spec);

}  // namespace kv
