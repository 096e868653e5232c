// Vector types for the row kernels: 128-bit with SSE2 (byte shuffles done through memory) and SSSE3,
// and, when the including file asks for them, 256-bit AVX2 and 512-bit AVX-512BW. Like the kernels,
// these sit in an anonymous namespace so each instruction-set file has its own copy.
#pragma once

namespace kv {
namespace {

// The 128-bit set of operations the row kernels are written against. Every vector struct here
// offers the same static names, so a kernel takes the struct as a type parameter and picks its
// register width and instructions from it. Narrow is void because there is no smaller set below
// this one.
struct Sse2 {
  using R = __m128i;
  using Narrow = void;
  // Register width in bytes: 16 here, 32 for Avx2 and 64 for Avx512.
  static constexpr int kBytes = 16;
  static R load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void store(uint8_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // Without a byte shuffle the mask spread is made with byte shifts (see spread3); the done flags,
  // needed only once pixels start finishing, go through memory.
  static constexpr bool kShuffles = false;
  // With no byte-masked copy, copy_partial is a plain memcpy of n bytes.
  static constexpr bool kMaskedCopy = false;
  static void copy_partial(uint8_t* dst, const uint8_t* src, size_t n) { std::memcpy(dst, src, n); }
  // A single 128-bit lane, so only off[0] is read; the wider types read one offset per 128-bit
  // lane.
  static R load_lanes(const uint8_t* base, const int* off) { return load(base + off[0]); }
  // Register v of a 48-byte group: its 16 bytes start at byte 16v, which is 16v mod 3 = v bytes into
  // a pixel. The load starts v bytes earlier, on a pixel; the blue bytes are kept and copied into
  // the two bytes after them, then the register is moved back by v bytes, the last pixel's blue
  // byte filling the bytes shifted in.
  static R spread3(const uint8_t* group, int v) {
    // Loading at 15v keeps every read inside the 48-byte group: v = 2 reads bytes 30 to 45. For v
    // = 1 the load covers bytes 15 to 30, and byte 15 starts pixel 5.
    const R l = load(group + 15 * v);
    // _mm_set_epi8 lists byte 15 first, so bytes 0, 3, 6, 9, 12 and 15 are kept: the first byte of
    // each pixel.
    const R firsts = _mm_set_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    const R x = _mm_and_si128(l, firsts);
    // The byte shifts move toward higher indices, so byte 3k is copied into 3k+1 and 3k+2. Byte
    // 15's copies fall off the top and are restored below from last.
    const R spread = _mm_or_si128(x, _mm_or_si128(_mm_slli_si128(x, 1), _mm_slli_si128(x, 2)));
    // Only byte 15 is kept, the first byte of the last pixel in the register.
    const R last = _mm_and_si128(spread, _mm_set_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    switch (v) {
      case 0: return spread;
      // After the 1-byte shift, result byte j is load byte j+1, which is group byte 16+j, matching
      // register 1. Byte 15 is refilled from last.
      case 1: return _mm_or_si128(_mm_srli_si128(spread, 1), last);
      // v = 2 opens two bytes at the top. Both 14 and 15 take the last pixel's byte, via last and
      // last shifted down one.
      default: return _mm_or_si128(_mm_srli_si128(spread, 2), _mm_or_si128(last, _mm_srli_si128(last, 1)));
    }
  }
  // Byte shuffle emulated through memory. Each index byte is masked to its low four bits, so an
  // index with the top bit set still selects a byte and does not give zero as the SSSE3
  // instruction does.
  static R shuffle(R v, R idx) {
    alignas(16) uint8_t in[16], at[16], out[16];
    store(in, v);
    store(at, idx);
    for (int j = 0; j < 16; ++j) out[j] = in[at[j] & 15];
    return load(out);
  }
  static R zero() { return _mm_setzero_si128(); }
  static R set16(int16_t v) { return _mm_set1_epi16(v); }
  static R set8(int8_t v) { return _mm_set1_epi8(v); }
  static R unpacklo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
  static R unpackhi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
  static R packus16(R a, R b) { return _mm_packus_epi16(a, b); }
  static R packs16(R a, R b) { return _mm_packs_epi16(a, b); }
  static R mullo16(R a, R b) { return _mm_mullo_epi16(a, b); }
  // Unsigned 16-bit multiply, keeping the high 16 bits of each 32-bit product.
  static R mulhi16(R a, R b) { return _mm_mulhi_epu16(a, b); }
  static R srli7(R a) { return _mm_srli_epi16(a, 7); }
  static R srli8(R a) { return _mm_srli_epi16(a, 8); }
  static R slli8(R a) { return _mm_slli_epi16(a, 8); }
  static R add16(R a, R b) { return _mm_add_epi16(a, b); }
  static R sub16(R a, R b) { return _mm_sub_epi16(a, b); }
  static R min16(R a, R b) { return _mm_min_epi16(a, b); }
  static R max16(R a, R b) { return _mm_max_epi16(a, b); }
  // Signed 16-bit compare: all-ones lanes where a > b.
  static R cmpgt16(R a, R b) { return _mm_cmpgt_epi16(a, b); }
  static R cmpeq8(R a, R b) { return _mm_cmpeq_epi8(a, b); }
  // max8 and adds8 treat bytes as unsigned; adds8 saturates at 255.
  static R max8(R a, R b) { return _mm_max_epu8(a, b); }
  static R adds8(R a, R b) { return _mm_adds_epu8(a, b); }
  static R and_(R a, R b) { return _mm_and_si128(a, b); }
  static R or_(R a, R b) { return _mm_or_si128(a, b); }
  static R xor_(R a, R b) { return _mm_xor_si128(a, b); }
  // Computes (~a) & b, so the first argument is the one inverted.
  static R andnot_(R a, R b) { return _mm_andnot_si128(a, b); }
  // movemask gives one bit per byte, so 0xFFFF means all 16 bytes match.
  static bool all_eq8(R a, R b) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF; }
};

#if defined(KV_VECTORS_SSSE3)
// Inherits every Sse2 member and replaces only shuffle with the one-instruction SSSE3 form.
// spread3, load_lanes and Narrow stay as Sse2 defines them.
struct Ssse3 : Sse2 {
  static constexpr bool kShuffles = true;
  static R shuffle(R v, R idx) { return _mm_shuffle_epi8(v, idx); }
};
#endif

#if defined(KV_VECTORS_AVX2)
// 256-bit set. The AVX2 unpack, pack and byte shuffle each work inside each 128-bit half
// separately, so the kernels' byte orders are per half. Narrow names the 128-bit type for narrower
// work.
struct Avx2 {
  using R = __m256i;
  using Narrow = Ssse3;
  static constexpr int kBytes = 32;
  static constexpr bool kShuffles = true;
  static constexpr bool kMaskedCopy = false;
  static void copy_partial(uint8_t* dst, const uint8_t* src, size_t n) { std::memcpy(dst, src, n); }
  static R load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint8_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static R load_lanes(const uint8_t* base, const int* off) {
    // off[0] fills the low 128 bits and off[1] the high 128 bits; the intrinsic takes the high
    // address first.
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(base + off[1]),
                               reinterpret_cast<const __m128i*>(base + off[0]));
  }
  static R shuffle(R v, R idx) { return _mm256_shuffle_epi8(v, idx); }
  static R zero() { return _mm256_setzero_si256(); }
  static R set16(int16_t v) { return _mm256_set1_epi16(v); }
  static R set8(int8_t v) { return _mm256_set1_epi8(v); }
  static R unpacklo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
  static R unpackhi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
  static R packus16(R a, R b) { return _mm256_packus_epi16(a, b); }
  static R packs16(R a, R b) { return _mm256_packs_epi16(a, b); }
  static R mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
  static R mulhi16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
  static R srli7(R a) { return _mm256_srli_epi16(a, 7); }
  static R srli8(R a) { return _mm256_srli_epi16(a, 8); }
  static R slli8(R a) { return _mm256_slli_epi16(a, 8); }
  static R add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  static R min16(R a, R b) { return _mm256_min_epi16(a, b); }
  static R max16(R a, R b) { return _mm256_max_epi16(a, b); }
  static R cmpgt16(R a, R b) { return _mm256_cmpgt_epi16(a, b); }
  static R cmpeq8(R a, R b) { return _mm256_cmpeq_epi8(a, b); }
  static R max8(R a, R b) { return _mm256_max_epu8(a, b); }
  static R adds8(R a, R b) { return _mm256_adds_epu8(a, b); }
  static R and_(R a, R b) { return _mm256_and_si256(a, b); }
  static R or_(R a, R b) { return _mm256_or_si256(a, b); }
  static R xor_(R a, R b) { return _mm256_xor_si256(a, b); }
  static R andnot_(R a, R b) { return _mm256_andnot_si256(a, b); }
  // movemask returns an int, so 32 set bits read as -1.
  static bool all_eq8(R a, R b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)) == -1; }
};
#endif

