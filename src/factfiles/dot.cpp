// factfiles/dot.cpp: the DOT writers: relations as edges, the contain tree as clusters.
#include "factfiles/dot.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factfiles/taoutput.h"

namespace {
std::string_view fullText(NameNum n) { return RopePool::fullText(nameTab::numName(n)); }

// Whether Graphviz's angle-bracket ID can hold text: its brackets must nest, the outer pair
// closing only at the end.
bool nestsInBrackets(std::string_view text) {
  int32_t depth = 0;
  for (const char c : text) {
    if (c == '<') ++depth;
    if (c == '>' && --depth < 0) return false;
  }
  return depth == 0;
}

// The label of each name from the fact base's "@_label" tuples (the latest one wins, as a later
// load overrides an earlier one); 0 where there is none.
std::vector<NameNum> collectLabels() {
  std::vector<NameNum> labelOf(static_cast<size_t>(nameTab::nameCount()) + 1, 0);
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i)
    if (rel[i] == Predef::taAtLabel) labelOf[src[i]] = trg[i];
  return labelOf;
}

// The ID of a name, with a warning when Graphviz will not read it back exactly.
std::string nodeID(std::string_view name, Dot::Counts& counts) {
  bool exact = true;
  std::string id = Dot::quoteID(name, exact);
  if (!exact) {
    ++counts.inexact;
    std::cerr << "***Warning: Graphviz cannot read the name '" << name
              << "' back exactly; it is written as " << id << "\n";
  }
  return id;
}

// The attribute list of a node: its label attribute where it has one; its own name where
// Graphviz's default label (the name read as a label, with escapes) would show something else.
std::string nodeAttributes(NameNum n, std::string_view id, const std::vector<NameNum>& labelOf) {
  if (labelOf[n] != 0) return " [label=" + Dot::quoteLabel(fullText(labelOf[n])) + "]";
  const std::string_view name = fullText(n);
  if (id.front() == '<' || name.find('\\') != std::string_view::npos)
    return " [label=" + Dot::quoteLabel(name) + "]";
  return "";
}

void indent(int32_t depth) {
  static const std::string blanks(40, ' ');
  TAOutput::outputString(std::string_view(blanks).substr(0, 2 * std::min<int32_t>(depth, 20)));
}

struct TupleKey {
  NameNum rel, src, trg;
  bool operator==(const TupleKey&) const = default;
};
struct TupleHash {
  size_t operator()(const TupleKey& k) const {
    uint64_t h = static_cast<uint32_t>(k.rel);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.src);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.trg);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
}  // namespace

namespace Dot {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  nameTab::init();
  RopePool::init();
  Predef::init();
  TAOutput::init();
}

std::string quoteID(std::string_view name, bool& exact) {
  exact = true;
  // A run of backslashes is safe unless it is odd and stands before '"', a line feed or the end.
  bool quotable = true;
  for (size_t i = 0; i < name.size() && quotable;) {
    if (name[i] != '\\') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < name.size() && name[j] == '\\') ++j;
    if ((j - i) % 2 == 1 && (j == name.size() || name[j] == '"' || name[j] == '\n'))
      quotable = false;
    i = j;
  }
  if (!quotable && nestsInBrackets(name)) return "<" + std::string(name) + ">";
  std::string id = "\"";
  size_t run = 0;  // backslashes just written
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c != '\\' && run % 2 == 1 && (c == '"' || c == '\n')) {
      id += '\\';
      exact = false;
    }
    if (c == '"') id += '\\';
    id += c;
    run = c == '\\' ? run + 1 : 0;
  }
  if (run % 2 == 1) {
    id += '\\';
    exact = false;
  }
  id += '"';
  return id;
}

std::string quoteLabel(std::string_view text) {
  std::string q = "\"";
  for (const char c : text) {
    if (c == '\n') {
      q += "\\n";
      continue;
    }
    if (c == '\\' || c == '"') q += '\\';
    q += c;
  }
  q += '"';
  return q;
}

