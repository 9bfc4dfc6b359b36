// relops/closur2.cpp: transitive closure (R+) and reflexive-transitive closure (R*), written
// straight into the tuple table in their final order.
//
// The order. R+ lists R's distinct pairs first, each where its last copy stands in the table;
// then the pairs of path length 2, 3, ... (a pair's length is that of its shortest path). Within
// one length d a pair (x, z) goes by its y, the greatest node that x reaches in d - 1 steps with
// the step y -> z in R (names compare by number); pairs of the same y go in the order of the
// pairs (x, y) in length d - 1, and those of the same x too in the order of the pairs (y, z) in
// length 1. That is the order of the iteration round by round (closround.cpp), where length d
// comes out of joining length d - 1, sorted stably by target, with R, sorted stably by source,
// and a pair found several times keeps the place of its last copy, the one of its greatest y.
//
// The algorithm. R's distinct pairs become a graph over node numbers given in name order, each
// node's out-edges in the order of R's pairs. A breadth-first search runs from every source at
// once (a source is a node with out-edges; its bit is its rank among them): each node holds bit
// sets over the sources, of those that reached it so far (seen), of those that reach it in
// exactly d - 1 steps (the frontier) and of those that reach it first in d steps (the next
// frontier). A step takes the frontier's nodes y in decreasing order and, along each edge
// y -> z, gives z the bits of y's frontier that z has not seen: so every new pair is claimed by
// its y. y's claims, counted by source, make y's group, written at once in its final order: a
// run for each of its sources in the order of the pairs (x, y) of the last length (read back
// from the table, grouped by y), each run holding its targets in the order of R's pairs. The
// groups of a step are placed from the end of the table's room down, the greatest y last, and
// the step's pairs then move down to where the last step ended. The number of pairs, which
// sizes the table once before the first pair, comes from the strongly connected components of
// the graph (an iterative Tarjan search, linear in the graph): each component's set of the
// sources that reach it is propagated along the condensed graph in topological order, and all
// its nodes are reached by those, and by its own sources when it holds a cycle.
//
// Cost, for n nodes, m edges, s sources, P pairs in the result and W = ceil(s / 64) words: the
// search costs, summed over its steps, W for each frontier node and its out-edges times the
// words of its frontier that hold bits, plus O(P) to claim, write, move and group the pairs;
// the count O(n + m) and at most m W words. A deep, narrow graph (a chain) has one word
// with bits a node. The words are read at random: a graph of many thousand sources runs at the
// speed of its cache misses.
// Memory: the result's 12 bytes a pair in the table, whose room is reserved once (it never
// moves; for R* it holds R+'s loops too, taken out at the end); bit sets of 24 n W bytes; 4
// bytes for each pair of the longest length (its sources grouped by target); 16 bytes for each
// frontier word that claims along one edge of one node; O(n + m + s) for the graph. Nothing
// counts as written before the end: Ctrl-C, or memory running out, leaves the table as it was.
// When the bit sets would take more than 256 MB (many sources and many nodes: a large sparse
// graph), the closure is computed round by round instead (closround.cpp): each round produces
// its candidates in the table and drops those found before, about 65 bytes a pair at the peak,
// which on a sparse graph is little more work than its result.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

#include "factbase/busy.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "relops/relops.h"

namespace {
const char* const memoryMessage = "***Error: Kalc can't allocate memory for the transitive closure";
// The most the bit sets of a search may take.
constexpr size_t wholeBudget = size_t{256} << 20;

template <class T>
void sized(std::vector<T>& v, size_t n, const T& fill = T()) {
  try {
    v.assign(n, fill);
  } catch (const std::bad_alloc&) {
    Globals::outOfMemory(memoryMessage);
  }
}

inline uint64_t pairKey(NameNum source, NameNum target) {
  return static_cast<uint64_t>(source) << 32 | static_cast<uint32_t>(target);
}

// Rows of bit sets, zero at first: fresh pages cost nothing until written.
class BitRows {
 public:
  BitRows() = default;
  BitRows(const BitRows&) = delete;
  BitRows& operator=(const BitRows&) = delete;
  ~BitRows() { std::free(bits_); }
  void make(size_t rows, size_t words) {
    std::free(bits_);
    words_ = words;
    bits_ = static_cast<uint64_t*>(std::calloc(std::max<size_t>(rows * words, 1), 8));
    if (bits_ == nullptr) Globals::outOfMemory(memoryMessage);
  }
  uint64_t* row(int32_t r) { return bits_ + static_cast<size_t>(r) * words_; }
  void swap(BitRows& other) {
    std::swap(bits_, other.bits_);
    std::swap(words_, other.words_);
  }

