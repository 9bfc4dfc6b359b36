// interp/renamecmds.cpp: the renaming commands, which add or remove a prefix or suffix on the
// names of a set, on relations, on the sources or targets of relations, or on entities
// throughout the fact base (addprefix, addsuffixrel, delprefixsrc, addprefixdb, ...).
#include <iomanip>
#include <iostream>
#include <string>

#include "eval/values.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/sets.h"
#include "factbase/text.h"
#include "interp/kalcmod_internal.h"

namespace KalcModule {
namespace {
// Add forms can fail when the result would be too long; delete forms never fail and leave a name
// as it is when it lacks the affix.
enum class Affix { addPrefix, addSuffix, delPrefix, delSuffix };

// The renamed text of name, or false (after the message tooLong) when it would be too long.
bool renamed(std::string_view name, const std::string& q, Affix how, const char* tooLong,
             std::string& out) {
  // Example: addSuffix with q ".h" on "util" gives "util.h"; delPrefix with q "lib_" on "lib_io"
  // cuts four characters to give "io", and on "io" gives "io" again.
  switch (how) {
    case Affix::addPrefix:
    case Affix::addSuffix:
      // The test is on the summed lengths, so a result exactly maxNameLength long is still
      // accepted.
      if (q.size() + name.size() > static_cast<size_t>(nameTab::maxNameLength)) {
        std::cerr << tooLong << q << " to '" << name << "' because string too long\n";
        return false;
      }
      out = how == Affix::addPrefix ? q + std::string(name) : std::string(name) + q;
      return true;
    case Affix::delPrefix:
      out = sets::isPrefix(q, name) ? std::string(name.substr(q.size())) : std::string(name);
      return true;
    case Affix::delSuffix:
      out = sets::isSuffix(q, name) ? std::string(name.substr(0, name.size() - q.size()))
                                    : std::string(name);
      return true;
  }
  return false;
}

// When renaming fails, v itself comes back; callers compare the result with v to find names that
// stayed as they were.
NameNum renamedName(NameNum v, const std::string& q, Affix how, const char* tooLong) {
  std::string text;
  if (!renamed(nameTab::numName(v), q, how, tooLong, text)) return v;
  return nameTab::nameNum(text);
}

// One progress line: the tuple's index, then its relation, source and target as the tuple tables
// hold them, in fixed-width columns.
void traceTuple(int32_t i) {
  std::cout << std::setw(5) << i << " " << std::setw(8) << Globals::DBRel()[i] << " "
            << std::setw(14) << Globals::DBSrc()[i] << " " << Globals::DBTrg()[i] << "\n";
}

void setEnd(int32_t i, bool source, NameNum name) {
  if (source)
    Globals::setSource(i, name);
  else
    Globals::setTarget(i, name);
}

// Elements are replaced in place by location, and renaming can make two of them equal: "a_x" and
// "x" under delPrefix "a_" both become "x".
void renameSetElements(SetHandle s, const std::string& q, Affix how, const char* tooLong) {
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c))
    sets::replaceElement(c, renamedName(sets::element(c), q, how, tooLong));
  sets::dropRepeats(s);  // names that became equal stay once, at their first place
}

// Each relation named in s is renamed at every tuple that carries it, then in the relation-name
// set, with w inserted before v is deleted. If w already names a relation, the renamed tuples join
// it. Elements that are not relations, or whose name would not change, touch nothing.
void renameRelations(SetHandle s, const std::string& q, Affix how) {
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c)) {
    const NameNum v = sets::element(c);
    if (!sets::isMember(v, Facts::relNames())) continue;  // only relations are renamed
    const NameNum w = renamedName(v, q, how, catenateTooLong);
    if (w == v) continue;
    const auto& rel = Globals::DBRel();
    const int32_t size = Globals::DBSize();
    for (int32_t i = 1; i <= size; ++i) {
      if (rel[i] == v) Globals::relabelTuple(i, w);
      if (Globals::progress() && Text::atProgressStep(i)) traceTuple(i);
    }
    sets::insertIntoSet(Facts::relNames(), w);
    sets::deleteFromSet(Facts::relNames(), v);
  }
}

// Each element of s is matched against the tuples' relation, and the source or target of each
// matching tuple is renamed. Renaming runs once per tuple, so a name too long to extend is
// reported at each such tuple and stays as it was.
void renameEnds(SetHandle s, const std::string& q, Affix how, bool sources) {
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c)) {
    const NameNum v = sets::element(c);
    const auto& rel = Globals::DBRel();
    const auto& end = sources ? Globals::DBSrc() : Globals::DBTrg();
    const int32_t size = Globals::DBSize();
    for (int32_t i = 1; i <= size; ++i) {
      if (rel[i] != v) continue;
      const NameNum renamedEnd = renamedName(end[i], q, how, catenateTooLong);
      setEnd(i, sources, renamedEnd);
      if (Globals::progress() && Text::atProgressStep(i)) traceTuple(i);
    }
  }
}

