// factfiles/view.cpp: the HTML page of the contain tree and the dependency structure matrix.
// kalc settles the tree (which parent an entity is shown under, where a cycle is cut, what is
// left outside) and numbers its nodes in pre-order, so a node's subtree is the run of numbers
// from the node on; the page lifts the tuples to the open nodes itself, which it does for a few
// hundred thousand tuples faster than it could load counts made here for every level.
#include "factfiles/view.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <memory>
#include <new>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factbase/sets.h"
#include "factfiles/taoutput.h"
#include "factfiles/viewpage.h"

namespace {
std::string_view fullText(NameNum n) { return RopePool::fullText(nameTab::numName(n)); }

// The name of the group that holds every entity no contain tuple reaches. It is no entity: the
// page marks it as made up.
constexpr std::string_view outsideName = "(outside the tree)";

// How many cut cycles are named in the page's notes; the count says how many there were.
constexpr size_t namedCycles = 5;

bool isShownByDefault(NameNum r) {
  if (r == Predef::taContain || r == Predef::taINSTANCE) return false;
  const std::string_view name = nameTab::numName(r);
  return !name.starts_with("@_") && !name.starts_with("$");
}

// The tree as linked lists over name numbers: children in the order they were met.
struct Tree {
  std::vector<NameNum> parent, firstKid, lastKid, nextSib;
  std::vector<char> inTree, onPath;
  std::vector<NameNum> roots;
  explicit Tree(size_t names)
      : parent(names, 0),
        firstKid(names, 0),
        lastKid(names, 0),
        nextSib(names, 0),
        inTree(names, 0),
        onPath(names, 0) {}
  void attach(NameNum p, NameNum c) {
    parent[c] = p;
    inTree[c] = 1;
    if (lastKid[p] == 0)
      firstKid[p] = c;
    else
      nextSib[lastKid[p]] = c;
    lastKid[p] = c;
  }
};

// Pairs by their first element: the tuples of one relation grouped by source, each group in
// table order.
struct Adjacency {
  std::vector<int32_t> start;  // by name number, names + 1 entries
  std::vector<NameNum> to;
  Adjacency(size_t names, const std::vector<std::pair<NameNum, NameNum>>& pairs)
      : start(names + 1, 0), to(pairs.size()) {
    for (const auto& [p, c] : pairs) ++start[p + 1];
    for (size_t i = 1; i <= names; ++i) start[i] += start[i - 1];
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (const auto& [p, c] : pairs) to[fill[p]++] = c;
  }
};

struct Builder {
  const View::Options& opts;
  View::Report& report;
  size_t names;
  Tree tree;
  std::vector<std::pair<NameNum, NameNum>> contain, placing;
  std::vector<NameNum> shownRels;                 // sorted by name
  std::vector<std::vector<uint64_t>> shownPairs;  // by position in shownRels
  std::vector<NameNum> labelOf, typeOf;
  std::vector<std::vector<NameNum>> alsoUnder;         // by name number, when any
  std::vector<std::pair<NameNum, NameNum>> cutTuples;  // the first cut contain tuples
  std::vector<NameNum> outside;

  Builder(const View::Options& o, View::Report& r)
      : opts(o),
        report(r),
        names(static_cast<size_t>(nameTab::nameCount()) + 1),
        tree(names),
        labelOf(names, 0),
        typeOf(names, 0) {}

  void collect() {
    std::vector<int32_t> shownAt(names, -1);
    if (opts.allShown) {
      const SetHandle rels = Facts::relNames();
      for (int32_t c = sets::firstLoc(rels); c != 0; c = sets::nextLoc(c))
        if (isShownByDefault(sets::element(c))) shownRels.push_back(sets::element(c));
    } else {
      for (const NameNum r : opts.shown)
        if (std::find(shownRels.begin(), shownRels.end(), r) == shownRels.end())
          shownRels.push_back(r);
    }
    std::sort(shownRels.begin(), shownRels.end(),
              [](NameNum a, NameNum b) { return fullText(a) < fullText(b); });
    for (size_t i = 0; i < shownRels.size(); ++i) shownAt[shownRels[i]] = static_cast<int32_t>(i);
    shownPairs.resize(shownRels.size());
    std::vector<char> places(names, 0);
    for (const NameNum r : opts.placing) places[r] = 1;

    const auto& rel = Globals::DBRel();
    const auto& src = Globals::DBSrc();
    const auto& trg = Globals::DBTrg();
    const int32_t size = Globals::DBSize();
    for (int32_t i = 1; i <= size; ++i) {
      const NameNum r = rel[i];
      if (r == Predef::taContain) contain.emplace_back(src[i], trg[i]);
      if (places[r]) placing.emplace_back(src[i], trg[i]);
      if (r == Predef::taAtLabel) labelOf[src[i]] = trg[i];  // the latest wins, as on a reload
      if (r == Predef::taINSTANCE) typeOf[src[i]] = trg[i];
      if (shownAt[r] >= 0)
        shownPairs[shownAt[r]].push_back(static_cast<uint64_t>(src[i]) << 32 |
                                         static_cast<uint32_t>(trg[i]));
    }
    for (auto& pairs : shownPairs) {
      std::sort(pairs.begin(), pairs.end());
      pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
      report.tuples += static_cast<int32_t>(pairs.size());
    }
    report.relations = static_cast<int32_t>(shownRels.size());
  }

