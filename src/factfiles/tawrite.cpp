// factfiles/tawrite.cpp: the TA writer of module TAOutput. The table is neither copied nor
// sorted: one pass threads every tuple into the list of its kind (or of its entity, for
// attributes) through the scratch arrays, and the sections are written by walking the lists.
#include <algorithm>
#include <array>
#include <charconv>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/prefixes.h"
#include "factfiles/taoutput.h"

namespace {
enum Kind : int32_t {
  inheritKind = 0,
  schemeTupleKind = 1,
  schemeAttributeKind = 2,
  instanceKind = 3,
  factTupleKind = 4,
  factAttributeKind = 5,
  containKind = 6
};

struct {
  int32_t INHERITHead = 0, SchemeTupleHead = 0, INSTANCEHead = 0, ContainHead = 0,
          FactTupleHead = 0;
} heads;

// Relations repeat from tuple to tuple: their kinds are remembered in a small direct-mapped
// table, filled afresh for every write (names may have been reset in between).
struct KindCache {
  std::array<NameNum, 256> relation{};
  std::array<int8_t, 256> kind{};
  int32_t of(NameNum r) {
    const size_t slot = static_cast<uint32_t>(r) & 255u;
    if (relation[slot] != r) {
      relation[slot] = r;
      kind[slot] = static_cast<int8_t>(TAOutput::findKindOfRel(r));
    }
    return kind[slot];
  }
};

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// A name without prefix when it begins with it; any other name as it is (an entity type from an
// RSF file or an operation has no "$_" to lose).
std::string_view withoutPrefix(NameNum n, std::string_view prefix) {
  const std::string_view s = nameTab::numName(n);
  return startsWith(s, prefix) ? s.substr(prefix.size()) : s;
}

// The parts of a bracketed text (between "[_" and "_]", separated by ",_"), in parentheses and
// separated by blanks; a part that needs quotes gets them, so it reads back as the same name.
// The last part follows a blank: one part p is "( p)", no part "( )".
void writeParts(std::string_view inner) {
  TAOutput::outputChar('(');
  bool first = true;
  for (size_t at; (at = inner.find(Prefixes::edgeSeparator)) != std::string_view::npos;) {
    if (!first) TAOutput::outputChar(' ');
    TAOutput::outputPart(inner.substr(0, at));
    inner.remove_prefix(at + Prefixes::lenEdgeSeparator);
    first = false;
  }
  TAOutput::outputChar(' ');
  if (first && inner.empty()) {
    TAOutput::outputChar(')');  // the empty list
    return;
  }
  TAOutput::outputPart(inner);
  TAOutput::outputChar(')');
}

// Whether text is "[_" ... "_]"; inner gets what lies between.
bool bracketed(std::string_view text, std::string_view open, std::string_view close,
               std::string_view& inner) {
  if (text.size() < open.size() + close.size() || !startsWith(text, open) || !endsWith(text, close))
    return false;
  inner = text.substr(open.size(), text.size() - open.size() - close.size());
  return true;
}

// An attribute value: "$LIST_<n>" naming a list text is written as the list's members in
// parentheses; anything else by the name-writing rule.
void writeValue(std::string_view value) {
  if (startsWith(value, Prefixes::listPrefix)) {
    const char* first = value.data() + Prefixes::lenListPrefix;
    const char* last = value.data() + value.size();
    NameNum list = 0;
    const auto [end, error] = std::from_chars(first, last, list);
    std::string_view inner;
    if (error == std::errc() && end == last && first != last && list >= 1 &&
        list <= nameTab::nameCount() &&
        bracketed(nameTab::numName(list), Prefixes::edgePrefix, Prefixes::edgeSuffix, inner)) {
      writeParts(inner);
      return;
    }
  }
  TAOutput::outputText(value);
}

// Walks a list in table order; the names of tuples further down the list are asked for ahead,
// as the RSF writer does, since a list skips about the table.
template <class Write>
void walk(int32_t head, const std::vector<int32_t>& next, Write write) {
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  constexpr int32_t entryAhead = 16, textAhead = 8;
  int32_t far = head, near = head;
  for (int32_t k = 0; k < entryAhead && far != 0; ++k) far = next[far];
  for (int32_t k = 0; k < textAhead && near != 0; ++k) near = next[near];
  for (int32_t i = head; i != 0; i = next[i]) {
    if (far != 0) {
      nameTab::prefetchEntry(src[far]);
      nameTab::prefetchEntry(trg[far]);
      far = next[far];
    }
    if (near != 0) {
      nameTab::prefetchText(src[near]);
      nameTab::prefetchText(trg[near]);
      near = next[near];
    }
    write(i);
  }
}

void endLine() { TAOutput::outputChar('\n'); }
void tab() { TAOutput::outputChar('\t'); }

// SCHEME TUPLE: "$INHERIT" as stored, then the other scheme relations; names without "$_".
void schemeTuples() {
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const auto& next = Globals::DBSortTemp1();
  TAOutput::outputString("SCHEME TUPLE :\n");
  const std::string_view p = Prefixes::schemePrefix;
  walk(heads.INHERITHead, next, [&](int32_t i) {
    TAOutput::outputName(rel[i]);
    tab();
    TAOutput::outputText(withoutPrefix(src[i], p));
    tab();
    TAOutput::outputText(withoutPrefix(trg[i], p));
    endLine();
  });
  walk(heads.SchemeTupleHead, next, [&](int32_t i) {
    TAOutput::outputText(withoutPrefix(rel[i], p));
    tab();
    TAOutput::outputText(withoutPrefix(src[i], p));
    tab();
    TAOutput::outputText(withoutPrefix(trg[i], p));
    endLine();
  });
}

// FACT TUPLE: "$INSTANCE" (its target without "$_"), then "contain", then the rest.
void factTuples() {
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const auto& next = Globals::DBSortTemp1();
  TAOutput::outputString("FACT TUPLE :\n");
  walk(heads.INSTANCEHead, next, [&](int32_t i) {
    TAOutput::outputName(rel[i]);
    tab();
    TAOutput::outputName(src[i]);
    tab();
    TAOutput::outputText(withoutPrefix(trg[i], Prefixes::schemePrefix));
    endLine();
  });
  for (const int32_t head : {heads.ContainHead, heads.FactTupleHead})
    walk(head, next, [&](int32_t i) {
      TAOutput::outputName(rel[i]);
      tab();
      TAOutput::outputName(src[i]);
      tab();
      TAOutput::outputName(trg[i]);
      endLine();
    });
}

// An attribute section: one block per entity, where its first attribute of the kind stands.
void attributeBlocks(bool isScheme, KindCache& kinds) {
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const auto& next = isScheme ? Globals::DBSortTemp1() : Globals::DBSortTemp2();
  auto& entityHead = isScheme ? Globals::nameTemp1() : Globals::nameTemp2();
  const int32_t kind = isScheme ? schemeAttributeKind : factAttributeKind;
  TAOutput::outputString(isScheme ? "SCHEME ATTRIBUTE :\n" : "FACT ATTRIBUTE :\n");
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i) {
    const NameNum s = src[i];
    if (entityHead[s] == 0 || kinds.of(rel[i]) != kind) continue;
    std::string_view inner;
    if (isScheme) {
      const std::string_view entity = withoutPrefix(s, Prefixes::schemePrefix);
      if (bracketed(entity, Prefixes::prefixRelEntity, Prefixes::suffixRelEntity, inner)) {
        TAOutput::outputChar('(');
        TAOutput::outputPart(inner);
        TAOutput::outputChar(')');
      } else {
        TAOutput::outputText(entity);
      }
    } else if (bracketed(nameTab::numName(s), Prefixes::edgePrefix, Prefixes::edgeSuffix, inner)) {
      writeParts(inner);
    } else {
      TAOutput::outputName(s);
    }
    tab();
    TAOutput::outputChar('{');
    for (int32_t t = entityHead[s]; t != 0; t = next[t]) {
      if (t != entityHead[s]) TAOutput::outputChar(' ');
      if (isScheme) {
        TAOutput::outputText(withoutPrefix(rel[t], Prefixes::schemeAttributePrefix));
        if (trg[t] == Predef::taSchNoAttribute) continue;
        TAOutput::outputChar('=');
        writeValue(withoutPrefix(trg[t], Prefixes::schemePrefix));
      } else {
        TAOutput::outputText(withoutPrefix(rel[t], Prefixes::attributePrefix));
        TAOutput::outputChar('=');
        writeValue(nameTab::numName(trg[t]));
      }
    }
    TAOutput::outputChar('}');
    endLine();
    entityHead[s] = 0;
  }
}
}  // namespace

