/*
 * Array variables: `read_array_ref` parses `?n[i][j]…` into an ArrayRef, and the other functions
 * match that reference to a declared ArrayVar by its number, check each index against the largest
 * index declared for its dimension, and turn the indices into a row-major offset into the array's
 * flat element storage. Writable access goes through the non-const ArrayElements accessors, which
 * mark the element's block for the next save point; `array_value` reads through a const reference
 * and marks nothing. `declare_array` rejects duplicates, too many arrays and sizes out of range,
 * then stores a zero-filled array.
 */
#include "script/arrays.h"

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {
namespace {

// Marked noreturn: callers go on as if the reference were valid once this has been called.
[[noreturn]] void bad_reference(Engine& e) { script_error(e, "エラー", "配列変数指定が間違っています。"); }

// Every lookup by number goes through here, so an undeclared array always becomes a script error
// rather than a null reference.
ArrayVar& declared(Engine& e, int32_t number) {
  ArrayVar* a = find_array(e, number);
  if (!a) script_error(e, "エラー", "未宣言の配列変数を使いました。");
  return *a;
}

// Checks `count` indices of the reference against the declaration and returns the offset of the
// element they name (the remaining indices taken as 0).
size_t checked_offset(Engine& e, const ArrayVar& a, const ArrayRef& r, int count) {
  // Row-major offset: for `dim ?1[2][3]` (largest 2 and 3), the reference [1][2] gives (0*3+1)*4+2
  // = 6.
  size_t offset = 0;
  for (int j = 0; j < a.dims; ++j) {
    // Indices past `count` count as 0, which is how `array_row` gets the start of a row when the
    // last index is left out.
    int32_t i = j < count ? r.index[size_t(j)] : 0;
    int32_t m = a.largest[size_t(j)];
    // A negative index lies outside the declared range just as one beyond the largest index does.
    if (i < 0 || i > m)
      script_error(e, "エラー", "配列の添字が宣言された範囲を超えています（第" + std::to_string(j + 1) + "次元 最大値" +
                                    std::to_string(m) + " 指定値" + std::to_string(i) + "）");
    offset = offset * (size_t(m) + 1) + size_t(i);
  }
  return offset;
}

}  // namespace

ArrayRef read_array_ref(Engine& e) {
  ScriptState& s = e.script;
  skip_blanks(e);
  // The '?' is skipped unchecked: the caller must leave the position on it.
  ++s.pos;  // the '?'
  ArrayRef r;
  r.number = read_number_term(e);
  skip_blanks(e);
  while (s.buffer[size_t(s.pos)] == '[') {
    // A bracket beyond kMaxArrayDims is rejected before it is written, which keeps `index` in
    // bounds.
    if (r.count == kMaxArrayDims) bad_reference(e);
    ++s.pos;
    r.index[size_t(r.count++)] = read_number(e);
    // skip_blanks returns the character it stops on, so this checks for the closing bracket.
    if (skip_blanks(e) != ']') bad_reference(e);
    ++s.pos;
  }
  skip_blanks(e);
  return r;
}

ArrayVar* find_array(Engine& e, int32_t number) {
  for (auto& a : e.vars.arrays)
    if (a.number == number) return &a;
  return nullptr;
}

int32_t& array_element(Engine& e, const ArrayRef& r) {
  ArrayVar& a = declared(e, r.number);
  if (r.count != a.dims) script_error(e, "エラー", "配列の添字指定が間違っています。");
  // a.data is non-const here, so its operator[] marks the element's block as written.
  return a.data[checked_offset(e, a, r, r.count)];
}

int32_t array_value(Engine& e, const ArrayRef& r) {
  // Through the const reference the const operator[] is chosen, which leaves the save-point marks
  // alone.
  const ArrayVar& a = declared(e, r.number);
  if (r.count != a.dims) script_error(e, "エラー", "配列の添字指定が間違っています。");
  return a.data[checked_offset(e, a, r, r.count)];
}

void note_array_write(Engine& e, const int32_t* element) {
  for (ArrayVar& a : e.vars.arrays) {
    // The bounds are compared through a const view: the non-const begin() would mark every block
    // as written. A pointer into no array is ignored.
    const ArrayElements& v = a.data;
    if (element >= v.begin() && element < v.end()) {
      a.data.mark_written(size_t(element - v.begin()));
      return;
    }
  }
}

ArrayVar& array_row(Engine& e, const ArrayRef& r, size_t* first) {
  ArrayVar& a = declared(e, r.number);
  // The reference must give every index but the last; the offset is that of the row's element 0.
  if (r.count != a.dims - 1) script_error(e, "エラー", "配列の添字指定が間違っています。");
  *first = checked_offset(e, a, r, r.count);
  return a;
}

void declare_array(Engine& e, const ArrayRef& r) {
  // A declaration needs at least one dimension.
  if (r.count == 0) bad_reference(e);
  if (find_array(e, r.number)) script_error(e, "エラー", "配列変数の二重宣言です。");
  if (int(e.vars.arrays.size()) >= kMaxArrays)
    script_error(e, "エラー", "配列変数が多すぎます。配列は" + std::to_string(kMaxArrays) + "個までです。");
  // The product is checked after each factor in 64 bits, so it cannot overflow before the limit
  // test: `dim ?1[9][9]` gives 10*10 = 100 elements.
  int64_t elements = 1;
  for (int j = 0; j < r.count; ++j) {
    int32_t m = r.index[size_t(j)];
    elements *= int64_t(m) + 1;
    if (m < 0 || elements > kMaxArrayElements)
      script_error(e, "エラー", "配列の大きさが不正です。要素数は" + std::to_string(kMaxArrayElements) + "個までです。");
  }
  ArrayVar a;
  a.number = r.number;
  a.dims = r.count;
  for (int j = 0; j < r.count; ++j) a.largest[size_t(j)] = r.index[size_t(j)];
  // New elements are 0, and assign marks every block, so the next save point copies the whole
  // array.
  a.data.assign(size_t(elements), 0);
  e.vars.arrays.push_back(std::move(a));
}

}  // namespace kv