// Each element e is renamed wherever it is a source or a target, in any relation. Its new name is
// computed once, at the first occurrence, so a too-long name is reported once and stops the scan
// for e with no tuple changed. A tuple from e to e has both ends renamed.
void addPrefixDB(SetHandle s, const std::string& q) {
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c)) {
    const NameNum e = sets::element(c);
    NameNum renamedE = 0;  // interned on the first occurrence only
    bool tooLong = false;
    const auto& src = Globals::DBSrc();
    const auto& trg = Globals::DBTrg();
    const int32_t size = Globals::DBSize();
    for (int32_t i = 1; i <= size && !tooLong; ++i)
      for (const bool source : {true, false}) {
        if ((source ? src[i] : trg[i]) != e) continue;
        if (renamedE == 0) {
          renamedE = renamedName(e, q, Affix::addPrefix, catenateTooLong);
          if (renamedE == e) tooLong = true;
        }
        if (!tooLong) setEnd(i, source, renamedE);
      }
  }
}

// The renaming commands, the sixteen prefix and suffix ones and addprefixdb: word, whether the
// affix comes first (Q s) or last (s Q), what is renamed and how.
enum class Target { setElements, relations, sources, targets, entities };
// affixFirst true means the form "word Q s", with the affix as token 2 and the set as token 3;
// false means "word s Q".
struct RenameCommand {
  const char* word;
  bool affixFirst;
  Target target;
  Affix how;
};
// For the entities target, how is not consulted: addPrefixDB always adds a prefix.
const RenameCommand renameCommands[] = {
    {"addprefix", true, Target::setElements, Affix::addPrefix},
    {"addsuffix", false, Target::setElements, Affix::addSuffix},
    {"addprefixrel", true, Target::relations, Affix::addPrefix},
    {"addsuffixrel", false, Target::relations, Affix::addSuffix},
    {"addprefixdb", true, Target::entities, Affix::addPrefix},
    {"addprefixsrc", true, Target::sources, Affix::addPrefix},
    {"addsuffixsrc", false, Target::sources, Affix::addSuffix},
    {"addprefixtrg", true, Target::targets, Affix::addPrefix},
    {"addsuffixtrg", false, Target::targets, Affix::addSuffix},
    {"delprefix", true, Target::setElements, Affix::delPrefix},
    {"delsuffix", false, Target::setElements, Affix::delSuffix},
    {"delprefixrel", true, Target::relations, Affix::delPrefix},
    {"delsuffixrel", false, Target::relations, Affix::delSuffix},
    {"delprefixsrc", true, Target::sources, Affix::delPrefix},
    {"delsuffixsrc", false, Target::sources, Affix::delSuffix},
    {"delprefixtrg", true, Target::targets, Affix::delPrefix},
    {"delsuffixtrg", false, Target::targets, Affix::delSuffix},
};
}  // namespace

// Returns false when the line does not have exactly three tokens, its word is not in the table, or
// the set token is not a set variable; it returns true once a command has run. Tokens count from
// 1.
bool renameCommand(const TokenArray& t, int32_t n) {
  if (n != 3) return false;
  for (const RenameCommand& rc : renameCommands) {
    if (t[1] != rc.word) continue;
    const std::string& setToken = rc.affixFirst ? t[3] : t[2];
    if (!sets::isSetVar(setToken)) return false;
    const std::string q = evalSTRING(rc.affixFirst ? t[2] : t[3], true);
    const SetHandle s = sets::findSetValue(setToken);
    switch (rc.target) {
      case Target::setElements:
        // Only the add forms print this message, so the suffix text also serves addsuffix; the
        // delete forms never reach it.
        renameSetElements(s, q, rc.how,
                          rc.how == Affix::addPrefix ? "***Error: Cannot add prefix '"
                                                     : "***Cannot add suffix '");
        break;
      case Target::relations:
        renameRelations(s, q, rc.how);
        break;
      case Target::sources:
        renameEnds(s, q, rc.how, true);
        break;
      case Target::targets:
        renameEnds(s, q, rc.how, false);
        break;
      case Target::entities:
        addPrefixDB(s, q);
        break;
    }
    return true;
  }
  return false;
}

}  // namespace KalcModule