  void addSecondParent(NameNum c, NameNum p) {
    if (alsoUnder.empty()) alsoUnder.resize(names);
    auto& list = alsoUnder[c];
    if (tree.parent[c] == p || std::find(list.begin(), list.end(), p) != list.end()) return;
    if (list.empty()) ++report.secondParents;
    list.push_back(p);
  }

  // Depth first from top along contain: an entity met again on its own path closes a cycle, and
  // the tuple that leads to it is left out; one met again elsewhere has a second parent.
  void walkContain(const Adjacency& kids, NameNum top) {
    struct Frame {
      NameNum node;
      int32_t next;
    };
    std::vector<Frame> stack{{top, kids.start[top]}};
    tree.inTree[top] = 1;
    tree.onPath[top] = 1;
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next == kids.start[f.node + 1]) {
        tree.onPath[f.node] = 0;
        stack.pop_back();
        continue;
      }
      const NameNum p = f.node, c = kids.to[f.next++];
      if (tree.onPath[c]) {
        ++report.cycles;
        if (cutTuples.size() < namedCycles) cutTuples.emplace_back(p, c);
      } else if (tree.inTree[c]) {
        addSecondParent(c, p);
      } else {
        tree.attach(p, c);
        tree.onPath[c] = 1;
        stack.push_back({c, kids.start[c]});
      }
    }
  }

  void buildTree() {
    const Adjacency kids(names, contain);
    if (opts.root != 0) {
      tree.roots.push_back(opts.root);
      walkContain(kids, opts.root);
    } else {
      std::vector<char> isChild(names, 0);
      for (const auto& [p, c] : contain) isChild[c] = 1;
      for (const auto& [p, c] : contain)
        if (!isChild[p] && !tree.inTree[p]) {
          tree.roots.push_back(p);
          walkContain(kids, p);
        }
      // What is left lies on cycles that no root reaches: each such cycle starts from the
      // entity of the first of its tuples in the table.
      for (const auto& [p, c] : contain)
        if (!tree.inTree[p]) {
          tree.roots.push_back(p);
          walkContain(kids, p);
        }
    }
    report.noContain = tree.roots.empty() || (opts.root != 0 && tree.firstKid[opts.root] == 0);
    // The placing relations hang entities that contain leaves out under an entity of the tree,
    // their tuples in table order; a tuple whose parent is not in the tree yet waits until it
    // is, so a chain of them (a file defines a function that defines another) is followed to
    // its end.
    const auto placings = static_cast<int32_t>(placing.size());
    std::vector<int32_t> waitHead(names, -1), waitTail(names, -1), waitNext(placing.size(), -1);
    std::vector<int32_t> work;
    for (int32_t first = 0; first < placings; ++first) {
      work.push_back(first);
      while (!work.empty()) {
        const int32_t k = work.back();
        work.pop_back();
        const auto [p, c] = placing[k];
        if (!tree.inTree[p]) {
          (waitTail[p] < 0 ? waitHead[p] : waitNext[waitTail[p]]) = k;
          waitTail[p] = k;
        } else if (!tree.inTree[c]) {
          tree.attach(p, c);
          // The tuples waiting for c, first in table order on top.
          const size_t at = work.size();
          for (int32_t w = waitHead[c]; w >= 0; w = waitNext[w]) work.push_back(w);
          std::reverse(work.begin() + static_cast<std::ptrdiff_t>(at), work.end());
        } else if (std::find(tree.roots.begin(), tree.roots.end(), c) == tree.roots.end()) {
          addSecondParent(c, p);
        }
      }
    }
    // Every end of a shown tuple outside the tree goes under the outside group.
    std::vector<char> seen(names, 0);
    for (const auto& pairs : shownPairs)
      for (const uint64_t key : pairs)
        for (const NameNum e : {static_cast<NameNum>(key >> 32), static_cast<NameNum>(key)})
          if (!tree.inTree[e] && !seen[e]) {
            seen[e] = 1;
            outside.push_back(e);
          }
    std::sort(outside.begin(), outside.end(),
              [](NameNum a, NameNum b) { return fullText(a) < fullText(b); });
    report.outside = static_cast<int32_t>(outside.size());
  }

  // Pre-order numbers: ids[n] for name n, order[id] the name (0 for the outside group).
  std::vector<int32_t> ids;
  std::vector<NameNum> order;
  std::vector<int32_t> parentId;
  void number() {
    ids.assign(names, -1);
    std::vector<NameNum> stack;
    for (const NameNum r : tree.roots) {
      stack.push_back(r);
      while (!stack.empty()) {
        const NameNum n = stack.back();
        stack.pop_back();
        ids[n] = static_cast<int32_t>(order.size());
        order.push_back(n);
        parentId.push_back(n == r ? -1 : ids[tree.parent[n]]);
        std::vector<NameNum> kids;
        for (NameNum k = tree.firstKid[n]; k != 0; k = tree.nextSib[k]) kids.push_back(k);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
      }
    }
    report.entities = static_cast<int32_t>(order.size());
    if (outside.empty()) return;
    const auto group = static_cast<int32_t>(order.size());
    order.push_back(0);
    parentId.push_back(-1);
    for (const NameNum e : outside) {
      ids[e] = static_cast<int32_t>(order.size());
      order.push_back(e);
      parentId.push_back(group);
    }
  }
};

