// LZSS as stored in archives: a bit stream (most significant bit first) of tokens over a 256-byte ring
// window that starts filled with spaces and a write position of 239. Flag 1: an 8-bit literal. Flag 0:
// an 8-bit window position and a 4-bit length code L, copying L + 2 bytes. Decoding ends when the
// stored bytes run out; a token cut short produces nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kv {

// Decodes `in` into `out`, writing at most `capacity` bytes (output past it is dropped). Returns the
// number of bytes decoded. Up to 24 bytes after them (within capacity) may serve as scratch and are
// left zero; the rest of the buffer is untouched.
size_t lzss_decode(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity);
// Decodes the `stored_size` bytes at the file's current position into `out`, in pieces, so a large
// entry is not held in memory. Returns false when writing fails.
bool lzss_decode_to_file(std::FILE* in, uint32_t stored_size, std::FILE* out);
// Encodes bytes so that lzss_decode gives them back (used by the archive writer).
std::string lzss_encode(std::string_view data);

}  // namespace kv

namespace kv {
// The most bytes `stored_size` bytes of LZSS can decode to (every 13 bits a 17-byte copy): output
// buffers sized from an archive's original-size field are capped at this, so a corrupt field cannot
// demand memory that the data could never fill.
inline uint64_t lzss_max_output(uint64_t stored_size) { return stored_size * 8 / 13 * 17 + 17; }
}  // namespace kv
