// factfiles/otaoutput.cpp: the older TA writer's lines and passes.
#include "factfiles/otaoutput.h"

#include <charconv>
#include <iostream>
#include <string>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/prefixes.h"
#include "factbase/ropepool.h"
#include "factbase/sets.h"
#include "factfiles/rsfold.h"

namespace {
std::FILE* sinkFile = nullptr;  // where outputRope's characters go
void toSinkFile(unsigned char c) { std::fputc(c, sinkFile); }

void put(std::FILE* out, std::string_view s) { std::fwrite(s.data(), 1, s.size(), out); }

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The name without prefix; a name that does not carry it stays whole (only names made by the
// TA readers are sure to).
std::string_view without(std::string_view prefix, std::string_view s) {
  return startsWith(s, prefix) ? s.substr(prefix.size()) : s;
}

// The number after the first `skip` characters, when they are all decimal digits; else 0.
int32_t numberAfter(std::string_view s, size_t skip) {
  int32_t n = 0;
  const char* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data() + skip, end, n);
  return ec == std::errc() && p == end && skip < s.size() ? n : 0;
}

// The inner text of "[_" ... "_]" or "[?" ... "?]"; false when text has no such form.
bool innerText(std::string_view text, std::string_view open, std::string_view close,
               std::string_view& inner) {
  if (text.size() < open.size() + close.size() || !startsWith(text, open) ||
      text.substr(text.size() - close.size()) != close)
    return false;
  inner = text.substr(open.size(), text.size() - open.size() - close.size());
  return true;
}

// Writes the ",_"-separated parts of inner, separated by blanks, each through write. An empty
// inner text has no part; otherwise every separator is followed by a part, an empty one too
// (the text "a,_" holds "a" and "").
template <class Write>
void putParts(std::FILE* out, std::string_view inner, Write write) {
  if (inner.empty()) return;
  for (bool first = true;; first = false) {
    const size_t sep = inner.find(Prefixes::edgeSeparator);
    if (!first) put(out, " ");
    write(inner.substr(0, sep));
    if (sep == std::string_view::npos) break;
    inner.remove_prefix(sep + Prefixes::lenEdgeSeparator);
  }
}

// A list value: "(", its members, ")". number is the list text's name number.
void putList(std::FILE* out, int32_t number) {
  // Copied: the name store may move while members are written.
  const std::string listText(nameTab::numName(number));
  std::string_view inner;
  innerText(listText, Prefixes::edgePrefix, Prefixes::edgeSuffix, inner);
  put(out, "(");
  putParts(out, inner, [&](std::string_view member) {
    if (startsWith(member, Prefixes::listPrefix)) {
      // A list made before this one has a lower number; anything else would not end.
      const int32_t k = numberAfter(member, Prefixes::lenListPrefix);
      std::string_view memberInner;
      if (k < 1 || k >= number ||
          !innerText(nameTab::numName(k), Prefixes::edgePrefix, Prefixes::edgeSuffix,
                     memberInner)) {
        std::cerr << "***Error: Bad list token:" << member << "\n";
        put(out, " BadList:");
        put(out, member);
        return;
      }
      putList(out, k);
    } else {
      put(out, sets::quotedForm(member));
    }
  });
  put(out, ")");
}

void putValue(std::FILE* out, std::string_view value) {
  if (startsWith(value, Prefixes::listPrefix)) {
    const int32_t k = numberAfter(value, Prefixes::lenListPrefix);
    std::string_view inner;
    if (k < 1 || k > nameTab::nameCount() ||
        !innerText(nameTab::numName(k), Prefixes::edgePrefix, Prefixes::edgeSuffix, inner)) {
      std::cerr << "***Error: Bad encoded list: " << value << "\n";
      put(out, " BadList:");
      put(out, value);
      return;
    }
    putList(out, k);
  } else if (startsWith(value, Prefixes::strPrefix)) {
    const int32_t k = RopePool::ropeNumberOf(value);
    if (k == 0) {
      std::cerr << "***Error: Bad encoded long string: " << value << "\n";
      put(out, " BadLongString:");
      put(out, value);
      return;
    }
    put(out, " ");
    RopePool::outputRope(k, toSinkFile);
  } else {
    put(out, sets::quotedForm(value));
  }
}

void putEntity(std::FILE* out, std::string_view entity) {
  std::string_view inner;
  if (innerText(entity, Prefixes::edgePrefix, Prefixes::edgeSuffix, inner)) {
    put(out, "(");
    // Parts are written as they are; an empty one as "", which a blank alone would not show.
    putParts(out, inner, [&](std::string_view part) { put(out, part.empty() ? "\"\"" : part); });
    put(out, ")");
  } else if (innerText(entity, Prefixes::prefixRelEntity, Prefixes::suffixRelEntity, inner)) {
    put(out, "(");
    put(out, inner);
    put(out, ")");
  } else {
    put(out, entity);
  }
}
}  // namespace

