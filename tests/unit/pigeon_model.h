// The pigeon-hole sort: the slow, obvious stable sort of tuple-position lists by name number that
// TupleSort's order is checked against (one pass a column, least significant first).
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "factbase/nametab.h"

namespace Pigeon {
// Sorts items[1 .. n] by keys[items[i]], keeping equal keys in order: a sort by several
// columns is one pass each, least significant first. work, links: n + 1 slots each;
// heads: nameTab::nameCount() + 1.
inline void PigeonHoleSort(const std::vector<NameNum>& keys, int32_t n, std::vector<int32_t>& items,
                           std::vector<int32_t>& work, std::vector<int32_t>& heads,
                           std::vector<int32_t>& links) {
  if (n <= 0) return;
  const NameNum top = nameTab::nameCount();
  std::fill(heads.begin() + 1, heads.begin() + 1 + top, 0);
  for (int32_t i = 1; i <= n; ++i) {
    const NameNum k = keys[items[i]];
    links[i] = heads[k];
    heads[k] = i;
  }
  // A bucket is a stack, latest entry on top; filling the output from the back is what keeps
  // equal keys in their earlier order.
  int32_t pos = n + 1;
  for (NameNum k = top; k >= 1; --k)
    for (int32_t g = heads[k]; g != 0; g = links[g]) work[--pos] = items[g];
  std::copy(work.begin() + 1, work.begin() + 1 + n, items.begin() + 1);
}
}  // namespace Pigeon
