// The image specification a script names a picture with: an optional filter prefix in angle
// brackets, an optional tag (`:` letter ... `;`) setting transparency and cells, then the file name;
// or `*` for a layer placeholder, or a `:s` text tag that renders a string instead of reading a file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Why an image specification was refused; each kind has its own report text.
enum class ImageSpecError {
  None,
  Tag,          // malformed filter prefix, cell part or `:s` numbers
  TextColour,   // `:s` without a colour
  Colour,       // a colour that is not six hex digits
};

struct TextTag {
  bool size_given = false;
  int32_t width = 0, height = 0, spacing = 0;
  std::optional<int32_t> type;    // rendering type; absent = the current default
  std::vector<uint32_t> colours;  // 0xRRGGBB, one to eleven: one cell each
  std::string text;               // the rest of the image specification (`$n` not yet expanded)
};

struct ImageSpec {
  bool layer = false;  // `*...`: drawn by a layer plug-in
  std::optional<int32_t> brightness;
  std::optional<int32_t> filter_r, filter_g, filter_b;  // all three or none

  std::optional<char> tag;  // the tag letter when it is one of l a # ! c r m s
  std::optional<int32_t> trans_mode;
  int32_t key_r = 0, key_g = 0, key_b = 0;
  int32_t key_index = 0;
  std::string mask_file;  // `:m`

  bool cells_given = false;
  int32_t cell_count = 1;
  int32_t cell_interval = 0;
  std::vector<int32_t> cell_durations;  // the `<d1,d2,...>` form (cell_interval is then -1)
  int32_t anim_mode = 0;

  std::optional<TextTag> text;  // `:s`
  std::string file;

  ImageSpecError error = ImageSpecError::None;
};

// Parses an image specification. Never reads past its end; a refused one has `error` set.
ImageSpec parse_image_spec(std::string_view spec);

// The file name a failed load is retried under in JPEG mode: the extension after the last '.'
// has b -> j, m -> p, p -> g applied in sequence (x.bmp -> x.jpg).
std::string jpeg_retry_name(std::string_view spec);

}  // namespace kv
