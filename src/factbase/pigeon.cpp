// factbase/pigeon.cpp: the pigeon-hole sort and the pair comparators.
#include "factbase/pigeon.h"

#include "factbase/globals.h"

namespace Pigeon {
void init() {
  static bool started = false;  // set first, so a cycle of uses ends here
  if (started) return;
  started = true;
  Globals::init();
  nameTab::init();
}

void PigeonHoleSort(const std::vector<NameNum>& keys, int32_t n, std::vector<int32_t>& items,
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

namespace {
// -1, 0 or 1 as the (source, target) pair at position p is below, equal to or above that at q.
inline int comparePairs(int32_t p, int32_t q) {
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  if (src[p] != src[q]) return src[p] < src[q] ? -1 : 1;
  if (trg[p] != trg[q]) return trg[p] < trg[q] ? -1 : 1;
  return 0;
}
inline int cmp12(int32_t i, int32_t j) {
  return comparePairs(Globals::DBOpTemp1()[i], Globals::DBOpTemp2()[j]);
}
inline int cmp23(int32_t i, int32_t j) {
  return comparePairs(Globals::DBOpTemp2()[i], Globals::DBOpTemp3()[j]);
}
}  // namespace

bool LT_Pair12(int32_t i, int32_t j) { return cmp12(i, j) < 0; }
bool LE_Pair12(int32_t i, int32_t j) { return cmp12(i, j) <= 0; }
bool GT_Pair12(int32_t i, int32_t j) { return cmp12(i, j) > 0; }
bool GE_Pair12(int32_t i, int32_t j) { return cmp12(i, j) >= 0; }
bool LT_Pair23(int32_t i, int32_t j) { return cmp23(i, j) < 0; }
bool LE_Pair23(int32_t i, int32_t j) { return cmp23(i, j) <= 0; }
bool GT_Pair23(int32_t i, int32_t j) { return cmp23(i, j) > 0; }
bool GE_Pair23(int32_t i, int32_t j) { return cmp23(i, j) >= 0; }
}  // namespace Pigeon
