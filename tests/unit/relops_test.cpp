// Unit tests of the relational operations on small fact bases: the exact tuples each appends, in
// order, and what the deletions leave. Names are interned in chosen, often non-alphabetical
// orders, because every result order follows name numbers and table positions.
#include "relops/relops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "factbase/sets.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "pigeon_model.h"
#include "relops/tuplesort.h"

namespace {
using Rows = std::vector<std::string>;
using Names = std::vector<std::string>;

NameNum num(const std::string& s) { return nameTab::nameNum(s); }
// Names are interned in the order given, which fixes their numbers and so the order of the
// results.
void intern(std::initializer_list<const char*> names) {
  for (const char* n : names) num(n);
}

// Interns source, relation, target in this order.
void add(const std::string& r, const std::string& s, const std::string& t) {
  const NameNum source = num(s), relation = num(r), target = num(t);
  Facts::insertDB(source, relation, target);
}
// Tuples given as "r:a>b".
void addRows(const Rows& rows) {
  for (const std::string& row : rows) {
    // The first ':' ends the relation and the first '>' ends the source, so "$contain+:m1>stale"
    // gives relation "$contain+". Names may contain neither character.
    const size_t colon = row.find(':'), arrow = row.find('>');
    add(row.substr(0, colon), row.substr(colon + 1, arrow - colon - 1), row.substr(arrow + 1));
  }
}

// Each tuple is written back in the "r:a>b" form that addRows reads, so expected rows can be
// written the same way.
std::string row(int32_t i) {
  return std::string(nameTab::numName(Globals::DBRel()[i])) + ":" +
         std::string(nameTab::numName(Globals::DBSrc()[i])) + ">" +
         std::string(nameTab::numName(Globals::DBTrg()[i]));
}
// Tuples from .. DBSize.
Rows rowsFrom(int32_t from) {
  Rows r;
  // A position past DBSize gives an empty list, which is how a case expects that nothing was
  // appended.
  for (int32_t i = from; i <= Globals::DBSize(); ++i) r.push_back(row(i));
  return r;
}

SetHandle setOf(std::initializer_list<const char*> names) {
  const SetHandle s = sets::newEmptySet();
  for (const char* n : names) sets::insertIntoSet(s, num(n));
  return s;
}
Names elements(SetHandle s) {
  Names r;
  // firstLoc and nextLoc walk the set's cells; a location of 0 ends the walk.
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c))
    r.emplace_back(nameTab::numName(sets::element(c)));
  return r;
}
// A relation counts as registered when its name is a member of the set Facts::relNames.
bool registered(const char* name) { return sets::isMember(num(name), Facts::relNames()); }

// Collects what the operations write on standard output.
class CoutCapture {
 public:
  // text_ is declared before old_, so it already exists when its buffer is swapped into std::cout.
  // The old buffer is kept to put back.
  CoutCapture() : old_(std::cout.rdbuf(text_.rdbuf())) {}
  // std::cout gets its own buffer back before text_ is destroyed, so nothing is written into a
  // destroyed stream.
  ~CoutCapture() { std::cout.rdbuf(old_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* old_;
};

class Relops : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a fresh fact base, with the verbal and progress output off unless the
    // test turns it on.
    KalcModule::init();
    KalcModule::resetAll();
    Globals::setVerbal(false);
    Globals::setProgress(false);
  }
  void TearDown() override {
    // After every test, the per-relation tuple counts must still agree with the table.
    EXPECT_TRUE(Globals::relCountsInStep()) << "relCount out of step with the table";
    Globals::setVerbal(false);
    Globals::setProgress(false);
    KalcModule::resetAll();
    // Sets made by setOf or by the operations are freed; only Facts::relNames is kept in use.
    sets::freeUnusedSets(Facts::relNames());
  }
};

// ---- Slow, obvious versions, for comparison on random fact bases.
using Pair = std::pair<NameNum, NameNum>;

std::vector<Pair> pairsOf(NameNum r) {
  // The pairs of relation r in table order, duplicates included.
  std::vector<Pair> v;
  for (int32_t i = 1; i <= Globals::DBSize(); ++i)
    if (Globals::DBRel()[i] == r) v.emplace_back(Globals::DBSrc()[i], Globals::DBTrg()[i]);
  return v;
}
std::vector<Pair> keepLast(const std::vector<Pair>& v) {
  // Walking backwards and keeping the first copy seen leaves each pair once, at its last position.
  // For example (1,2),(3,4),(1,2) becomes (3,4),(1,2).
  std::set<Pair> seen;
  std::vector<Pair> out;
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (seen.insert(*it).second) out.push_back(*it);
  std::reverse(out.begin(), out.end());
  return out;
}
// Join on left target = right source: keys ascending, each side in its given order.
std::vector<Pair> slowJoin(const std::vector<Pair>& left, const std::vector<Pair>& right) {
  // Keys are the left targets in ascending name-number order. For each key, left pairs keep their
  // order, and for each left pair the right pairs keep theirs.
  std::set<NameNum> keys;
  for (const Pair& p : left) keys.insert(p.second);
  std::vector<Pair> out;
  for (NameNum y : keys)
    for (const Pair& l : left)
      if (l.second == y)
        for (const Pair& r : right)
          if (r.first == y) out.emplace_back(l.first, r.second);
  return out;
}
std::vector<Pair> slowClosure(const std::vector<Pair>& r) {
  // The first round is R with duplicates removed, keeping last copies. delta holds the pairs that
  // are new in the current round.
  std::vector<Pair> result = keepLast(r), delta = result;
  std::set<Pair> closure;
  while (!delta.empty()) {
    closure.insert(delta.begin(), delta.end());
    // Each round joins only the new pairs with R, so a path is found in the round that matches its
    // length.
    const std::vector<Pair> cand = slowJoin(delta, r);
    std::vector<bool> fresh(cand.size());
    std::set<Pair> seen;
    // Walking backwards, only the last copy of each candidate not already in the closure is
    // marked. The marked pairs are then appended in candidate order.
    for (size_t k = cand.size(); k-- > 0;)
      if (!closure.count(cand[k]) && seen.insert(cand[k]).second) fresh[k] = true;
    delta.clear();
    for (size_t k = 0; k < cand.size(); ++k)
      if (fresh[k]) delta.push_back(cand[k]);
    result.insert(result.end(), delta.begin(), delta.end());
  }
  return result;
}
// A random relation over nodeCount names interned in shuffled order.
void addRandom(const std::string& r, int32_t tuples, int32_t nodeCount, std::mt19937& gen) {
  // Endpoints are drawn from the names v0 .. v(nodeCount - 1), so duplicate tuples and loops can
  // occur.
  for (int32_t k = 0; k < tuples; ++k)
    add(r, "v" + std::to_string(gen() % nodeCount), "v" + std::to_string(gen() % nodeCount));
}
void internShuffled(int32_t nodeCount, std::mt19937& gen) {
  std::vector<int32_t> order(nodeCount);
  for (int32_t k = 0; k < nodeCount; ++k) order[k] = k;
  // In shuffled order, the name-number order of v0, v1, ... differs from the order of their
  // suffixes, so a result ordered by text would fail.
  std::shuffle(order.begin(), order.end(), gen);
  for (int32_t k : order) num("v" + std::to_string(k));
}

