// factbase/pigeon.h: stable linear-time sort of tuple-position lists by name number.
#pragma once
#include <cstdint>
#include <vector>

#include "factbase/nametab.h"

namespace Pigeon {
void init();
// Sorts items[1 .. n] by keys[items[i]], keeping equal keys in order: a sort by several
// columns is one pass each, least significant first. work, links: n + 1 slots each;
// heads: nameTab::nameCount() + 1.
void PigeonHoleSort(const std::vector<NameNum>& keys, int32_t n, std::vector<int32_t>& items,
                    std::vector<int32_t>& work, std::vector<int32_t>& heads,
                    std::vector<int32_t>& links);

// Comparisons of the (source, target) pairs of two listed tuples, source first: the tuple at
// DBOpTemp1[i] against the one at DBOpTemp2[j] (…Pair12), or DBOpTemp2[i] against DBOpTemp3[j]
// (…Pair23). The relation is not compared.
bool LT_Pair12(int32_t i, int32_t j);
bool LE_Pair12(int32_t i, int32_t j);
bool GT_Pair12(int32_t i, int32_t j);
bool GE_Pair12(int32_t i, int32_t j);
bool LT_Pair23(int32_t i, int32_t j);
bool LE_Pair23(int32_t i, int32_t j);
bool GT_Pair23(int32_t i, int32_t j);
bool GE_Pair23(int32_t i, int32_t j);
}  // namespace Pigeon
