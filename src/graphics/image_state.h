// State of the image loader: its settings (default transparency mode, JPEG mode, suppressed load
// errors, missing-picture-as-blank) and the switch for in-memory JPEG decoding of archive entries.
#pragma once
#include <cstdint>

namespace kv {

struct ImageState {
  int32_t default_trans_mode = 0;  // `transmode`; back to leftup in every initialisation pass
  bool jpeg_mode = false;          // `jpegmode`: a missing picture is retried as .jpg; never turned off
  bool missing_as_blank = false;   // the engine's own loads: a missing picture becomes a blank 2 x 2
  bool jpeg_in_memory = true;      // off for the rest of the run after an in-memory decode failed
};

}  // namespace kv
