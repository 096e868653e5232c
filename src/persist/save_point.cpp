// Taking save points that share unchanged blocks with the point before, comparing them, and turning
// one into the bytes of a saved game.
#include "persist/save_point.h"

#include <algorithm>
#include <unordered_set>

#include "engine/engine.h"
#include "persist/byte_io.h"
#include "persist/save_game.h"
#include "persist/snapshot.h"

namespace kv {
namespace {

// Records per block: small enough that a changed sprite or variable copies little, large enough
// that an unchanged point is a handful of shared pointers.
constexpr size_t kRecordsPerBlock = 64;

// The blocks of `count` records that `fill(i, rec)` captures. A block whose records all equal those
// of the same block of `prev` is that block; otherwise a new one.
template <class Rec, class Fill>
RecordBlocks<Rec> capture_blocks(size_t count, const RecordBlocks<Rec>* prev, Fill fill) {
  RecordBlocks<Rec> out;
  out.reserve((count + kRecordsPerBlock - 1) / kRecordsPerBlock);
  Rec scratch;
  for (size_t first = 0, b = 0; first < count; first += kRecordsPerBlock, ++b) {
    const size_t n = std::min(kRecordsPerBlock, count - first);
    const std::vector<Rec>* old = prev && b < prev->size() && (*prev)[b]->size() == n ? (*prev)[b].get() : nullptr;
    size_t same = 0;
    if (old) {
      while (same < n) {
        fill(first + same, scratch);
        if (!(scratch == (*old)[same])) break;
        ++same;
      }
      if (same == n) {
        out.push_back((*prev)[b]);
        continue;
      }
    }
    auto block = std::make_shared<std::vector<Rec>>(n);
    if (old) std::copy(old->begin(), old->begin() + ptrdiff_t(same), block->begin());
    for (size_t i = same; i < n; ++i) fill(first + i, (*block)[i]);
    out.push_back(std::move(block));
  }
  return out;
}

// An array's blocks: those not written since `prev` was taken are shared with it.
SavedArray capture_array(const ArrayElements& v, const SavedArray* prev) {
  const bool fits = prev && prev->size == v.size() && prev->shift == v.block_shift();
  if (fits && !v.changed()) return *prev;
  SavedArray out;
  out.size = v.size();
  out.shift = v.block_shift();
  auto blocks = std::make_shared<RecordBlocks<int32_t>>(v.block_count());
  const size_t per = size_t(1) << out.shift;
  for (size_t b = 0; b < blocks->size(); ++b) {
    const int32_t* from = v.data() + b * per;
    const size_t n = std::min(per, v.size() - b * per);
    // A block written with the values it held (a load, a rollback, `mov` of the same value) is
    // still the same block.
    if (fits && (!v.block_changed(b) || std::equal(from, from + n, (*prev->blocks)[b]->data())))
      (*blocks)[b] = (*prev->blocks)[b];
    else
      (*blocks)[b] = std::make_shared<const std::vector<int32_t>>(from, from + n);
  }
  out.blocks = std::move(blocks);
  return out;
}

template <class Rec>
bool same_blocks(const RecordBlocks<Rec>& a, const RecordBlocks<Rec>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k] && *a[k] != *b[k]) return false;
  return true;
}

bool same_array(const SavedArray& a, const SavedArray& b) {
  if (a.size != b.size || a.shift != b.shift) return false;
  return a.blocks == b.blocks || same_blocks(*a.blocks, *b.blocks);
}

size_t record_bytes(const SavedSprite& r) { return sizeof r + (r.name.capacity() > 15 ? r.name.capacity() : 0); }
size_t record_bytes(const SavedScaled& r) { return sizeof r + (r.name.capacity() > 15 ? r.name.capacity() : 0); }
size_t record_bytes(const SavedVar& r) { return sizeof r + (r.str.capacity() > 15 ? r.str.capacity() : 0); }
size_t record_bytes(int32_t) { return sizeof(int32_t); }

template <class Rec>
size_t block_bytes(const std::vector<Rec>& block) {
  size_t n = sizeof block;
  for (const Rec& r : block) n += record_bytes(r);
  return n;
}

size_t own_bytes(const SavePoint& p) {
  return sizeof p + p.fields.stack.capacity() * sizeof(int32_t) +
         (p.sprites.capacity() + p.vars.capacity() + p.scaled.capacity()) * sizeof(std::shared_ptr<void>) +
         p.arrays.capacity() * sizeof(SavedArray);
}

// Adds the bytes of the blocks of `p` that `seen` does not hold yet.
struct BlockCounter {
  std::unordered_set<const void*> seen;
  size_t bytes = 0;
  template <class Rec>
  void add(const RecordBlocks<Rec>& blocks) {
    for (const auto& b : blocks)
      if (seen.insert(b.get()).second) bytes += block_bytes(*b);
  }
  void add(const SavePoint& p) {
    bytes += own_bytes(p);
    add(p.sprites);
    add(p.vars);
    add(p.scaled);
    for (const SavedArray& a : p.arrays)
      if (a.blocks && seen.insert(a.blocks.get()).second) {
        bytes += sizeof(*a.blocks) + a.blocks->capacity() * sizeof(std::shared_ptr<void>);
        add(*a.blocks);
      }
  }
};