#if defined(KV_VECTORS_AVX512)
// 512-bit set using AVX-512BW byte and word operations. As with Avx2, unpack, pack and shuffle act
// per 128-bit lane.
struct Avx512 {
  using R = __m512i;
  using Narrow = Avx2;
  static constexpr int kBytes = 64;
  static constexpr bool kShuffles = true;
  // Copies up to three registers' worth with byte-masked loads and stores (n < 192).
  static constexpr bool kMaskedCopy = true;
  // For n = 100 the first pass copies 64 bytes with a full mask. The second copies 36 with mask (1
  // << 36) - 1. Masked-off bytes are neither read nor written, so the copy stays inside both
  // buffers.
  static void copy_partial(uint8_t* dst, const uint8_t* src, size_t n) {
    for (size_t at = 0; at < n; at += 64) {
      const size_t count = n - at < 64 ? n - at : 64;
      // A count of 64 is handled apart because shifting a 64-bit value by 64 is undefined.
      const __mmask64 k = count == 64 ? ~__mmask64(0) : (__mmask64(1) << count) - 1;
      _mm512_mask_storeu_epi8(dst + at, k, _mm512_maskz_loadu_epi8(k, src + at));
    }
  }
  static R load(const uint8_t* p) { return _mm512_loadu_si512(p); }
  static void store(uint8_t* p, R v) { _mm512_storeu_si512(p, v); }
  // Reads four offsets: off[0] and off[1] for the low 256 bits, off[2] and off[3] for the high.
  static R load_lanes(const uint8_t* base, const int* off) {
    const __m256i lo = Avx2::load_lanes(base, off), hi = Avx2::load_lanes(base, off + 2);
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
  }
  static R shuffle(R v, R idx) { return _mm512_shuffle_epi8(v, idx); }
  static R zero() { return _mm512_setzero_si512(); }
  static R set16(int16_t v) { return _mm512_set1_epi16(v); }
  static R set8(int8_t v) { return _mm512_set1_epi8(v); }
  static R unpacklo8(R a, R b) { return _mm512_unpacklo_epi8(a, b); }
  static R unpackhi8(R a, R b) { return _mm512_unpackhi_epi8(a, b); }
  static R packus16(R a, R b) { return _mm512_packus_epi16(a, b); }
  static R packs16(R a, R b) { return _mm512_packs_epi16(a, b); }
  static R mullo16(R a, R b) { return _mm512_mullo_epi16(a, b); }
  static R mulhi16(R a, R b) { return _mm512_mulhi_epu16(a, b); }
  static R srli7(R a) { return _mm512_srli_epi16(a, 7); }
  static R srli8(R a) { return _mm512_srli_epi16(a, 8); }
  static R slli8(R a) { return _mm512_slli_epi16(a, 8); }
  static R add16(R a, R b) { return _mm512_add_epi16(a, b); }
  static R sub16(R a, R b) { return _mm512_sub_epi16(a, b); }
  static R min16(R a, R b) { return _mm512_min_epi16(a, b); }
  static R max16(R a, R b) { return _mm512_max_epi16(a, b); }
  // AVX-512 compares yield a bit mask. It is widened back to all-ones lanes so callers get the
  // same vector result as from the other types.
  static R cmpgt16(R a, R b) { return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b)); }
  static R cmpeq8(R a, R b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
  static R max8(R a, R b) { return _mm512_max_epu8(a, b); }
  static R adds8(R a, R b) { return _mm512_adds_epu8(a, b); }
  static R and_(R a, R b) { return _mm512_and_si512(a, b); }
  static R or_(R a, R b) { return _mm512_or_si512(a, b); }
  static R xor_(R a, R b) { return _mm512_xor_si512(a, b); }
  static R andnot_(R a, R b) { return _mm512_andnot_si512(a, b); }
  // Every one of the 64 mask bits set means all bytes are equal.
  static bool all_eq8(R a, R b) { return _mm512_cmpeq_epi8_mask(a, b) == ~__mmask64(0); }
};
#endif

}  // namespace
}  // namespace kv