namespace TAOutput {
int32_t findKindOfRel(NameNum relation) {
  if (relation == Predef::taContain) return containKind;
  if (relation == Predef::taINSTANCE) return instanceKind;
  if (relation == Predef::taINHERIT) return inheritKind;
  const std::string_view s = nameTab::numName(relation);
  if (startsWith(s, Prefixes::attributePrefix)) return factAttributeKind;
  if (startsWith(s, "$_@_")) return schemeAttributeKind;
  if (startsWith(s, Prefixes::schemePrefix)) return schemeTupleKind;
  return factTupleKind;
}

AttributeCounts threadRelsForTAOutput() {
  heads = {};
  AttributeCounts counts;
  auto& next1 = Globals::DBSortTemp1();
  auto& next2 = Globals::DBSortTemp2();
  auto& schemeHead = Globals::nameTemp1();
  auto& factHead = Globals::nameTemp2();
  std::fill(schemeHead.begin(), schemeHead.begin() + nameTab::nameCount() + 1, 0);
  std::fill(factHead.begin(), factHead.begin() + nameTab::nameCount() + 1, 0);
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  KindCache kinds;
  // Backwards, each tuple in front of its list: every list comes out in table order.
  for (int32_t i = Globals::DBSize(); i >= 1; --i) {
    int32_t* head = nullptr;
    switch (kinds.of(rel[i])) {
      case inheritKind:
        head = &heads.INHERITHead;
        break;
      case schemeTupleKind:
        head = &heads.SchemeTupleHead;
        break;
      case instanceKind:
        head = &heads.INSTANCEHead;
        break;
      case containKind:
        head = &heads.ContainHead;
        break;
      case factTupleKind:
        head = &heads.FactTupleHead;
        break;
      case schemeAttributeKind:
        next1[i] = schemeHead[src[i]];
        schemeHead[src[i]] = i;
        ++counts.scheme;
        continue;
      default:  // a fact attribute
        next2[i] = factHead[src[i]];
        factHead[src[i]] = i;
        ++counts.fact;
        continue;
    }
    next1[i] = *head;
    *head = i;
  }
  return counts;
}

bool outputTA(const std::string& fileName) {
  if (!outputOpen(fileName)) return false;
  const AttributeCounts counts = threadRelsForTAOutput();
  KindCache kinds;
  if (heads.INHERITHead != 0 || heads.SchemeTupleHead != 0) schemeTuples();
  if (counts.scheme > 0) attributeBlocks(true, kinds);
  if (heads.INSTANCEHead != 0 || heads.ContainHead != 0 || heads.FactTupleHead != 0) factTuples();
  if (counts.fact > 0) attributeBlocks(false, kinds);
  return outputClose();
}
}  // namespace TAOutput