// The fields of a saved game from a point, all but the arrays' elements.
SaveData save_data_of(const SavePoint& p) {
  SaveData d;
  static_cast<SaveFields&>(d) = p.fields;
  size_t n = 0;
  for (const auto& b : p.sprites)
    for (const SavedSprite& r : *b) d.sprites[n++] = r;
  n = 0;
  for (const auto& b : p.scaled)
    for (const SavedScaled& r : *b) d.scaled[n++] = r;
  const size_t vars = p.vars.empty() ? 0 : (p.vars.size() - 1) * kRecordsPerBlock + p.vars.back()->size();
  d.num.reserve(vars);
  d.str.reserve(vars);
  for (const auto& b : p.vars)
    for (const SavedVar& r : *b) {
      d.num.push_back(r.num);
      d.str.push_back(r.str);
    }
  return d;
}

}  // namespace

SavePointRef capture_save_point(const Engine& e, int32_t pos, const SavePoint* prev) {
  auto p = std::make_shared<SavePoint>();
  p->pos = pos;
  capture_fields(e, p->fields);
  p->sprites = capture_blocks<SavedSprite>(size_t(kSavedSprites), prev ? &prev->sprites : nullptr,
                                           [&](size_t n, SavedSprite& o) { capture_sprite(e, n, o); });
  p->scaled = capture_blocks<SavedScaled>(size_t(kSavedScaled), prev ? &prev->scaled : nullptr,
                                          [&](size_t n, SavedScaled& o) { capture_scaled(e, n, o); });
  p->vars = capture_blocks<SavedVar>(saved_var_count(e), prev ? &prev->vars : nullptr, [&](size_t n, SavedVar& o) {
    o.num = e.vars.num[n];
    o.str = e.vars.str[n];
  });
  p->arrays.reserve(e.vars.arrays.size());
  for (size_t k = 0; k < e.vars.arrays.size(); ++k) {
    const SavedArray* before = prev && k < prev->arrays.size() ? &prev->arrays[k] : nullptr;
    p->arrays.push_back(capture_array(e.vars.arrays[k].data, before));
  }
  return p;
}

bool same_save_point(const SavePoint& a, const SavePoint& b) {
  if (&a == &b) return true;
  if (a.pos != b.pos || a.arrays.size() != b.arrays.size() || !(a.fields == b.fields)) return false;
  if (!same_blocks(a.sprites, b.sprites) || !same_blocks(a.vars, b.vars) || !same_blocks(a.scaled, b.scaled))
    return false;
  for (size_t k = 0; k < a.arrays.size(); ++k)
    if (!same_array(a.arrays[k], b.arrays[k])) return false;
  return true;
}

std::string encode_save_point(const SavePoint& p) {
  std::string head, rest;
  encode_snapshot_around_arrays(save_data_of(p), head, rest);
  size_t elements = 0;
  for (const SavedArray& a : p.arrays) elements += a.size;
  head.reserve(head.size() + elements * 4 + rest.size());
  for (const SavedArray& a : p.arrays)
    for (const auto& b : *a.blocks) append_i32s(head, b->data(), b->size());
  head += rest;
  return head;
}

size_t save_points_memory(const std::vector<const SavePoint*>& points) {
  BlockCounter c;
  for (const SavePoint* p : points) c.add(*p);
  return c.bytes;
}

size_t save_point_memory_beyond(const SavePoint& p, const SavePoint* before) {
  // Sharing always keeps a block at its place, so comparing place by place finds every shared one.
  size_t n = own_bytes(p);
  const auto beyond = [&](const auto& blocks, const auto* old) {
    for (size_t k = 0; k < blocks.size(); ++k)
      if (!old || k >= old->size() || (*old)[k] != blocks[k]) n += block_bytes(*blocks[k]);
  };
  beyond(p.sprites, before ? &before->sprites : nullptr);
  beyond(p.vars, before ? &before->vars : nullptr);
  beyond(p.scaled, before ? &before->scaled : nullptr);
  for (size_t k = 0; k < p.arrays.size(); ++k) {
    const SavedArray* old = before && k < before->arrays.size() ? &before->arrays[k] : nullptr;
    if (old && old->blocks == p.arrays[k].blocks) continue;
    n += sizeof(RecordBlocks<int32_t>) + p.arrays[k].blocks->capacity() * sizeof(std::shared_ptr<void>);
    beyond(*p.arrays[k].blocks, old ? old->blocks.get() : nullptr);
  }
  return n;
}

}  // namespace kv
