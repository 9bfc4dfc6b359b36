// factbase/memory.h: memory growth and mapping of module Globals (defined in globals.cpp): how
// the stores' large arrays are reserved, mapped in ahead of use and re-sized.
#pragma once
#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace Globals {
// Re-sizes a store's array to n entries keeping its contents (new entries are fill). A large
// array is reserved first, advised onto huge pages where the platform has them, and its new
// entries are mapped in one request before they are written: touching hundreds of megabytes
// page by page costs more than loading the data that fills them. Throws std::bad_alloc like
// std::vector::resize; capacity grows at least twofold, as resize's does.
constexpr size_t largeArrayBytes = size_t{256} << 10;
// Advises huge pages for the capacityBytes at data and maps the bytes [fromBytes, toBytes)
// ahead of use. Only hints: nothing changes when the platform refuses them.
void prepareArray(void* data, size_t capacityBytes, size_t fromBytes, size_t toBytes);
// The same without asking any helper for more: it touches no state of the program, so any
// thread may call it.
void mapArray(void* data, size_t capacityBytes, size_t fromBytes, size_t toBytes);
// While a helper that maps memory in on another thread is set (a fact file's reading thread
// sets one), prepareArray also asks it to map the next stretch of an array's reserved room, as
// long as the stretch just mapped, so that the next growth step finds its pages in place. Only
// a hint: the memory may be gone by the time the helper gets to it, which harms nothing (the
// helper maps pages in without writing to them).
using Prefaulter = void (*)(void* from, size_t bytes);
void setPrefaulter(Prefaulter helper);
// Address space for n entries, keeping the contents and the size; nothing happens when it
// cannot be had (growth then moves the array as usual).
template <class T>
void reserveArray(std::vector<T>& v, size_t n) {
  if (n <= v.capacity()) return;
  try {
    std::vector<T> grown;
    grown.reserve(n);
    prepareArray(grown.data(), n * sizeof(T), 0, v.size() * sizeof(T));
    grown.insert(grown.end(), v.begin(), v.end());
    v.swap(grown);
  } catch (const std::bad_alloc&) {
  }
}
// Room for at least n entries (keeping the contents), all of it mapped in when it is new: for
// buffers filled entry by entry, whose pages would otherwise be faulted in one by one. Any
// thread may call it. Throws std::bad_alloc like std::vector::reserve.
template <class T>
void reserveMapped(std::vector<T>& v, size_t n) {
  if (n <= v.capacity()) return;
  std::vector<T> grown;
  grown.reserve(n);
  const size_t bytes = grown.capacity() * sizeof(T);
  mapArray(grown.data(), bytes, 0, bytes);
  grown.insert(grown.end(), v.begin(), v.end());
  v.swap(grown);
}
template <class T>
void resizeArray(std::vector<T>& v, size_t n, const T& fill = T()) {
  if (n * sizeof(T) < largeArrayBytes || n <= v.size()) {
    v.resize(n, fill);
  } else if (n <= v.capacity()) {
    prepareArray(v.data(), v.capacity() * sizeof(T), v.size() * sizeof(T), n * sizeof(T));
    v.resize(n, fill);
  } else {
    std::vector<T> grown;
    grown.reserve(std::max(n, 2 * v.size()));
    prepareArray(grown.data(), grown.capacity() * sizeof(T), 0, n * sizeof(T));
    grown.insert(grown.end(), v.begin(), v.end());
    grown.resize(n, fill);
    v.swap(grown);
  }
}
}  // namespace Globals