// ---- writing
void put(std::string_view s) { TAOutput::outputString(s); }
void putNumber(int64_t v) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  put(std::string_view(digits, static_cast<size_t>(end - digits)));
}
void putJSON(std::string_view text) { put(View::jsonString(text)); }

// "1 entity", "2 entities".
std::string count(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::vector<std::string> notesOf(const Builder& b) {
  std::vector<std::string> notes;
  const View::Report& r = b.report;
  if (b.order.empty()) notes.push_back("The fact base has nothing to show: no entity, no tuple.");
  if (r.noContain && !b.order.empty())
    notes.push_back(b.opts.root != 0
                        ? "'" + std::string(fullText(b.opts.root)) + "' contains nothing."
                        : "No contain tuple: every entity is in the group " +
                              std::string(outsideName) + ".");
  if (r.cycles > 0) {
    std::string text =
        "contain has a cycle: " + count(r.cycles, "tuple that leads", "tuples that lead") +
        " back to an entity on its own path " + (r.cycles == 1 ? "is" : "are") + " left out:";
    for (size_t i = 0; i < b.cutTuples.size(); ++i)
      text += std::string(i == 0 ? " " : ", ") + "contain " +
              std::string(fullText(b.cutTuples[i].first)) + " " +
              std::string(fullText(b.cutTuples[i].second));
    notes.push_back(text + (b.cutTuples.size() < static_cast<size_t>(r.cycles) ? ", ..." : "."));
  }
  if (r.secondParents > 0)
    notes.push_back(count(r.secondParents, "entity has", "entities have") +
                    " more than one parent: each is shown under the first and lists the others " +
                    "(marked \u21c4).");
  if (r.outside > 0 && !r.noContain)
    notes.push_back(count(r.outside, "entity that the tree does not reach is",
                          "entities that the tree does not reach are") +
                    " in the group " + std::string(outsideName) + ".");
  return notes;
}

void writeData(const Builder& b) {
  put("{\"names\":[");
  for (size_t i = 0; i < b.order.size(); ++i) {
    if (i > 0) put(",");
    putJSON(b.order[i] == 0 ? outsideName : fullText(b.order[i]));
  }
  put("],\n\"parent\":[");
  for (size_t i = 0; i < b.parentId.size(); ++i) {
    if (i > 0) put(",");
    putNumber(b.parentId[i]);
  }
  put("],\n\"outside\":");
  const auto outside = std::find(b.order.begin(), b.order.end(), 0);
  putNumber(outside == b.order.end() ? -1 : outside - b.order.begin());
  // Labels and types, as pairs of a node and a text.
  put(",\n\"labels\":[");
  bool first = true;
  for (size_t i = 0; i < b.order.size(); ++i)
    if (b.order[i] != 0 && b.labelOf[b.order[i]] != 0) {
      put(first ? "" : ",");
      first = false;
      putNumber(static_cast<int64_t>(i));
      put(",");
      putJSON(fullText(b.labelOf[b.order[i]]));
    }
  put("],\n\"types\":[");
  first = true;
  for (size_t i = 0; i < b.order.size(); ++i)
    if (b.order[i] != 0 && b.typeOf[b.order[i]] != 0) {
      put(first ? "" : ",");
      first = false;
      putNumber(static_cast<int64_t>(i));
      put(",");
      putJSON(fullText(b.typeOf[b.order[i]]));
    }
  put("],\n\"also\":[");
  first = true;
  for (size_t i = 0; i < b.order.size() && !b.alsoUnder.empty(); ++i) {
    if (b.order[i] == 0 || b.alsoUnder[b.order[i]].empty()) continue;
    put(first ? "" : ",");
    first = false;
    putNumber(static_cast<int64_t>(i));
    put(",[");
    bool firstParent = true;
    for (const NameNum p : b.alsoUnder[b.order[i]]) {
      put(firstParent ? "" : ",");
      firstParent = false;
      putJSON(fullText(p));
    }
    put("]");
  }
  put("],\n\"rels\":[");
  for (size_t r = 0; r < b.shownRels.size(); ++r) {
    put(r > 0 ? ",\n{\"name\":" : "{\"name\":");
    putJSON(fullText(b.shownRels[r]));
    put(",\"pairs\":[");
    bool firstPair = true;
    for (const uint64_t key : b.shownPairs[r]) {
      put(firstPair ? "" : ",");
      firstPair = false;
      putNumber(b.ids[static_cast<NameNum>(key >> 32)]);
      put(",");
      putNumber(b.ids[static_cast<NameNum>(key)]);
    }
    put("]}");
  }
  put("],\n\"notes\":[");
  first = true;
  for (const std::string& note : notesOf(b)) {
    put(first ? "" : ",");
    first = false;
    putJSON(note);
  }
  put("]}");
}

void warn(const Builder& b) {
  const View::Report& r = b.report;
  if (r.noContain && !b.order.empty()) {
    if (b.opts.root != 0)
      std::cerr << "***Warning: 'putview': '" << fullText(b.opts.root) << "' contains nothing\n";
    else
      std::cerr << "***Warning: 'putview': no contain tuples: every entity is shown in one group\n";
  }
  if (r.cycles > 0)
    std::cerr << "***Warning: 'putview': contain has a cycle: 'contain "
              << fullText(b.cutTuples[0].first) << " " << fullText(b.cutTuples[0].second)
              << "' is left out (" << count(r.cycles, "tuple", "tuples") << " in all)\n";
  if (r.secondParents > 0)
    std::cerr << "***Warning: 'putview': " << count(r.secondParents, "entity has", "entities have")
              << " more than one parent; each is shown under the first\n";
}
}  // namespace