namespace oldTAOutput {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  nameTab::init();
  Predef::init();
  RopePool::init();
}

void outputTATuple(std::FILE* out, int32_t section, NameNum relation, NameNum source,
                   NameNum target) {
  sinkFile = out;
  // Copies, edited below; views into the name store would also not survive its growth.
  std::string rel(nameTab::numName(relation)), src(nameTab::numName(source)),
      trg(nameTab::numName(target));
  const std::string_view scheme = Prefixes::schemePrefix;
  const bool schemeRel = startsWith(rel, scheme);
  if (section == 2 || section == 4) {
    if (schemeRel) {
      rel = without(scheme, rel);
      src = without(scheme, src);
      trg = without(scheme, trg);
    }
    rel = without(Prefixes::attributePrefix, rel);
    putEntity(out, src);
    put(out, "\t{ ");
    put(out, rel);
    if (trg != nameTab::numName(Predef::taNoAttribute)) {
      put(out, " = ");
      putValue(out, trg);
    }
    put(out, " }\n");
    return;
  }
  if (relation == Predef::taINHERIT || schemeRel) {
    src = without(scheme, src);
    trg = without(scheme, trg);
  }
  if (schemeRel && relation != Predef::taINHERIT) rel = without(scheme, rel);
  if (relation == Predef::taINSTANCE) trg = without(scheme, trg);
  put(out,
      sets::quotedForm(rel) + "\t" + sets::quotedForm(src) + "\t" + sets::quotedForm(trg) + "\n");
}

int32_t whatSection(NameNum relation) {
  if (relation == Predef::taINHERIT) return 1;
  if (relation == Predef::taINSTANCE) return 3;
  const std::string_view r = nameTab::numName(relation);
  if (startsWith(r, Prefixes::schemeAttributePrefix)) return 2;
  if (startsWith(r, Prefixes::schemePrefix)) return 1;
  if (startsWith(r, Prefixes::attributePrefix)) return 4;
  return 3;
}

namespace {
template <class Wanted>
void putTuples(std::FILE* out, std::string_view header, bool& headerDone, Wanted wanted) {
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i) {
    const int32_t section = wanted(rel[i]);
    if (section == 0) continue;
    if (!headerDone) {
      put(out, header);
      put(out, "\n");
      headerDone = true;
    }
    oldTAOutput::outputTATuple(out, section, rel[i], src[i], trg[i]);
    if (Globals::progress() && i % 1000 == 0)
      oldRSF::progressEcho(i, nameTab::numName(rel[i]), nameTab::numName(src[i]),
                           nameTab::numName(trg[i]));
  }
}
}  // namespace

void putParticularRel(std::FILE* out, NameNum relation, std::string_view header, bool& headerDone) {
  const int32_t section = whatSection(relation);
  putTuples(out, header, headerDone, [&](NameNum r) { return r == relation ? section : 0; });
}

void putRelsExcept(std::FILE* out, int32_t section, NameNum except, std::string_view header,
                   bool& headerDone) {
  putTuples(out, header, headerDone,
            [&](NameNum r) { return r != except && whatSection(r) == section ? section : 0; });
}

void putFactBase(std::FILE* out) {
  bool schemeTuples = false, schemeAttributes = false, factTuples = false, factAttributes = false;
  putParticularRel(out, Predef::taINHERIT, "SCHEME TUPLE :", schemeTuples);
  putRelsExcept(out, 1, Predef::taINHERIT, "SCHEME TUPLE :", schemeTuples);
  putRelsExcept(out, 2, 0, "SCHEME ATTRIBUTE :", schemeAttributes);
  putParticularRel(out, Predef::taINSTANCE, "FACT TUPLE :", factTuples);
  putRelsExcept(out, 3, Predef::taINSTANCE, "FACT TUPLE :", factTuples);
  putRelsExcept(out, 4, 0, "FACT ATTRIBUTE :", factAttributes);
}
}  // namespace oldTAOutput