bool writeRelations(const std::string& fileName, const std::vector<NameNum>& relations,
                    bool relationLabels, Counts& counts) {
  init();
  counts = Counts{};
  if (!TAOutput::outputOpen(fileName)) return false;
  const int32_t names = nameTab::nameCount();
  std::vector<char> chosen(static_cast<size_t>(names) + 1, 0);
  for (const NameNum r : relations)
    if (r >= 1 && r <= names) chosen[r] = 1;
  const std::vector<NameNum> labelOf = collectLabels();

  // Nodes in order of first use, each with its ID; then the edges, each distinct tuple once.
  std::vector<int32_t> nodeIndex(static_cast<size_t>(names) + 1, 0);
  std::vector<std::string> ids(1);
  std::vector<int32_t> edgeAt(1);
  std::unordered_set<TupleKey, TupleHash> drawn;
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  TAOutput::outputString("digraph kalc {\n");
  for (int32_t i = 1; i <= size; ++i) {
    if (!chosen[rel[i]] || !drawn.insert({rel[i], src[i], trg[i]}).second) continue;
    edgeAt.push_back(i);
    for (const NameNum e : {src[i], trg[i]}) {
      if (nodeIndex[e] != 0) continue;
      nodeIndex[e] = static_cast<int32_t>(ids.size());
      ids.push_back(nodeID(fullText(e), counts));
      TAOutput::outputString("  ");
      TAOutput::outputString(ids.back());
      TAOutput::outputString(nodeAttributes(e, ids.back(), labelOf));
      TAOutput::outputString(";\n");
    }
  }
  counts.nodes = static_cast<int32_t>(ids.size()) - 1;
  counts.edges = static_cast<int32_t>(edgeAt.size()) - 1;
  for (int32_t k = 1; k <= counts.edges; ++k) {
    const int32_t i = edgeAt[k];
    TAOutput::outputString("  ");
    TAOutput::outputString(ids[nodeIndex[src[i]]]);
    TAOutput::outputString(" -> ");
    TAOutput::outputString(ids[nodeIndex[trg[i]]]);
    if (relationLabels) {
      TAOutput::outputString(" [label=");
      TAOutput::outputString(quoteLabel(fullText(rel[i])));
      TAOutput::outputString("]");
    }
    TAOutput::outputString(";\n");
  }
  TAOutput::outputString("}\n");
  TAOutput::outputClose();
  return true;
}

bool writeContainTree(const std::string& fileName, std::string_view top, Counts& counts,
                      int32_t depthLimit) {
  init();
  counts = Counts{};
  const std::string topText(top);  // top may point into the name store
  if (!TAOutput::outputOpen(fileName)) return false;
  const NameNum root = nameTab::findName(topText);
  const std::vector<NameNum> labelOf = collectLabels();
  const int32_t names = nameTab::nameCount();

  // The contained entities of each container, in table order: a list per source, headed in
  // head[source] and linked through the tuple positions.
  const int32_t size = Globals::DBSize();
  std::vector<int32_t> positions(static_cast<size_t>(size) + 1);
  const int32_t m = Facts::collectRelIndex(Predef::taContain, positions);
  std::vector<int32_t> head(static_cast<size_t>(names) + 1, 0),
      link(static_cast<size_t>(size) + 1, 0);
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t k = m; k >= 1; --k) {
    const int32_t p = positions[k];
    link[p] = head[src[p]];
    head[src[p]] = p;
  }

  TAOutput::outputString("digraph kalc {\n");
  if (root == 0) {
    const std::string id = nodeID(topText, counts);
    TAOutput::outputString("  " + id + ";\n");
    counts.nodes = 1;
  } else {
    // Depth first without recursion (trees can be deep): a container claims its unclaimed
    // contained entities when it is opened, so each entity is drawn once and no cluster is
    // empty.
    struct Frame {
      std::vector<NameNum> inside;
      size_t next = 0;
    };
    std::vector<Frame> open;
    std::vector<char> claimed(static_cast<size_t>(names) + 1, 0);
    claimed[root] = 1;
    auto place = [&](NameNum e) {
      const int32_t depth = static_cast<int32_t>(open.size()) + 1;
      const bool cut = depthLimit >= 0 && depth - 1 >= depthLimit;  // the root is level 0
      Frame f;
      for (int32_t p = cut ? 0 : head[e]; p != 0; p = link[p])
        if (!claimed[trg[p]]) {
          claimed[trg[p]] = 1;
          f.inside.push_back(trg[p]);
        }
      const std::string_view name = fullText(e);
      if (f.inside.empty()) {
        const std::string id = nodeID(name, counts);
        indent(depth);
        TAOutput::outputString(id + nodeAttributes(e, id, labelOf) + ";\n");
        ++counts.nodes;
        return;
      }
      const std::string id = nodeID("cluster_" + std::string(name), counts);
      indent(depth);
      TAOutput::outputString("subgraph " + id + " {\n");
      indent(depth + 1);
      TAOutput::outputString(
          "label=" + quoteLabel(labelOf[e] != 0 ? fullText(labelOf[e]) : fullText(e)) + ";\n");
      ++counts.clusters;
      open.push_back(std::move(f));
    };
    place(root);
    while (!open.empty()) {
      Frame& f = open.back();
      if (f.next == f.inside.size()) {
        open.pop_back();
        indent(static_cast<int32_t>(open.size()) + 1);
        TAOutput::outputString("}\n");
        continue;
      }
      const NameNum e = f.inside[f.next++];
      place(e);  // may grow open: f is not used after this
    }
  }
  TAOutput::outputString("}\n");
  TAOutput::outputClose();
  return true;
}
}  // namespace Dot