 private:
  uint64_t* bits_ = nullptr;
  size_t words_ = 0;
};

// R's distinct pairs, each at its last copy in the table, in table order.
std::vector<uint64_t> distinctPairs(NameNum relation) {
  const int32_t m = Globals::relCount()[relation];
  std::vector<uint64_t> all;
  try {
    all.reserve(static_cast<size_t>(m));
  } catch (const std::bad_alloc&) {
    Globals::outOfMemory(memoryMessage);
  }
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t i = 1, size = Globals::DBSize(); i <= size && static_cast<int32_t>(all.size()) < m;
       ++i)
    if (rel[i] == relation) all.push_back(pairKey(src[i], trg[i]));
  // Walking from the end, the first copy met of each pair is its last; no key is 0.
  int log = 4;
  while ((size_t{1} << log) < 2 * all.size()) ++log;
  std::vector<uint64_t> slots;
  std::vector<char> keep;
  sized(slots, size_t{1} << log, uint64_t{0});
  sized(keep, all.size(), char{0});
  const uint64_t mask = (uint64_t{1} << log) - 1;
  size_t kept = 0;
  for (size_t k = all.size(); k-- > 0;) {
    uint64_t i = (all[k] * 0x9E37'79B9'7F4A'7C15ull) >> (64 - log);
    while (slots[i] != 0 && slots[i] != all[k]) i = (i + 1) & mask;
    if (slots[i] != 0) continue;
    slots[i] = all[k];
    keep[k] = 1;
    ++kept;
  }
  size_t d = 0;
  for (size_t k = 0; k < all.size(); ++k)
    if (keep[k]) all[d++] = all[k];
  all.resize(kept);
  return all;
}

// Whether the search's bit sets for R, three of a word for every 64 sources on every node, fit
// into the memory allowed; found before any other work, as the rounds take over otherwise.
bool fitsBitSets(NameNum relation) {
  auto& marks = Globals::nameTemp1();
  const int32_t names = nameTab::nameCount();
  std::fill(marks.begin(), marks.begin() + names + 1, 0);
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t i = 1, size = Globals::DBSize(); i <= size; ++i)
    if (rel[i] == relation) {
      marks[src[i]] |= 2;
      marks[trg[i]] |= 1;
    }
  size_t nodes = 0, sources = 0;
  for (NameNum a = 1; a <= names; ++a) {
    nodes += marks[a] != 0;
    sources += marks[a] >> 1;
  }
  return 3 * 8 * nodes * ((sources + 63) / 64) <= wholeBudget;
}

// R over node numbers 0 .. n - 1 given in increasing name order.
struct Graph {
  std::vector<NameNum> name;        // node -> name number
  std::vector<int32_t> first;       // node v's out-edges: to[first[v] .. first[v + 1] - 1]
  std::vector<int32_t> to;          // increasing for each node
  std::vector<int32_t> sourceNode;  // source (rank among the nodes with out-edges) -> node
  std::vector<int32_t> sourceOf;    // node -> source, -1 for none
  int32_t nodes() const { return static_cast<int32_t>(name.size()); }
  int32_t sources() const { return static_cast<int32_t>(sourceNode.size()); }
};

