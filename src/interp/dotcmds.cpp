// interp/dotcmds.cpp: the commands that hand the fact base to other programs: Graphviz DOT
// pictures of relations and of the contain tree (factfiles/dot.h), and tab-separated triples
// with their reader (factfiles/tsv.h).
#include <algorithm>
#include <iostream>
#include <vector>

#include "factbase/busy.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/numtext.h"
#include "factbase/sets.h"
#include "factfiles/dot.h"
#include "factfiles/tsv.h"
#include "interp/filecmds.h"
#include "interp/filectl.h"

namespace KalcModule {
namespace {
void putdot(const std::string& word, const std::vector<NameNum>& rels, const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting: " << file << "\n";
  Dot::Counts counts;
  if (Dot::writeRelations(file, rels, word == "putdotset", counts) && Globals::verbal())
    std::cout << "Wrote " << counts.nodes << " nodes and " << counts.edges << " edges into file "
              << file << "\n";
}

void putdottree(const std::string& top, const std::string& file, int32_t depthLimit) {
  if (Globals::verbal()) std::cout << "Outputting: " << file << "\n";
  Dot::Counts counts;
  if (!Dot::writeContainTree(file, top, counts, depthLimit)) return;
  if (counts.clusters == 0 && depthLimit != 0)
    std::cerr << "***Warning: '" << top << "' contains nothing: the picture is that one node\n";
  if (Globals::verbal())
    std::cout << "Wrote " << counts.clusters << " clusters and " << counts.nodes
              << " nodes into file " << file << "\n";
}

void puttsv(bool all, const std::vector<NameNum>& rels, const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting: " << file << "\n";
  int32_t written = 0;
  Busy::Scope busy("puttsv " + file);
  if (Tsv::writeTSV(file, all, rels, written) && Globals::verbal())
    std::cout << "Wrote " << written << " tuples into file " << file << "\n";
}

// Unlike getdb, the fact base is emptied only once the file is open: a misspelt name does not
// cost the user the fact base.
void gettsv(const std::string& file, bool clearFirst) {
  if (Globals::verbal()) std::cout << "Inputting: " << file << "\n";
  const int stream = fileControl::openForRead(file);
  if (stream < 1) return;
  const int32_t before = startLoad(clearFirst);
  Tsv::ParseTSV(fileControl::file(stream), file, Facts::insertDB);
  fileControl::closeFile(stream, file);
  if (Globals::verbal()) std::cout << "DB size is " << Globals::DBSize() << "\n";
  Facts::findRelationNames(before);
}
}  // namespace

std::vector<NameNum> relationsOf(const std::string& word, std::string_view token) {
  SetHandle s = 0;
  bool isNew = false;
  evalSet(token, s, isNew);
  std::vector<NameNum> rels;
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c)) {
    const NameNum e = sets::element(c);
    if (sets::isMember(e, Facts::relNames()))
      rels.push_back(e);
    else
      std::cerr << "***Warning: '" << word << "' skips '" << nameTab::numName(e)
                << "': not a relation\n";
  }
  if (isNew) sets::freeSet(s);
  return rels;
}

bool pictureOrTableCommand(const TokenArray& t, int32_t n) {
  const std::string& w = t[1];
  // "putdot := ..." and the like stay assignments to variables of those names.
  const bool assignment = n >= 2 && (t[2] == ":=" || t[2] == "=");
  if (assignment) return false;
  if (n == 3 && (w == "putdot" || w == "puttsv") && !Facts::isRel(t[2]) &&
      !(w == "puttsv" && sets::isSetVar(t[2]))) {
    std::cerr << "***Error: '" << w << "' needs a relation" << (w == "puttsv" ? " or a set" : "")
              << ", not '" << t[2] << "'\n";
    return true;
  }
  if (n == 3 && w == "putdot")
    return putdot(w, {nameTab::nameNum(t[2])}, evalSTRING(t[3], false)), true;
  if (n == 3 && w == "putdotset") {
    const std::vector<NameNum> rels = relationsOf(w, t[2]);
    return putdot(w, rels, evalSTRING(t[3], false)), true;
  }
  if ((n == 3 || n == 4) && w == "putdottree") {
    // The optional depth as showtree takes it; a bad one writes nothing, as the whole tree of
    // a large fact base is a picture too wide to render.
    long long depth = -1;
    if (n == 4) {
      const std::string text = evalSTRING(t[4], false);
      if (!numText::isInteger(text, &depth) || depth < 0) {
        std::cerr << "***Error: Bad recursion depth: " << t[4] << "\n";
        return true;
      }
    }
    const auto limit = static_cast<int32_t>(std::min<long long>(depth, 2'000'000'000));
    return putdottree(evalSTRING(t[2], false), evalSTRING(t[3], false), limit), true;
  }
  if (n == 2 && w == "puttsv") return puttsv(true, {}, evalSTRING(t[2], false)), true;
  if (n == 3 && w == "puttsv") {
    const std::vector<NameNum> rels =
        Facts::isRel(t[2]) ? std::vector<NameNum>{nameTab::nameNum(t[2])} : relationsOf(w, t[2]);
    return puttsv(false, rels, evalSTRING(t[3], false)), true;
  }
  if (n == 2 && (w == "gettsv" || w == "addtsv"))
    return gettsv(evalSTRING(t[2], false), w == "gettsv"), true;
  return false;
}
}  // namespace KalcModule