namespace View {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  nameTab::init();
  Predef::init();
  TAOutput::init();
}

std::string jsonString(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  auto escape = [&](uint32_t u) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xF];
  };
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
        escape(c);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // The length of a well-formed UTF-8 sequence starting here, or 0.
    size_t len = 0;
    uint32_t u = 0;
    if (c >= 0xC2 && c <= 0xDF)
      len = 2, u = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
      len = 3, u = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
      len = 4, u = c & 0x07;
    if (len == 0 || i + len > n) {
      escape(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      u = u << 6 | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if (ok && ((len == 3 && (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))) ||
               (len == 4 && (u < 0x10000 || u > 0x10FFFF))))
      ok = false;
    if (!ok) {
      escape(0xFFFD);
      ++i;
      continue;
    }
    if (u == 0x2028 || u == 0x2029)
      escape(u);
    else
      out.append(text.substr(i, len));
    i += len;
  }
  out += '"';
  return out;
}

bool writeView(const std::string& fileName, const Options& opts, Report& report) {
  init();
  report = Report{};
  // The tree and the pairs are made before the file is opened, so running out of memory for
  // them leaves the file as it was.
  std::unique_ptr<Builder> made;
  try {
    made = std::make_unique<Builder>(opts, report);
    made->collect();
    made->buildTree();
    made->number();
  } catch (const std::bad_alloc&) {
    std::cerr << "***Error: 'putview': not enough memory for the page of " << fileName << "\n";
    return false;
  }
  const Builder& b = *made;
  if (!TAOutput::outputOpen(fileName)) return false;
  // The page is the template with the style, the data and the script put in at its marks.
  const std::string_view page = ViewPage::html();
  size_t at = 0;
  for (;;) {
    const size_t mark = page.find("@@", at);
    if (mark == std::string_view::npos) break;
    const size_t end = page.find("@@", mark + 2);
    put(page.substr(at, mark - at));
    const std::string_view what = page.substr(mark + 2, end - mark - 2);
    if (what == "STYLE") put(ViewPage::style());
    if (what == "SCRIPT") put(ViewPage::script());
    if (what == "DATA") writeData(b);
    at = end + 2;
  }
  put(page.substr(at));
  if (!TAOutput::outputClose()) return false;
  warn(b);
  return true;
}
}  // namespace View