Graph buildGraph(const std::vector<uint64_t>& pairs) {
  Graph g;
  auto& nodeOf = Globals::nameTemp1();  // name -> node + 1, 0 for none
  const int32_t names = nameTab::nameCount();
  std::fill(nodeOf.begin(), nodeOf.begin() + names + 1, 0);
  for (const uint64_t p : pairs) nodeOf[p >> 32] = nodeOf[p & 0xffff'ffffu] = 1;
  int32_t n = 0;
  for (NameNum a = 1; a <= names; ++a)
    if (nodeOf[a]) nodeOf[a] = ++n;
  sized(g.name, static_cast<size_t>(n));
  for (NameNum a = 1; a <= names; ++a)
    if (nodeOf[a]) g.name[nodeOf[a] - 1] = a;
  // A stable counting pass by source: each node's out-edges keep the order of R's pairs.
  const size_t m = pairs.size();
  sized(g.first, static_cast<size_t>(n) + 1, 0);
  sized(g.to, m);
  for (const uint64_t p : pairs) ++g.first[nodeOf[p >> 32]];
  for (int32_t v = 1; v <= n; ++v) g.first[v] += g.first[v - 1];
  std::vector<int32_t> next(g.first.begin(), g.first.end() - 1);
  for (const uint64_t p : pairs) g.to[next[nodeOf[p >> 32] - 1]++] = nodeOf[p & 0xffff'ffffu] - 1;
  sized(g.sourceOf, static_cast<size_t>(n), -1);
  for (int32_t v = 0; v < n; ++v)
    if (g.first[v + 1] > g.first[v]) {
      g.sourceOf[v] = static_cast<int32_t>(g.sourceNode.size());
      g.sourceNode.push_back(v);
    }
  return g;
}

// The number of pairs of R+ (and how many of them are loops (x, x)), from the strongly
// connected components: a component's nodes are reached by the sources that reach the
// component through an edge into it, and, when it holds a cycle, by its own sources.
struct PairCount {
  int64_t pairs = 0, loops = 0;
};
PairCount countPairs(const Graph& g, size_t words) {
  const int32_t n = g.nodes();
  // Tarjan's search without recursion. Components are numbered as they complete, so an edge
  // between two components goes from a higher number to a lower one.
  std::vector<int32_t> index, low, comp, edge, stack, path;
  sized(index, static_cast<size_t>(n), -1);
  sized(low, static_cast<size_t>(n), 0);
  sized(comp, static_cast<size_t>(n), -1);
  sized(edge, static_cast<size_t>(n), 0);
  int32_t counter = 0, comps = 0;
  uint32_t steps = 0;
  for (int32_t root = 0; root < n; ++root) {
    if (index[root] >= 0) continue;
    index[root] = low[root] = counter++;
    edge[root] = g.first[root];
    stack.push_back(root);
    path.push_back(root);
    while (!path.empty()) {
      Interrupt::step(steps);
      const int32_t v = path.back();
      if (edge[v] < g.first[v + 1]) {
        const int32_t w = g.to[edge[v]++];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          edge[w] = g.first[w];
          stack.push_back(w);
          path.push_back(w);
        } else if (comp[w] < 0) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      path.pop_back();
      if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[v]);
      if (low[v] == index[v]) {
        int32_t w;
        do {
          w = stack.back();
          stack.pop_back();
          comp[w] = comps;
        } while (w != v);
        ++comps;
      }
    }
  }
  std::vector<int32_t>().swap(index);
  std::vector<int32_t>().swap(edge);
  // The members of each component, and whether it holds a cycle.
  std::vector<int32_t>& start = low;  // component c's members: member[start[c] .. start[c + 1] - 1]
  start.assign(static_cast<size_t>(comps) + 1, 0);
  for (int32_t v = 0; v < n; ++v) ++start[comp[v] + 1];
  for (int32_t c = 0; c < comps; ++c) start[c + 1] += start[c];
  std::vector<int32_t> member, place(start.begin(), start.end() - 1);
  sized(member, static_cast<size_t>(n));
  for (int32_t v = 0; v < n; ++v) member[place[comp[v]]++] = v;
  // Sources reaching each component, pushed along its out-edges in topological order (from
  // the highest number down). lo/hi bound the words in use.
  BitRows reach;
  reach.make(static_cast<size_t>(comps), words);
  std::vector<int32_t> lo, hi, lastFrom;
  sized(lo, static_cast<size_t>(comps), INT32_MAX);
  sized(hi, static_cast<size_t>(comps), -1);
  sized(lastFrom, static_cast<size_t>(comps), -1);
  PairCount result;
  for (int32_t c = comps - 1; c >= 0; --c) {
    Interrupt::step(steps);
    uint64_t* row = reach.row(c);
    const int32_t size = start[c + 1] - start[c];
    const int32_t v0 = member[start[c]];
    bool cyclic = size > 1;
    if (!cyclic)
      for (int32_t e = g.first[v0]; e < g.first[v0 + 1]; ++e) cyclic = cyclic || g.to[e] == v0;
    auto popcount = [&] {
      int64_t bits = 0;
      for (int32_t w = lo[c]; w <= hi[c]; ++w) bits += std::popcount(row[w]);
      return bits;
    };
    if (!cyclic) result.pairs += popcount();
    for (int32_t k = start[c]; k < start[c + 1]; ++k) {
      const int32_t s = g.sourceOf[member[k]];
      if (s < 0) continue;
      row[s >> 6] |= uint64_t{1} << (s & 63);
      lo[c] = std::min(lo[c], s >> 6);
      hi[c] = std::max(hi[c], s >> 6);
      if (cyclic) ++result.loops;
    }
    if (cyclic) result.pairs += popcount() * size;
    for (int32_t k = start[c]; k < start[c + 1]; ++k) {
      const int32_t u = member[k];
      for (int32_t e = g.first[u]; e < g.first[u + 1]; ++e) {
        const int32_t d = comp[g.to[e]];
        if (d == c || lastFrom[d] == c) continue;
        lastFrom[d] = c;
        uint64_t* target = reach.row(d);
        for (int32_t w = lo[c]; w <= hi[c]; ++w) target[w] |= row[w];
        lo[d] = std::min(lo[d], lo[c]);
        hi[d] = std::max(hi[d], hi[c]);
      }
    }
  }
  return result;
}

// Where the pairs go: positions of the table's tail, reserved up to end (exclusive).
struct Writer {
  Globals::Tail tail;
  int64_t at;   // the next position
  int64_t end;  // the end of the room
  NameNum result;
  void put(NameNum x, NameNum z) {
    tail.rel[at] = result;
    tail.src[at] = x;
    tail.trg[at] = z;
    ++at;
  }
};

[[noreturn]] void inconsistent() {
  std::cout << "###ERROR: Bug in Transitive Closure (1)\n";
  Globals::stopNow(255);
}

// The breadth-first search from every source at once.
class Search {
 public:
  Search(const Graph& g, const std::vector<int32_t>& nodeOf) : g_(g), nodeOf_(nodeOf) {
    const size_t n = static_cast<size_t>(g.nodes()), s = static_cast<size_t>(g.sources());
    const size_t words = (s + 63) / 64;
    seen_.make(n, words);
    front_.make(n, words);
    next_.make(n, words);
    for (auto* v : {&frontLo_, &nextLo_}) sized(*v, n, INT32_MAX);
    for (auto* v : {&frontHi_, &nextHi_}) sized(*v, n, -1);
    sized(count_, n, 0);
    sized(nextCount_, n, 0);
    sized(start_, n, 0);
    sized(claimed_, s, 0);
    sized(place_, s, int64_t{0});
    sized(sourceName_, s);
    for (size_t b = 0; b < s; ++b) sourceName_[b] = g.name[g.sourceNode[b]];
  }

  // Writes the pairs of lengths 2 onward, one length after the other from out.at on; the first
  // length, R's distinct pairs in their order, stands at first .. out.at - 1, loops included.
  void writeAll(int64_t first, Writer& out) {
    const Globals::Tail& t = out.tail;
    for (int64_t i = first; i < out.at; ++i) {
      const int32_t z = nodeOf_[t.trg[i]] - 1;
      const int32_t b = g_.sourceOf[nodeOf_[t.src[i]] - 1], w = b >> 6;
      const uint64_t bit = uint64_t{1} << (b & 63);
      seen_.row(z)[w] |= bit;
      nextRow(z, w)[w] |= bit;
      ++nextCount_[z];
    }
    endStep();
    uint32_t steps = 0;
    for (int32_t d = 2; !frontList_.empty(); ++d) {
      Interrupt::poll();
      Busy::round(d, out.at - first);
      groupByTarget(t, first, out.at);
      // The groups of this length go from the end of the room down, the greatest y last, and
      // the length then moves down to out.at.
      int64_t top = out.end;
      std::sort(frontList_.begin(), frontList_.end(), std::greater<>());
      for (const int32_t y : frontList_) {
        Interrupt::step(steps);
        top = writeGroup(y, out, top);
      }
      const int64_t size = out.end - top;
      std::copy(t.src + top, t.src + out.end, t.src + out.at);
      std::copy(t.trg + top, t.trg + out.end, t.trg + out.at);
      std::fill(t.rel + out.at, t.rel + out.at + size, out.result);
      first = out.at;
      out.at += size;
      endStep();
    }
  }

 private:
  uint64_t* nextRow(int32_t v, int32_t w) {
    if (nextHi_[v] < 0) nextList_.push_back(v);
    nextLo_[v] = std::min(nextLo_[v], w);
    nextHi_[v] = std::max(nextHi_[v], w);
    return next_.row(v);
  }

  // The frontier becomes empty and the next frontier takes its place.
  void endStep() {
    for (const int32_t y : frontList_) {
      uint64_t* row = front_.row(y);
      for (int32_t w = frontLo_[y]; w <= frontHi_[y]; ++w) row[w] = 0;
      frontLo_[y] = INT32_MAX;
      frontHi_[y] = -1;
    }
    front_.swap(next_);
    frontLo_.swap(nextLo_);
    frontHi_.swap(nextHi_);
    frontList_.swap(nextList_);
    nextList_.clear();
    count_.swap(nextCount_);
  }

  // The last length's pairs, at from .. to - 1 of the table, grouped by their target (the
  // frontier's nodes), each group in the length's order: the sources of y's group are
  // bySource_[start_[y] .. count_[y] - 1].
  void groupByTarget(const Globals::Tail& t, int64_t from, int64_t to) {
    int64_t at = 0;
    for (const int32_t y : frontList_) {
      const int32_t n = count_[y];
      start_[y] = count_[y] = static_cast<int32_t>(at);  // count_[y]: the next place of y's group
      at += n;
    }
    if (at > INT32_MAX) Globals::outOfMemory(memoryMessage);
    bySource_.resize(static_cast<size_t>(at));
    for (int64_t i = from; i < to; ++i)
      bySource_[count_[nodeOf_[t.trg[i]] - 1]++] = g_.sourceOf[nodeOf_[t.src[i]] - 1];
  }

  // The step along y's out-edges: claims for z the bits of y's frontier that z has not seen,
  // and writes them as y's group, which ends at top: y's sources in the order of the last
  // length, each with its targets in the order of R's pairs. Returns where the group starts.
  int64_t writeGroup(int32_t y, Writer& out, int64_t top) {
    const uint64_t* front = front_.row(y);
    words_.clear();
    for (int32_t w = frontLo_[y]; w <= frontHi_[y]; ++w)
      if (front[w] != 0) words_.push_back(w);
    claims_.clear();
    int64_t size = 0;
    const int32_t e1 = g_.first[y + 1];
    for (int32_t e = g_.first[y]; e < e1; ++e) {
      const int32_t z = g_.to[e];
      uint64_t* seen = seen_.row(z);
      if (e + 1 < e1) __builtin_prefetch(seen_.row(g_.to[e + 1]) + words_.front());
      for (const int32_t w : words_) {
        uint64_t c = front[w] & ~seen[w];
        if (c == 0) continue;
        seen[w] |= c;
        nextRow(z, w)[w] |= c;
        claims_.push_back({c, e, w});
        const int64_t before = size;
        for (; c != 0; c &= c - 1, ++size) ++claimed_[(w << 6) + std::countr_zero(c)];
        nextCount_[z] += static_cast<int32_t>(size - before);
      }
    }
    const int64_t begin = top - size;
    if (begin < out.at) inconsistent();
    // Each source's run of the group, its source written at once.
    const Globals::Tail& t = out.tail;
    int64_t at = begin;
    for (int32_t k = start_[y], end = count_[y]; k < end; ++k) {
      const int32_t b = bySource_[k];
      const int32_t n = claimed_[b];
      if (n == 0) continue;
      place_[b] = at;
      std::fill(t.src + at, t.src + at + n, sourceName_[b]);
      at += n;
      claimed_[b] = 0;
    }
    if (at != top) inconsistent();
    for (const Claim& claim : claims_) {
      const NameNum z = g_.name[g_.to[claim.edge]];
      const int32_t base = claim.word << 6;
      for (uint64_t c = claim.bits; c != 0; c &= c - 1)
        t.trg[place_[base + std::countr_zero(c)]++] = z;
    }
    count_[y] = 0;
    return begin;
  }

  struct Claim {
    uint64_t bits;
    int32_t edge, word;
  };
  const Graph& g_;
  const std::vector<int32_t>& nodeOf_;  // name -> node + 1
  BitRows seen_, front_, next_;
  std::vector<int32_t> frontLo_, frontHi_, nextLo_, nextHi_;
  std::vector<int32_t> frontList_, nextList_;
  std::vector<int32_t> count_;      // per node: its pairs in the last length, then its place
  std::vector<int32_t> nextCount_;  // per node: its pairs in this length
  std::vector<int32_t> start_;      // per node: where its group starts
  std::vector<int32_t> bySource_;   // the last length's sources, grouped by node
  std::vector<int32_t> claimed_;    // per source: its claims of the node at hand
  std::vector<int64_t> place_;      // per source: the next position of its run
  std::vector<NameNum> sourceName_;
  std::vector<Claim> claims_;
  std::vector<int32_t> words_;  // the words of y's frontier that hold bits
};

// Appends R+ under result, without its loops (x, x) when noLoops; returns the number of pairs
// of R+, loops included.
int64_t closure(NameNum result, NameNum relation, bool noLoops) {
  for (const char* working : {"S ", "U ", "P "}) nameTab::nameNum(working);
  Busy::Scope busy("closure");
  if (!fitsBitSets(relation)) return -1;
  const std::vector<uint64_t> level1 = distinctPairs(relation);
  if (level1.empty()) return 0;
  const Graph g = buildGraph(level1);
  const size_t words = (static_cast<size_t>(g.sources()) + 63) / 64;
  const PairCount count = countPairs(g, words);
  const int64_t total = count.pairs - (noLoops ? count.loops : 0);
  const int64_t base = Globals::DBSize();
  // Loops are written with the rest, as the search reads each length back from the table, and
  // taken out at the end when not wanted.
  if (count.pairs > static_cast<int64_t>(Globals::DBMax()) - base) Globals::releaseScratch();
  Writer out{Globals::openTail(count.pairs), base + 1, base + 1 + count.pairs, result};
  for (const uint64_t p : level1)
    out.put(static_cast<NameNum>(p >> 32), static_cast<NameNum>(p & 0xffff'ffffu));
  {
    Search search(g, Globals::nameTemp1());
    search.writeAll(base + 1, out);
  }
  if (out.at != out.end) inconsistent();
  if (noLoops && count.loops > 0) {
    const Globals::Tail& t = out.tail;
    int64_t kept = base + 1;
    for (int64_t i = base + 1; i < out.end; ++i)
      if (t.src[i] != t.trg[i]) {
        t.src[kept] = t.src[i];
        t.trg[kept] = t.trg[i];
        ++kept;
      }
    if (kept != base + 1 + total) inconsistent();
  }
  Globals::commitTail(result, static_cast<int32_t>(total));
  return count.pairs;
}
}  // namespace

namespace KalcModule {
void transitiveClosure2(NameNum result, NameNum relation) {
  const int64_t pairs = closure(result, relation, false);
  if (pairs < 0) return transitiveClosureByRounds(result, relation);
  if (Globals::verbal())
    std::cout << "   Added " << pairs << " tuples. DBSize is " << Globals::DBSize() << "\n";
}

// R* = R+ and (e, e) for every name e of the fact base before the call. A loop of R+ would give
// way to its identity pair, so R+ is written without its loops; the report still counts them,
// with the size the table had while they were there. A result relation that holds tuples
// already takes the way that removes the duplicates among the tuples from the old end of the
// table on, as that may take one of them too.
void reflexiveTransitiveClosure(NameNum result, NameNum relation) {
  const int32_t oldSize = Globals::DBSize();
  const bool fresh = Globals::relCount()[result] == 0;
  const int64_t pairs = closure(result, relation, fresh);
  if (pairs < 0) return reflexiveTransitiveClosureByRounds(result, relation);
  if (Globals::verbal())
    std::cout << "   Added " << pairs << " tuples. DBSize is " << oldSize + pairs << "\n";
  appendIdentity(result, oldSize);
  if (!fresh) deleteDuplicateTuples(oldSize);
}
}  // namespace KalcModule
