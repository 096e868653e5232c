// The elements of a declared array, with a record of which blocks of them were written since the last
// save point. A save point keeps its own copy of a block only when the game changed that block, and
// shares the unchanged ones with the point before it; so every way to reach an element for writing
// (the non-const accessors) marks the block it lies in. Reading through a const reference marks
// nothing.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kv {

class ArrayElements {
 public:
  ArrayElements() = default;
  ArrayElements(std::initializer_list<int32_t> values) : v_(values) { fit_marks(); }

  // `n` elements of `value`; every block counts as written.
  void assign(size_t n, int32_t value) {
    v_.assign(n, value);
    fit_marks();
  }

  size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }

  const int32_t* data() const { return v_.data(); }
  const int32_t* begin() const { return v_.data(); }
  const int32_t* end() const { return v_.data() + v_.size(); }
  const int32_t& operator[](size_t i) const { return v_[i]; }

  // Writable access: the whole array, or the one element's block.
  int32_t* data() {
    mark_all();
    return v_.data();
  }
  int32_t* begin() { return data(); }
  int32_t* end() { return data() + v_.size(); }
  int32_t& operator[](size_t i) {
    marks_[i >> shift_] = 1;
    changed_ = true;
    return v_[i];
  }
  // A write through a pointer taken earlier (a variable reference kept over a wait).
  void mark_written(size_t i) {
    if (i < v_.size()) (*this)[i];
  }

  // Blocks: 1 << block_shift() elements each (the last one may be shorter). Large arrays get larger
  // blocks, so that an array never has more than kMaxBlocks of them.
  static constexpr int kMinShift = 10;
  static constexpr size_t kMaxBlocks = 1024;
  int block_shift() const { return shift_; }
  size_t block_count() const { return marks_.size(); }
  bool changed() const { return changed_; }
  bool block_changed(size_t b) const { return marks_[b] != 0; }
  // The save point took its copy: nothing is written since.
  void clear_marks() {
    if (!changed_) return;
    std::fill(marks_.begin(), marks_.end(), uint8_t(0));
    changed_ = false;
  }

 private:
  void fit_marks() {
    shift_ = kMinShift;
    while ((v_.size() >> shift_) >= kMaxBlocks) ++shift_;
    marks_.assign((v_.size() + (size_t(1) << shift_) - 1) >> shift_, uint8_t(1));
    changed_ = true;
  }
  void mark_all() {
    std::fill(marks_.begin(), marks_.end(), uint8_t(1));
    changed_ = true;
  }

  std::vector<int32_t> v_;
  std::vector<uint8_t> marks_;  // per block: written since the last save point
  int shift_ = kMinShift;
  bool changed_ = true;
};

}  // namespace kv
