// Array variables: reading an element reference `?n[i][j]…` and locating the element it names.
#pragma once
#include <array>
#include <cstdint>

#include "script/variables.h"

namespace kv {

struct Engine;

struct ArrayRef {
  int32_t number = 0;
  int count = 0;  // indices given
  std::array<int32_t, kMaxArrayDims> index{};
};

// Reads `?` (at the position), the array number and the bracketed indices.
ArrayRef read_array_ref(Engine& e);
// The declared array of that number, or nullptr.
ArrayVar* find_array(Engine& e, int32_t number);
// The element a full reference names, checked against the declaration, to be written.
int32_t& array_element(Engine& e, const ArrayRef& r);
// The value of that element, only read (its block is not marked as written for the save point).
int32_t array_value(Engine& e, const ArrayRef& r);
// A write through a pointer to an element taken earlier by array_element: marks the element's block
// again, since a save point may have been taken in between (a wait that stores its result).
void note_array_write(Engine& e, const int32_t* element);
// For `movl`: the declared array and the offset of element [i0]…[ik-2][0] for a reference that gives
// every index but the last.
ArrayVar& array_row(Engine& e, const ArrayRef& r, size_t* first);
// Declares an array (`dim`): the indices of the reference are the largest index of each dimension.
void declare_array(Engine& e, const ArrayRef& r);

}  // namespace kv