// ---- Sorting of position lists.

// TupleSort gives the order of successive stable pigeon-hole passes, least significant column
// first, with the keys of the sorted tuples beside them. With few names a triple fits into one
// key; past 2^21 names the relation takes passes of its own.
TEST_F(Relops, TupleSortMatchesPigeonPasses) {
  for (const bool manyNames : {false, true}) {
    SCOPED_TRACE(manyNames ? "over 2^21 names" : "5,000 names");
    // Calling SetUp again starts each round from a fresh fact base; the first round's call repeats
    // the fixture's own.
    SetUp();  // the second round starts again from a fresh fact base
    std::mt19937 gen(17);
    if (manyNames) {
      std::vector<std::string> texts;
      // 2^21 names "w0" .. "w2097151" are interned in one batch through nameNums. Every name
      // interned after them has a number above 2^21.
      for (int32_t k = 0; k < (1 << 21); ++k) texts.push_back("w" + std::to_string(k));
      std::vector<std::string_view> views(texts.begin(), texts.end());
      std::vector<NameNum> numbers(views.size());
      nameTab::nameNums(views.data(), static_cast<int32_t>(views.size()), numbers.data());
    }
    // More than 2,048 names, so that a column takes two digits; few distinct values in some
    // columns, so that equal keys and skipped digits occur.
    internShuffled(5000, gen);
    // About two thirds of the tuples are R. Three targets in four come from v0 .. v29, which gives
    // many equal keys in the target column.
    for (int k = 0; k < 3000; ++k)
      add(gen() % 3 ? "R" : "S", "v" + std::to_string(gen() % 5000),
          "v" + std::to_string(gen() % 4 ? gen() % 30 : gen() % 5000));
    const int32_t n = Globals::DBSize();
    auto& src = Globals::DBSrc();
    auto& trg = Globals::DBTrg();
    auto& rel = Globals::DBRel();
    std::vector<int32_t> start(n + 1);
    // The start is n .. 1, the reverse of table order, so a sort that only kept the table order
    // would fail.
    for (int32_t i = 1; i <= n; ++i) start[i] = n + 1 - i;  // not in table order
    struct Case {
      const char* what;
      std::vector<const std::vector<NameNum>*> passes;  // least significant first
      int kind;  // 0: by hi only, 1: by (hi, lo), 2: by triple
      const std::vector<NameNum>*hi, *lo;
    };
    const Case cases[] = {{"by target carrying source", {&trg}, 0, &trg, &src},
                          {"by source carrying target", {&src}, 0, &src, &trg},
                          {"by (source, target)", {&trg, &src}, 1, &src, &trg},
                          {"by (relation, source, target)", {&trg, &src, &rel}, 2, &src, &trg}};
    for (const Case& c : cases) {
      // The reference applies stable pigeon-hole passes in the case's order, least significant
      // column first.
      std::vector<int32_t> want = start, work(n + 1), links(n + 1), heads(nameTab::nameCount() + 1);
      for (const auto* keys : c.passes) Pigeon::PigeonHoleSort(*keys, n, want, work, heads, links);
      auto& got = Globals::DBOpTemp1();
      // DBOpTemp1 is the position list TupleSort sorts in place, starting from the same reversed
      // order as the reference.
      std::copy(start.begin(), start.end(), got.begin());
      auto& keys = TupleSort::keyBuffer(1, n);
      bool whole = false;
      if (c.kind == 2)
        whole = TupleSort::sortByTriple(got, n, keys);
      else
        TupleSort::sortPositions(got, n, keys, *c.hi, *c.lo, c.kind == 1);
      EXPECT_TRUE(std::equal(want.begin() + 1, want.end(), got.begin() + 1)) << c.what;
      bool keysAgree = true;
      if (c.kind == 2) {
        // sortByTriple has to report a whole-triple key exactly in the round with few names.
        EXPECT_EQ(whole, !manyNames);
      }
      // With whole-triple keys, neighbouring keys must not decrease, and must be equal exactly
      // when the two tuples agree in relation, source and target.
      if (whole) {  // equal neighbours in keys exactly where the tuples are equal
        for (int32_t i = 1; i < n; ++i) {
          const int32_t a = got[i], b = got[i + 1];
          const bool same = rel[a] == rel[b] && src[a] == src[b] && trg[a] == trg[b];
          keysAgree = keysAgree && keys[i] <= keys[i + 1] && (keys[i] == keys[i + 1]) == same;
        }
      } else {
        // Otherwise each position's key must be TupleSort::key of its tuple's hi and lo values.
        for (int32_t i = 1; i <= n; ++i)
          keysAgree = keysAgree && keys[i] == TupleSort::key((*c.hi)[got[i]], (*c.lo)[got[i]]);
      }
      EXPECT_TRUE(keysAgree) << c.what;
    }
  }
}

// ---- Merge and comparison.

TEST_F(Relops, MergeResultsAndOrder) {
  intern({"p", "r", "q"});  // r before q: results follow name numbers, not the alphabet
  struct Case {
    const char* what;
    Rows left, right;
    const char* op;
    Rows want;
  };
  // Pairs are compared by name numbers, here p < r < q. In the last case the left sorted by pair
  // is p>p, p>q, r>p, q>q; removing p>q leaves p>p, r>p, q>q. The difference keeps the left's
  // duplicates; the intersection gives each pair once.
  const Case cases[] = {
      {"intersection takes a common pair once", {"L:p>q", "L:p>q"}, {"R:p>q"}, "^", {"x:p>q"}},
      {"difference drops a pair the right has, duplicates and all",
       {"L:p>q", "L:p>q"},
       {"R:p>q"},
       "-",
       {}},
      {"difference with an empty right copies the left in pair order",
       {"L:p>q", "L:p>r", "L:p>q"},
       {},
       "-",
       {"x:p>r", "x:p>q", "x:p>q"}},
      {"pairs are ordered: (q,p) is not (p,q)", {"L:p>q"}, {"R:q>p"}, "^", {}},
      {"intersection with an empty relation", {"L:p>q"}, {}, "^", {}},
      {"difference keeps left-only pairs around common ones",
       {"L:r>p", "L:p>p", "L:q>q", "L:p>q"},
       {"R:p>q", "R:q>p"},
       "-",
       {"x:p>p", "x:r>p", "x:q>q"}},
  };
  for (const Case& c : cases) {
    // clearDB empties the table but not the name table, so the numbers fixed above stay the same
    // for every case.
    Facts::clearDB();
    addRows(c.left);
    addRows(c.right);
    const int32_t before = Globals::DBSize();
    bool l = false, r = false;
    // "^" is intersection and "-" difference. The result goes to x and is appended after the
    // existing tuples.
    KalcModule::relMerge(c.op, num("x"), num("L"), num("R"), l, r);
    EXPECT_EQ(rowsFrom(before + 1), c.want) << c.what;
    EXPECT_TRUE(registered("x")) << c.what << ": the result is registered even when empty";
  }
}

TEST_F(Relops, ComparisonsWorkOnSetsOfPairs) {
  struct Case {
    const char* what;
    Rows left, right;
    bool eq, ne, lt, le, gt, ge;
  };
  // Relations are compared as sets of (source, target) pairs: duplicates and the relation names
  // make no difference. The columns are ==, ~=, <, <=, > and >=.
  const Case cases[] = {
      {"both empty", {}, {}, true, false, false, true, false, true},
      {"duplicates do not make relations unequal",
       {"L:p>q", "L:p>q"},
       {"R:p>q"},
       true,
       false,
       false,
       true,
       false,
       true},
      {"proper subset", {"L:p>q"}, {"R:p>q", "R:q>p"}, false, true, true, true, false, false},
      {"proper superset", {"L:q>p", "L:p>q"}, {"R:q>p"}, false, true, false, false, true, true},
      {"neither contains the other", {"L:p>q"}, {"R:q>p"}, false, true, false, false, false, false},
      {"empty left is a proper subset", {}, {"R:q>p"}, false, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    Facts::clearDB();
    addRows(c.left);
    addRows(c.right);
    const int32_t size = Globals::DBSize();
    const NameNum l = num("L"), r = num("R");
    EXPECT_EQ(KalcModule::relComparison("==", l, r), c.eq) << c.what;
    EXPECT_EQ(KalcModule::relComparison("=", l, r), c.eq) << c.what;
    EXPECT_EQ(KalcModule::relComparison("~=", l, r), c.ne) << c.what;
    EXPECT_EQ(KalcModule::relComparison("<", l, r), c.lt) << c.what;
    EXPECT_EQ(KalcModule::relComparison("<=", l, r), c.le) << c.what;
    EXPECT_EQ(KalcModule::relComparison(">", l, r), c.gt) << c.what;
    EXPECT_EQ(KalcModule::relComparison(">=", l, r), c.ge) << c.what;
    EXPECT_EQ(Globals::DBSize(), size) << c.what << ": comparisons append nothing";
  }
  // The last case leaves L empty, so here L holds a>b twice and b>a.
  addRows({"L:a>b", "L:b>a", "L:a>b"});
  EXPECT_TRUE(KalcModule::relComparison("==", num("L"), num("L"))) << "a relation equals itself";
}

TEST_F(Relops, MergeMatchesSlowVersionOnRandomRelations) {
  std::mt19937 gen(11);
  for (int round = 0; round < 20; ++round) {
    KalcModule::resetAll();
    internShuffled(12, gen);
    addRandom("L", 40, 12, gen);
    addRandom("R", 40, 12, gen);
    const NameNum l = num("L"), r = num("R");
    // The model difference is the left sorted by pair, duplicates kept, minus every pair of the
    // right; the intersection is each common pair once, in ascending order.
    std::vector<Pair> left = pairsOf(l), right = pairsOf(r);
    // std::pair compares source first and then target, both by name number, which is the order the
    // operation uses.
    std::stable_sort(left.begin(), left.end());
    const std::set<Pair> rightSet(right.begin(), right.end());
    std::vector<Pair> wantDiff, wantMeet;
    for (const Pair& p : left)
      if (!rightSet.count(p)) wantDiff.push_back(p);
    for (const Pair& p : std::set<Pair>(left.begin(), left.end()))
      if (rightSet.count(p)) wantMeet.push_back(p);
    bool le = false, re = false;
    KalcModule::relMerge("-", num("D"), l, r, le, re);
    KalcModule::relMerge("^", num("I"), l, r, le, re);
    EXPECT_EQ(pairsOf(num("D")), wantDiff) << "round " << round;
    EXPECT_EQ(pairsOf(num("I")), wantMeet) << "round " << round;
  }
}

// Three input tuples and one result (a>c) make the DBSize of 4 in the report.
TEST_F(Relops, MergeVerbalReport) {
  addRows({"L:a>b", "L:a>c", "R:a>b"});
  Globals::setVerbal(true);
  CoutCapture out;
  bool l = false, r = false;
  KalcModule::relMerge("-", num("x"), num("L"), num("R"), l, r);
  EXPECT_EQ(out.text(), "   Added 1 tuples. DBSize is 4\n");
}

// ---- Composition and projection.

TEST_F(Relops, CompositionOrderAndDuplicates) {
  struct Case {
    const char* what;
    Rows tuples;
    Rows want;
  };
  // y2 is interned before y1: join keys come in name-number order.
  intern({"a", "b", "c", "y2", "y1", "z1", "z2", "z3"});
  // In the first case y2 comes first, giving b>z2. For y1, a and c keep their order with z1 then
  // z3. In the second case a>z1 comes from y2 and again from y1, and only the later copy stays.
  const Case cases[] = {
      {"keys by number, then left order, then right order",
       {"L:a>y1", "L:b>y2", "L:c>y1", "R:y1>z1", "R:y2>z2", "R:y1>z3"},
       {"x:b>z2", "x:a>z1", "x:a>z3", "x:c>z1", "x:c>z3"}},
      {"a pair found twice stays at its last occurrence",
       {"L:a>y2", "L:b>y2", "L:a>y1", "R:y2>z1", "R:y1>z1"},
       {"x:b>z1", "x:a>z1"}},
      {"duplicates in the left give one pair", {"L:a>y1", "L:a>y1", "R:y1>z1"}, {"x:a>z1"}},
      {"a target that is no source contributes nothing", {"L:a>y1", "R:y2>z1"}, {}},
  };
  for (const Case& c : cases) {
    Facts::clearDB();
    addRows(c.tuples);
    const int32_t before = Globals::DBSize();
    KalcModule::relComposition(num("x"), num("L"), num("R"));
    EXPECT_EQ(rowsFrom(before + 1), c.want) << c.what;
    EXPECT_TRUE(registered("x"));
  }
  Facts::clearDB();
  addRows({"L:a>b", "L:b>c", "L:c>a", "L:a>a"});
  // L is composed with itself, so the same tuples serve as both the left and the right operand.
  KalcModule::relComposition(num("x"), num("L"), num("L"));
  // Keys a, b, c: left (c,a),(a,a) with right (a,b),(a,a); left (a,b) with (b,c); (b,c) with
  // (c,a).
  EXPECT_EQ(rowsFrom(5), (Rows{"x:c>b", "x:c>a", "x:a>b", "x:a>a", "x:a>c", "x:b>a"}));
}

// The report counts both joined pairs and gives DBSize 5, but only one x tuple stays. The report
// is written before the duplicate is removed.
TEST_F(Relops, CompositionReportsCountBeforeDuplicatesGo) {
  addRows({"L:p>q", "L:p>q", "R:q>r"});
  Globals::setVerbal(true);
  CoutCapture out;
  KalcModule::relComposition(num("x"), num("L"), num("R"));
  EXPECT_EQ(out.text(), "   Added 2 tuples. DBSize is 5\n");
  EXPECT_EQ(rowsFrom(4), (Rows{"x:p>r"}));
}

// Every a-name joins every z-name through y: 50 x 50 = 2,500 pairs, with no duplicates, so DBSize
// ends at 100 + 2,500.
TEST_F(Relops, CompositionProgressEveryThousand) {
  for (int k = 1; k <= 50; ++k) add("L", "a" + std::to_string(k), "y");
  for (int k = 1; k <= 50; ++k) add("R", "y", "z" + std::to_string(k));
  Globals::setProgress(true);
  CoutCapture out;
  KalcModule::relComposition(num("x"), num("L"), num("R"));
  // The 1000th pair joins a20 with z50, the 2000th a40 with z50.
  const std::string gap(23, ' ');  // "a20" padded to 25 columns, then the blank
  // Each left tuple is taken with z1 .. z50 in turn, so pair 1,000 is a20 with z50 and pair 2,000
  // is a40 with z50.
  EXPECT_EQ(out.text(), "1000 a20" + gap + "z50\n2000 a40" + gap + "z50\n");
  EXPECT_EQ(Globals::DBSize(), 100 + 2500);
}

TEST_F(Relops, CompositionMatchesSlowVersionOnRandomRelations) {
  std::mt19937 gen(5);
  for (int round = 0; round < 20; ++round) {
    KalcModule::resetAll();
    internShuffled(10, gen);
    addRandom("L", 30, 10, gen);
    addRandom("R", 30, 10, gen);
    addRandom("L", 10, 10, gen);  // interleaved with R in the table
    // The model is the slow join, keeping the last copy of each pair.
    const std::vector<Pair> want = keepLast(slowJoin(pairsOf(num("L")), pairsOf(num("R"))));
    KalcModule::relComposition(num("x"), num("L"), num("R"));
    EXPECT_EQ(pairsOf(num("x")), want) << "round " << round;
  }
}

TEST_F(Relops, Projections) {
  intern({"c", "b", "a"});
  addRows({"R:a>c", "R:b>c", "R:a>b", "S:c>a"});
  sets::insertIntoSet(Facts::relNames(), num("R"));  // the projections ask relNames
  const SetHandle ab = setOf({"a", "b"});
  const SetHandle empty = sets::newEmptySet();
  // With c, b, a interned in that order, the targets of a and b (c from two tuples, b from one)
  // come out once each, c before b.
  EXPECT_EQ(elements(KalcModule::srcDotRel(ab, "R")), (Names{"c", "b"}))
      << "targets once each, in name-number order";
  // Sources of tuples whose target is c: a and b, given in name-number order.
  EXPECT_EQ(elements(KalcModule::relDotTrg("R", setOf({"c"}))), (Names{"b", "a"}));
  EXPECT_EQ(elements(KalcModule::srcDotRel(empty, "R")), Names{});
  EXPECT_EQ(elements(KalcModule::srcDotRel(setOf({"c"}), "R")), Names{});
  EXPECT_EQ(elements(ab), (Names{"b", "a"})) << "the operand is left alone";

  testing::internal::CaptureStderr();
  const NameNum before = nameTab::nameCount();
  EXPECT_EQ(elements(KalcModule::relDotTrg("nosuch", ab)), Names{});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Sorry, 'nosuch' is not a relation\n");
  // "nosuch" is not registered, so the projection reports it on standard error and returns an
  // empty set.
  EXPECT_EQ(nameTab::nameCount(), before + 1) << "the word is interned all the same";
}

// ---- Closure.

TEST_F(Relops, ClosureOrderByIteration) {
  struct Case {
    const char* what;
    Rows r;
    Rows want;
  };
  intern({"p", "q", "r", "a", "b", "c", "d", "e"});
  // Cycle, keys p < q < r. Round 1 is R. Round 2 joins it with R: r>q, p>r, q>p. Round 3 joins
  // those: q>q, r>r, p>p. No round after that finds anything new.
  const Case cases[] = {
      {"cycle: all nine pairs, each iteration in join order",
       {"R:p>q", "R:q>r", "R:r>p"},
       {"x:p>q", "x:q>r", "x:r>p", "x:r>q", "x:p>r", "x:q>p", "x:q>q", "x:r>r", "x:p>p"}},
      {"duplicates in R: each pair once, at its last occurrence",
       {"R:a>b", "R:b>c", "R:a>b"},
       {"x:b>c", "x:a>b", "x:a>c"}},
      {"a candidate found twice in an iteration takes the place of its last copy",
       {"R:a>b", "R:a>c", "R:b>d", "R:c>d", "R:b>e"},
       {"x:a>b", "x:a>c", "x:b>d", "x:c>d", "x:b>e", "x:a>e", "x:a>d"}},
      {"chain: pairs by path length",
       {"R:a>b", "R:b>c", "R:c>d", "R:d>e"},
       {"x:a>b", "x:b>c", "x:c>d", "x:d>e", "x:a>c", "x:b>d", "x:c>e", "x:a>d", "x:b>e", "x:a>e"}},
      {"a loop only", {"R:a>a"}, {"x:a>a"}},
  };
  for (const Case& c : cases) {
    Facts::clearDB();
    // A tuple of another relation sits first. The closure must leave it in place and must not
    // follow it.
    add("other", "e", "a");
    addRows(c.r);
    const int32_t before = Globals::DBSize();
    KalcModule::transitiveClosure2(num("x"), num("R"));
    EXPECT_EQ(rowsFrom(before + 1), c.want) << c.what;
    EXPECT_EQ(rowsFrom(1).front(), "other:e>a") << c.what;
    for (const char* w : {"S ", "U ", "P "}) {
      // The working relations "S ", "U " and "P " (each with a trailing blank) must end with no
      // tuples and not be registered.
      EXPECT_EQ(Globals::relCount()[num(w)], 0) << c.what << ": working tuples left";
      EXPECT_FALSE(registered(w));
    }
    EXPECT_TRUE(Globals::relCountsInStep()) << c.what;
  }
}

TEST_F(Relops, ClosureOfEmptyRelation) {
  add("other", "a", "b");
  const NameNum before = nameTab::nameCount();
  Globals::setVerbal(true);
  CoutCapture out;
  // With no R tuples nothing is appended, but the report line is still written.
  KalcModule::transitiveClosure2(num("x"), num("R"));
  EXPECT_EQ(out.text(), "   Added 0 tuples. DBSize is 1\n");
  EXPECT_EQ(nameTab::nameCount(), before + 5) << "x, R and the three working names";
  EXPECT_NE(nameTab::findName("S "), 0);
  EXPECT_NE(nameTab::findName("U "), 0);
  EXPECT_NE(nameTab::findName("P "), 0);
}

TEST_F(Relops, ClosureMatchesSlowVersionOnRandomGraphs) {
  std::mt19937 gen(3);
  for (int round = 0; round < 30; ++round) {
    KalcModule::resetAll();
    const int32_t nodes = 4 + round % 12;
    internShuffled(nodes, gen);
    addRandom("R", nodes + round % 7, nodes, gen);
    addRandom("other", 5, nodes, gen);
    addRandom("R", 3, nodes, gen);
    // The model is slowClosure on R's pairs. Duplicates of R are mixed in later in the table,
    // after tuples of "other".
    const std::vector<Pair> want = slowClosure(pairsOf(num("R")));
    KalcModule::transitiveClosure2(num("x"), num("R"));
    EXPECT_EQ(pairsOf(num("x")), want) << "round " << round;
  }
}

// The closure against the model computed round by round, on random graphs with cycles, loops
// and duplicate tuples, in both forms: the same tuples in the same order and the same report.
TEST_F(Relops, ClosureMatchesTheRoundsOnRandomGraphs) {
  struct Shape {
    int32_t nodes, tuples, loops, copies;
  };
  const Shape shapes[] = {
      {6, 8, 1, 2},       // small and dense: a few cycles
      {40, 30, 2, 3},     // sparse: chains and trees, few cycles
      {150, 260, 4, 10},  // one large component beside short paths, over three words a node
      {200, 600, 6, 20},  // dense: most pairs found
  };
  std::mt19937 gen(11);
  // The whole table after the closure (R* may remove the last tuple before it), and the report;
  // then the fact base is put back.
  const auto run = [&](bool rounds, bool reflexive, int32_t before) {
    std::vector<std::tuple<NameNum, NameNum, NameNum>> saved;
    for (int32_t i = 1; i <= before; ++i)
      saved.emplace_back(Globals::DBRel()[i], Globals::DBSrc()[i], Globals::DBTrg()[i]);
    CoutCapture out;
    if (reflexive)
      rounds ? KalcModule::reflexiveTransitiveClosureByRounds(num("x"), num("R"))
             : KalcModule::reflexiveTransitiveClosure(num("x"), num("R"));
    else
      rounds ? KalcModule::transitiveClosureByRounds(num("x"), num("R"))
             : KalcModule::transitiveClosure2(num("x"), num("R"));
    Rows rows = rowsFrom(1);
    // The captured report is compared with the tuples, so the verbal line must also be the same
    // for both forms.
    rows.push_back(out.text());
    Globals::truncateDB(0);
    for (const auto& [rel, src, trg] : saved) Globals::appendTuple(rel, src, trg);
    return rows;
  };
  // The verbal report is on, so every run writes a line that can be compared.
  Globals::setVerbal(true);
  for (int round = 0; round < 24; ++round) {
    const Shape& shape = shapes[round % 4];
    KalcModule::resetAll();
    internShuffled(shape.nodes, gen);
    addRandom("R", shape.tuples, shape.nodes, gen);
    addRandom("other", 5, shape.nodes, gen);
    for (int32_t k = 0; k < shape.loops; ++k) {
      const std::string v = "v" + std::to_string(gen() % shape.nodes);
      add("R", v, v);
    }
    const std::vector<Pair> r = pairsOf(num("R"));
    // Copies of existing R pairs are appended at the end, giving duplicates that come after the
    // originals.
    for (int32_t k = 0; k < shape.copies; ++k) {
      const Pair& p = r[gen() % r.size()];
      Facts::insertDB(p.first, num("R"), p.second);
    }
    if (round % 3 == 2) add("x", "v0", "v0");  // a result that holds a tuple already
    const int32_t before = Globals::DBSize();
    for (const bool reflexive : {false, true}) {
      // The round-by-round form is the model; transitiveClosure2 and reflexiveTransitiveClosure
      // must give the same table and the same report.
      const Rows want = run(true, reflexive, before), got = run(false, reflexive, before);
      EXPECT_EQ(got, want) << "round " << round << (reflexive ? " R*" : " R+");
    }
  }
}

// Ctrl-C during a closure, in either form, leaves the table as it was: the pairs written into
// the room past its end never count. (The rounds work inside the table; at the prompt the line's
// guard cuts it back.)
TEST_F(Relops, ClosureStoppedByCtrlCLeavesTheTable) {
  Rows rows = {"other:a>b"};
  for (int k = 0; k < 40; ++k)
    rows.push_back("R:v" + std::to_string(k) + ">v" + std::to_string((k + 1) % 40));
  using Closure = void (*)(NameNum, NameNum);
  const std::pair<const char*, Closure> closures[] = {
      {"R+", KalcModule::transitiveClosure2},
      {"R*", KalcModule::reflexiveTransitiveClosure},
  };
  for (const auto& [what, closure] : closures) {
    KalcModule::resetAll();
    addRows(rows);
    // The interrupt is requested before the call, so it is already pending when the closure first
    // checks.
    Interrupt::request();
    EXPECT_THROW(closure(num("x"), num("R")), Interrupt::Interrupted) << what;
    Interrupt::clear();
    // After the throw the table must be exactly the input, and x must have no tuples.
    EXPECT_EQ(rowsFrom(1), rows) << what;
    EXPECT_EQ(Globals::relCount()[num("x")], 0) << what;
    EXPECT_TRUE(Globals::relCountsInStep()) << what;
    // And it runs in full afterwards: the cycle's 40 * 40 pairs, for R* its loops as the
    // identity of the 42 names.
    closure(num("x"), num("R"));
    // In a 40-cycle every node reaches every node, itself included: 1,600 pairs. R* adds the
    // identity of all 42 names (v0 .. v39, a, b); the 40 loops are already among the 1,600, so
    // only a>a and b>b are new, giving 1,602.
    EXPECT_EQ(Globals::relCount()[num("x")], what[1] == '*' ? 1602 : 1600) << what;
  }
}

TEST_F(Relops, ReflexiveClosureCoversTheWholeFactBase) {
  intern({"a", "b", "x", "y"});
  addRows({"R:a>b", "other:x>y"});
  // The identity covers every name in any tuple, including x and y, which occur only in "other".
  // It follows R's pair, in name-number order.
  KalcModule::reflexiveTransitiveClosure(num("t"), num("R"));
  EXPECT_EQ(rowsFrom(3), (Rows{"t:a>b", "t:a>a", "t:b>b", "t:x>x", "t:y>y"}));

  Facts::clearDB();
  addRows({"R:a>a", "R:a>b"});
  KalcModule::reflexiveTransitiveClosure(num("t"), num("R"));
  EXPECT_EQ(rowsFrom(3), (Rows{"t:a>b", "t:a>a", "t:b>b"})) << "(a,a) once, as the identity";
}

// ---- Deletions.

TEST_F(Relops, DuplicateDeletionKeepsTheLastCopy) {
  addRows({"R:a>b", "S:a>b", "R:a>b"});
  // Tuples are equal only when relation, source and target all match. The first R:a>b goes, and
  // its later copy stays.
  KalcModule::deleteDuplicateTuples(1);
  EXPECT_EQ(rowsFrom(1), (Rows{"S:a>b", "R:a>b"})) << "equality includes the relation";

  Facts::clearDB();
  addRows({"R:a>b", "R:a>b", "R:b>a", "R:a>b"});
  // Starting at 0, at 5 or at 100 (past DBSize 4) removes nothing here.
  for (int32_t from : {0, 5, 100}) {
    KalcModule::deleteDuplicateTuples(from);
    EXPECT_EQ(Globals::DBSize(), 4) << "from " << from << " deletes nothing";
  }
  // From 3 only positions 3 and 4 are compared. They hold different pairs, so the copies of a>b at
  // 1 and 2 stay.
  KalcModule::deleteDuplicateTuples(3);
  EXPECT_EQ(rowsFrom(1), (Rows{"R:a>b", "R:a>b", "R:b>a", "R:a>b"}))
      << "only tuples of the range are compared";
  // From 2, positions 2 and 4 hold the same tuple, so position 2 is removed.
  KalcModule::deleteDuplicateTuples(2);
  EXPECT_EQ(rowsFrom(1), (Rows{"R:a>b", "R:b>a", "R:a>b"}));
}

TEST_F(Relops, DuplicateDeletionMatchesSlowVersion) {
  std::mt19937 gen(8);
  internShuffled(5, gen);
  for (int k = 0; k < 300; ++k)
    add(gen() % 2 ? "R" : "S", "v" + std::to_string(gen() % 5), "v" + std::to_string(gen() % 5));
  const Rows all = rowsFrom(1);
  const int32_t from = 40;
  // The model keeps positions 1 .. from - 1 untouched. From the tail it keeps only the last copy
  // of each row.
  Rows want(all.begin(), all.begin() + from - 1);
  std::set<std::string> seen;
  Rows tail;
  for (size_t k = all.size(); k-- > static_cast<size_t>(from - 1);)
    if (seen.insert(all[k]).second) tail.push_back(all[k]);
  want.insert(want.end(), tail.rbegin(), tail.rend());
  KalcModule::deleteDuplicateTuples(from);
  EXPECT_EQ(rowsFrom(1), want);
}

TEST_F(Relops, RelationTuplesGoFromAPosition) {
  addRows({"R:a>b", "S:a>b", "R:b>c", "S:b>c", "R:c>d"});
  // Only R tuples at position 2 or later go (R:b>c, R:c>d). The value returned equals DBSize
  // afterwards: 3, then still 3 for a relation with no tuples, then 1.
  EXPECT_EQ(KalcModule::deleteRelationTuples(num("R"), 2), 3);
  EXPECT_EQ(rowsFrom(1), (Rows{"R:a>b", "S:a>b", "S:b>c"}));
  EXPECT_EQ(KalcModule::deleteRelationTuples(num("none"), 1), 3);
  EXPECT_EQ(KalcModule::deleteRelationTuples(num("S"), 1), 1);
  EXPECT_EQ(rowsFrom(1), (Rows{"R:a>b"}));
}

// Relabelling a relation that ends the table must leave it as appending copies under the new
// name and then deleting the old tuples would; anywhere else it must change nothing.
TEST_F(Relops, TrailingTuplesTakeANewName) {
  struct Case {
    const char* what;
    Rows rows;
    const char* from;
    int32_t want;  // -1: refused
  };
  // relabelTail returns how many tuples it moved, or -1 when it refuses and leaves the table as it
  // was.
  const Case cases[] = {
      {"the last tuples move", {"R:a>b", "T:a>b", "T:b>c"}, "T", 2},
      {"the whole table moves", {"T:a>b", "T:a>b"}, "T", 2},
      {"a tuple before the others refuses", {"T:a>b", "R:a>b", "T:b>c"}, "T", -1},
      {"another relation last refuses", {"T:a>b", "R:a>b"}, "T", -1},
      {"a tuple amid the tail refuses, the ones before it put back",
       {"T:a>b", "T:b>c", "R:a>b", "T:c>d"},
       "T",
       -1},
      {"no tuples: nothing moves", {"R:a>b"}, "none", 0},
  };
  for (const Case& c : cases) {
    // A fresh fact base of the rows; interns the two names after them.
    const auto load = [&c] {
      KalcModule::resetAll();
      addRows(c.rows);
      return std::pair{num(c.from), num("X")};
    };
    // The slow way: copies appended, then the old tuples deleted.
    auto [from, to] = load();
    // n is fixed before the loop, so the copies appended here are not visited again.
    for (int32_t i = 1, n = Globals::DBSize(); i <= n; ++i)
      if (Globals::DBRel()[i] == from)
        Globals::appendTuple(to, Globals::DBSrc()[i], Globals::DBTrg()[i]);
    KalcModule::deleteRelationTuples(from, 1);
    const Rows copied = rowsFrom(1);
    std::tie(from, to) = load();
    // The same table is loaded again, so the fast relabel starts from the same name numbers as the
    // slow way.
    EXPECT_EQ(Globals::relabelTail(from, to), c.want) << c.what;
    EXPECT_EQ(rowsFrom(1), c.want < 0 ? c.rows : copied) << c.what;
    EXPECT_TRUE(Globals::relCountsInStep()) << c.what;
  }
}

TEST_F(Relops, SetDeletionsAndSlices) {
  const Rows table = {"R:a>b", "R:b>a", "K:a>b", "R:a>c", "R:c>c"};
  struct Case {
    const char* what;
    void (*run)();
    Rows want;
  };
  // delset a drops every tuple that has a at either end, and delsetset a b drops every a-to-b
  // tuple in any relation. slice {a, b} keeps tuples with both ends in the set, and wslice c keeps
  // R:a>c and R:c>c, the tuples touching c.
  const Case cases[] = {
      {"delset a", [] { KalcModule::removeSetFromDB(setOf({"a"})); }, {"R:c>c"}},
      {"delset of an empty set", [] { KalcModule::removeSetFromDB(setOf({})); }, table},
      {"delsetset a b: every relation, one direction",
       [] { KalcModule::removeSetsFromDB(setOf({"a"}), setOf({"b"}), ""); },
       {"R:b>a", "R:a>c", "R:c>c"}},
      {"delsetsetkeep K keeps K's tuple",
       [] { KalcModule::removeSetsFromDB(setOf({"a"}), setOf({"b"}), "K"); },
       {"R:b>a", "K:a>b", "R:a>c", "R:c>c"}},
      {"slice a b",
       [] {
         KalcModule::sliceSetFromDB(setOf({"b", "a"}));
       },
       {"R:a>b", "R:b>a", "K:a>b"}},
      {"wslice c", [] { KalcModule::wsliceSetFromDB(setOf({"c"})); }, {"R:a>c", "R:c>c"}},
      {"slice with an empty set", [] { KalcModule::sliceSetFromDB(setOf({})); }, {}},
      {"wslice with an empty set", [] { KalcModule::wsliceSetFromDB(setOf({})); }, {}},
  };
  for (const Case& c : cases) {
    Facts::clearDB();
    // R and K are registered first, so the checks below show that the deletions leave the names
    // registered even when a relation loses every tuple.
    for (const char* r : {"R", "K"}) sets::insertIntoSet(Facts::relNames(), num(r));
    addRows(table);
    c.run();
    EXPECT_EQ(rowsFrom(1), c.want) << c.what;
    EXPECT_TRUE(registered("R") && registered("K")) << c.what << ": relation names stay";
    EXPECT_TRUE(Globals::relCountsInStep()) << c.what;
  }
}

TEST_F(Relops, DeletionProgressAndVerbalLines) {
  // For odd k the tuple is R, for even k it is S, with target b(k % 3). The tuples from a to b1
  // are k = 1, 4, ..., 1999, which is 667 of them, so 2,001 - 667 = 1,334 remain.
  for (int k = 1; k <= 2001; ++k) add(k % 2 ? "R" : "S", "a", "b" + std::to_string(k % 3));
  const NameNum a = num("a"), s = num("S"), b1 = num("b1"), b2 = num("b2");
  Globals::setProgress(true);
  Globals::setVerbal(true);
  CoutCapture out;
  KalcModule::removeSetsFromDB(setOf({"a"}), setOf({"b1"}), "");
  // Position 1000 holds (S, a, b1), position 2000 (S, a, b2): numbers, not names.
  std::ostringstream want;
  // A progress line is written at every 1,000th position scanned: position 1000 holds (S, a, b1)
  // and position 2000 holds (S, a, b2).
  want << "    1000 " << a << " " << s << " " << b1 << "\n"
       << "    2000 " << a << " " << s << " " << b2 << "\n"
       << "Deleted 667 tuples. DBSize is 1334\n";
  EXPECT_EQ(out.text(), want.str());
}

// ---- Derived relations and sets.

TEST_F(Relops, RelationMinusIdentity) {
  addRows({"R:a>a", "R:a>b", "R:a>b", "Q:c>d"});
  Globals::setVerbal(true);
  CoutCapture out;
  KalcModule::assignRelSubtractID("s", "R");
  // Loops such as a>a are left out. The other tuples are copied with their duplicates, and the
  // report names the new relation.
  EXPECT_EQ(rowsFrom(5), (Rows{"s:a>b", "s:a>b"})) << "duplicates copied as they are";
  EXPECT_EQ(out.text(), "Added 2 tuples for s. DBSize is 6\n");
  EXPECT_TRUE(registered("s"));
}

TEST_F(Relops, RelationMinusIdentityProgressNamesTargetFirst) {
  for (int k = 1; k <= 1000; ++k) add("R", "a", "b" + std::to_string(k));
  Globals::setProgress(true);
  CoutCapture out;
  KalcModule::assignRelSubtractID("s", "R");
  // Of 1,000 tuples, the progress line at the 1,000th gives the target b1000 before the source a.
  EXPECT_EQ(out.text(), "    1000 b1000 a\n");
}

TEST_F(Relops, CrossProduct) {
  intern({"a", "b", "c", "d"});
  addRows({"R:a>b", "R:a>b"});  // a user's duplicates, not the product's
  // The product runs over sources in name-number order and, for each source, over targets in
  // name-number order. The user's duplicate R tuples are not touched.
  KalcModule::addCrossProduct(setOf({"b", "a"}), num("x"), setOf({"d", "c"}));
  EXPECT_EQ(rowsFrom(1), (Rows{"R:a>b", "R:a>b", "x:a>c", "x:a>d", "x:b>c", "x:b>d"}));
  EXPECT_TRUE(registered("x"));

  // An empty operand appends nothing, so DBSize stays at 6.
  KalcModule::addCrossProduct(setOf({}), num("y"), setOf({"c"}));
  EXPECT_EQ(Globals::DBSize(), 6);
  EXPECT_TRUE(registered("y")) << "an empty product is still a relation";
}

TEST_F(Relops, AllEntities) {
  intern({"c", "a", "b"});
  addRows({"R:a>b", "S:c>a"});
  // Every name that is a source or target of a tuple, in name-number order (c, a, b as interned);
  // relation names are not included.
  EXPECT_EQ(elements(KalcModule::newENTSet()), (Names{"c", "a", "b"}));
  Facts::clearDB();
  EXPECT_EQ(elements(KalcModule::newENTSet()), Names{});
}

TEST_F(Relops, GrepPatterns) {
  intern({"xab", "ab", "a*b", "ba", "abc", "[a]"});
  const SetHandle s = setOf({"xab", "ab", "a*b", "ba", "[a]"});  // list: [a] ba a*b ab xab
  struct Case {
    const char* pattern;
    Names want;
    const char* said;
  };
  // Per the table, "^" and "$" anchor the pattern and ".*" keeps every element, while "." matches
  // none of these names. '*', '[' and ']' are each reported once on standard output, and the
  // pattern then matches literally, so "a*b" finds only a*b.
  const Case cases[] = {
      {".*", {"xab", "ab", "a*b", "ba", "[a]"}, ""},
      {"^ab$", {"ab"}, ""},
      {"^abc$", {}, ""},
      {"^", {"xab", "ab", "a*b", "ba", "[a]"}, ""},
      {"$", {"xab", "ab", "a*b", "ba", "[a]"}, ""},
      {"^a", {"ab", "a*b"}, ""},
      {"b$", {"xab", "ab", "a*b"}, ""},
      {"a*b", {"a*b"}, "Sorry, 'grep' doesn't support '*'\n"},
      {"[a]", {"[a]"}, "Sorry, 'grep' doesn't support '['\nSorry, 'grep' doesn't support ']'\n"},
      {"b", {"xab", "ab", "a*b", "ba"}, ""},
      {".", {}, ""},
  };
  for (const Case& c : cases) {
    CoutCapture out;
    const SetHandle g = KalcModule::doGrep(s, c.pattern);
    EXPECT_EQ(elements(g), c.want) << c.pattern;
    EXPECT_EQ(out.text(), c.said) << c.pattern;
  }
  // doGrep leaves its operand as it was, in the order its cells were linked.
  EXPECT_EQ(elements(s), (Names{"[a]", "ba", "a*b", "ab", "xab"})) << "the operand stays";
  EXPECT_EQ(nameTab::findName("zzz"), 0);
  KalcModule::doGrep(s, "^zzz$");
  // A pattern that is exactly ^name$ interns that name, even when no element matches.
  EXPECT_NE(nameTab::findName("zzz"), 0) << "the exact name is interned";
}

TEST_F(Relops, NodesInSubtree) {
  intern({"top", "m1", "m2", "f1", "f2", "loop1", "loop2"});
  addRows({"contain:top>m1", "contain:m1>f1", "contain:top>m2", "contain:m2>f2", "calls:f1>f2",
           "contain:loop1>loop2", "contain:loop2>loop1", "$contain+:m1>stale"});
  const int32_t size = Globals::DBSize();
  // Nodes below top, without top itself, in name-number order; a leaf or an unknown name gives an
  // empty set.
  EXPECT_EQ(elements(KalcModule::findNodesInSubtree("top")), (Names{"m1", "m2", "f1", "f2"}));
  EXPECT_EQ(elements(KalcModule::findNodesInSubtree("f1")), Names{});
  // loop1 and loop2 contain each other, so the search from loop1 comes back to loop1 and includes
  // it.
  EXPECT_EQ(elements(KalcModule::findNodesInSubtree("loop1")), (Names{"loop1", "loop2"}))
      << "a node on a cycle is below itself";
  EXPECT_EQ(elements(KalcModule::findNodesInSubtree("nowhere")), Names{});
  EXPECT_EQ(Globals::DBSize(), size - 1) << "only the user's $contain+ tuple went";
  EXPECT_EQ(Globals::relCount()[num("$contain+")], 0);
  EXPECT_FALSE(registered("$contain+"));
}

TEST_F(Relops, NodesOfKind) {
  intern({"f", "g", "h", "Function", "File"});
  addRows({"$INSTANCE:g>Function", "$INSTANCE:f>Function", "$INSTANCE:h>File", "other:h>Function"});
  // Sources of $INSTANCE tuples whose target is the kind, in name-number order: f before g,
  // although g's tuple comes first. Tuples of other relations are ignored.
  EXPECT_EQ(elements(KalcModule::findNodesOfKind("Function")), (Names{"f", "g"}));
  EXPECT_EQ(elements(KalcModule::findNodesOfKind("Nothing")), Names{});
}
}  // namespace
