// display/showtree.cpp: the display settings, the entity, tree and relation displays.
#include "display/showtree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "display/display.h"
#include "display/treegraph.h"
#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factfiles/taoutput.h"

namespace {
// What a relation is to the displays, decided once per relation name when the lists are built.
enum RelKind : uint8_t {
  unknownKind,
  edgeKind,
  containKind,
  instanceKind,
  labelKind,
  attributeKind,
  layoutKind,
  hiddenKind
};

// Where a display's text goes: the output layer (tree display and TOC files), standard output
// with the output layer's quoting (show), or standard output unquoted (oshow).
enum class Sink { standardOutput, outputLayer, plainOutput };

struct {
  bool showLayout = true, showLabel = true, showBrackets = false;
  std::array<NameNum, KalcModule::maxHiddenAttributes + 1> hiddenAttribute{};
  int32_t hiddenAttributeCount = 0;
  std::string indent = "|  ";
  Sink sink = Sink::standardOutput;
  bool layerIsStandardError = false;
  std::vector<uint8_t> relKind;  // by relation name number, filled by threadRels
  // The (entity, depth) pairs of such entities whose display at that depth has been written,
  // as entity * 1024 + depth; cleared by threadRels.
  std::unordered_set<uint64_t> cycledShown;
  // The entities from the root down to the node being displayed, by depth.
  std::array<NameNum, 1001> path{};
  // The output layer's quoting table, copied by threadRels for the test of bare names.
  std::array<bool, 256> needsQuote{};
  // The adjacency arrays' data, taken at the start of a display (nothing resizes them during
  // one), so that a step along a list in the walk is a plain load.
  const int32_t *outHead = nullptr, *inHead = nullptr, *outLink = nullptr, *inLink = nullptr;
} state;

// Text bound for the output layer goes straight into the layer's buffer, the part of it this
// file holds between at and end: a tree line is a handful of short pieces, and handing each to
// the layer on its own cost more than the bytes did.
struct {
  char* at = nullptr;
  char* end = nullptr;
} window;

// Gives the held part back to the layer; needed before any other call that writes through it.
void flushPending() {
  if (window.at == nullptr) return;
  TAOutput::release(window.at);
  window.at = window.end = nullptr;
}

void putTextSlowly(std::string_view s) {
  if (state.sink != Sink::outputLayer) {
    std::cout << s;
    return;
  }
  flushPending();
  for (;;) {
    const TAOutput::Window w = TAOutput::window();
    if (w.first == w.last) return;  // no output open: nothing is written
    const size_t now = std::min(s.size(), static_cast<size_t>(w.last - w.first));
    std::memcpy(w.first, s.data(), now);
    window.at = w.first + now;
    window.end = w.last;
    s.remove_prefix(now);
    if (s.empty()) return;
    flushPending();
  }
}

// Small enough to be inlined, so that a constant piece becomes a plain store. A piece that
// would fill the held part exactly takes the slow way, which keeps an empty window out of here.
inline void putText(std::string_view s) {
  if (state.sink == Sink::outputLayer && s.size() < static_cast<size_t>(window.end - window.at)) {
    std::memcpy(window.at, s.data(), s.size());
    window.at += s.size();
    return;
  }
  putTextSlowly(s);
}

void holdLists() {
  const TreeGraph::Arrays a = TreeGraph::arrays();
  state.outHead = a.outHead;
  state.inHead = a.inHead;
  state.outLink = a.outLink;
  state.inLink = a.inLink;
}

void putCoutChar(unsigned char c) { std::cout.put(static_cast<char>(c)); }

// Whether the output layer writes a name as it stands: not quoted, and no "$" that could make
// it a long string's "$STR_<k>".
inline bool bareName(std::string_view s) {
  if (s.empty() || s[0] == '$' || (s.size() >= 2 && s[0] == '/' && s[1] == '/')) return false;
  for (const char c : s)
    if (state.needsQuote[static_cast<unsigned char>(c)]) return false;
  return true;
}

// A name with the output layer's quoting, wherever the display goes.
void putName(NameNum n) {
  const std::string_view s = nameTab::numName(n);
  if (state.sink == Sink::outputLayer) {
    // A bare name is its own text; quoting and long strings ("$STR_<k>") are the layer's.
    if (!bareName(s)) {
      flushPending();
      return TAOutput::outputName(n);
    }
    return putText(s);
  }
  if (state.sink == Sink::plainOutput) {
    std::cout << s;
    return;
  }
  if (const int32_t k = s.size() > 5 ? RopePool::ropeNumberOf(s) : 0) {
    RopePool::outputRope(k, putCoutChar);
    return;
  }
  if (!TAOutput::needsQuotes(s)) {
    std::cout << s;
    return;
  }
  static const char letters[] = "ntfred\"\\";
  std::string q = "\"";
  for (const char c : s) {
    const int32_t loc = TAOutput::escapeCharLoc(static_cast<unsigned char>(c));
    if (loc == 0) {
      q += c;
    } else {
      q += '\\';
      q += letters[loc / 2];
    }
  }
  q += '"';
  std::cout << q;
}

// A message on standard error in its place among the tree lines when the tree goes there too.
std::ostream& errorStream() {
  if (state.sink == Sink::outputLayer && state.layerIsStandardError) {
    flushPending();
    TAOutput::outputClose();
    TAOutput::outputOpen("stdOutput");
  }
  return std::cerr;
}

bool isLayout(NameNum r) {
  return r == Predef::taX || r == Predef::taY || r == Predef::taWidth || r == Predef::taHeight;
}

bool isHidden(NameNum r) {
  for (int32_t i = 1; i <= state.hiddenAttributeCount; ++i)
    if (state.hiddenAttribute[i] == r) return true;
  return false;
}

RelKind classify(NameNum r) {
  if (r == Predef::taContain) return containKind;
  if (r == Predef::taINSTANCE) return instanceKind;
  if (r == Predef::taName || r == Predef::taAtLabel) return labelKind;
  if (isHidden(r)) return hiddenKind;
  const std::string_view s = nameTab::numName(r);
  if (s.size() >= 2 && s[0] == '@' && s[1] == '_') return isLayout(r) ? layoutKind : attributeKind;
  return edgeKind;
}

RelKind kindOf(NameNum r) {
  uint8_t& k = state.relKind[r];
  if (k == unknownKind) k = classify(r);
  return static_cast<RelKind>(k);
}

bool shownAttribute(RelKind k) {
  return k == attributeKind || (k == layoutKind && state.showLayout);
}

NameNum firstLabel(NameNum e) {
  const auto& rel = Globals::DBRel();
  for (int32_t t = TreeGraph::firstOut(e); t != 0; t = TreeGraph::nextOut(t))
    if (kindOf(rel[t]) == labelKind) return Globals::DBTrg()[t];
  return 0;
}

// The other end's label before its name in edge and parent lines.
void otherEndLabel(NameNum e, bool old) {
  if (!state.showLabel) return;
  if (old) return KalcModule::putLabel(e);
  if (const NameNum l = firstLabel(e)) {
    putName(l);
    putText(" @ ");
  }
}

// indent written count times; the copies come in one piece, as a deep tree writes most of its
// bytes here.
void putRepeatedIndent(int32_t count) {
  static const std::string run = [] {
    std::string r;
    for (int32_t i = 0; i <= KalcModule::maxTreeDepth; ++i) r += state.indent;
    return r;
  }();
  const size_t bytes = static_cast<size_t>(count < 0 ? 0 : count) * state.indent.size();
  if (bytes <= run.size()) return putText(std::string_view(run).substr(0, bytes));
  for (int32_t i = 1; i <= count; ++i) putText(state.indent);
}

// marker is one of "[", ">", "|", "]" followed by its two blanks.
void putTreeIndent(int32_t level, std::string_view marker) {
  if (level < 1) return;
  putRepeatedIndent(level - 1);
  putText(marker);
}

// The two forms of the entity display: the tree's, and oshow's older one.
enum class Form { tree, old };

void displayNode(NameNum e, int32_t depth, int32_t limit, KalcModule::NodeOptions o, Form form);

// The sink of a display, restored however the display ends.
struct SinkScope {
  Sink saved;
  explicit SinkScope(Sink s) : saved(state.sink) { state.sink = s; }
  ~SinkScope() { state.sink = saved; }
};

uint64_t shownKey(NameNum e, int32_t depth) {
  return static_cast<uint64_t>(e) * 1024 + static_cast<uint64_t>(depth);
}

// Whether e, as a child of the node at depth, goes back round a cycle the depth guard has
// stopped (e was on that path and is on this one) to a depth at which its display has been
// written already. Only then is it cut short: the lines would repeat a block above them, and
// with two ways round the cycle they would double at every level. Anything else is written in
// full, so a cut by the guard changes nothing but its own line.
bool repeatsCycle(NameNum e, int32_t depth) {
  if (!TreeGraph::cycled(e) || !state.cycledShown.contains(shownKey(e, depth + 1))) return false;
  for (int32_t d = 0; d <= depth; ++d)
    if (state.path[d] == e) return true;
  return false;
}

// The children of e after its lines: displayed below it, or listed by name.
void putChildren(NameNum e, int32_t depth, int32_t limit, KalcModule::NodeOptions o, Form form) {
  using namespace KalcModule;
  const bool old = form == Form::old;
  const NameNum* const rel = Globals::DBRel().data();
  const NameNum* const trg = Globals::DBTrg().data();
  const int32_t* const outLink = state.outLink;
  int32_t k = 0;
  for (int32_t t = state.outHead[e]; t != 0; t = outLink[t]) {
    if (rel[t] != Predef::taContain) continue;
    ++k;
    if (o.recursive) {
      // Most of a large tree's nodes are leaves, whose few bytes wait on memory: ask for the
      // next sibling's name and lists while this one is written.
      if (const int32_t u = outLink[t]) {
        const NameNum next = trg[u];
        nameTab::prefetchEntry(next);
        __builtin_prefetch(&state.outHead[next]);
        __builtin_prefetch(&state.inHead[next]);
      }
      // A child that repeats a cycle's display is shown without its own children, as at the
      // depth limit.
      const NameNum child = trg[t];
      const bool deeper = limit == noLimit || limit > depth + 1;
      const int32_t childLimit = deeper && repeatsCycle(child, depth) ? depth + 1 : limit;
      NodeOptions childOptions = o;
      childOptions.showParents = false;
      childOptions.firstChild = k == 1;
      displayNode(child, depth + 1, childLimit, childOptions, form);
    } else if (o.listChildren) {
      if (old)
        putRepeatedIndent(depth);
      else
        putTreeIndent(depth, ">  ");
      putText(state.indent);
      if (old)
        putLabel(trg[t]);
      else
        otherEndLabel(trg[t], false);
      putName(trg[t]);
      putText("\n");
    }
  }
  if (old && state.showBrackets && k > 0) std::cout << "} ";
  if (o.recursive && k > 0 && (limit == noLimit || depth + 1 <= limit) && !old) {
    putTreeIndent(depth + 1, "]  \n");
  }
}

// Both entity displays.
void displayNode(NameNum e, int32_t depth, int32_t limit, KalcModule::NodeOptions o, Form form) {
  const bool old = form == Form::old;
  if (limit != KalcModule::noLimit && depth > limit) return;
  if ((old && depth >= 25) || (!old && depth > KalcModule::maxTreeDepth) || depth > 999) {
    errorStream() << "***Error: Stopping with excessive tree depth: " << depth << "\n";
    // A path this deep goes round a cycle. Once the guard has shown that, a later way into the
    // same cycle is not followed again: with two children inside a cycle, the walks down to
    // the guard would double at every level.
    for (int32_t d = 0; d < depth && d < static_cast<int32_t>(state.path.size()); ++d) {
      TreeGraph::markCycled(state.path[d]);
      state.cycledShown.insert(shownKey(state.path[d], d));
    }
    TreeGraph::markCycled(e);
    return;
  }
  using namespace KalcModule;
  const NameNum* const rel = Globals::DBRel().data();
  const int32_t out = state.outHead[e], in = state.inHead[e];
  state.path[depth] = e;
  if (TreeGraph::cycled(e)) state.cycledShown.insert(shownKey(e, depth));
  // Most nodes of a large tree are leaves whose one tuple is the contain from their parent:
  // their line is their bare name, whatever the relation kinds say.
  if (out == 0 && in != 0 && depth > 0 && !o.showParents && state.inLink[in] == 0 &&
      rel[in] == Predef::taContain) {
    if (old)
      putRepeatedIndent(depth);
    else
      putTreeIndent(depth, o.firstChild ? "[  " : ">  ");
    putName(e);
    return putText(" \n");
  }
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  if (out == 0 && in == 0) {
    // A message, not a tree line: standard output, whatever stream or file the tree goes to.
    SinkScope message(state.sink == Sink::outputLayer ? Sink::standardOutput : state.sink);
    putName(e);
    putText(" : has no attributes and no connections\n");
    return;
  }
  if (out == 0 && depth == 0) {
    NodeOptions parentOptions = o;
    parentOptions.firstChild = true;
    for (int32_t t = in; t != 0; t = state.inLink[t])
      displayNode(src[t], depth, limit, parentOptions, form);
    return;
  }
  auto lineIndent = [&](std::string_view marker) {
    if (old)
      putRepeatedIndent(depth);
    else
      putTreeIndent(depth, marker);
  };

  // One walk over each list finds what the line needs, so a node of a large tree costs a
  // couple of passes over its own tuples.
  NameNum label = 0, type = 0;
  bool attributes = false, edgesOut = false, edgesIn = false;
  for (int32_t t = out; t != 0; t = state.outLink[t]) {
    const RelKind k = kindOf(rel[t]);
    if (k == labelKind && label == 0) label = trg[t];
    if (k == instanceKind && type == 0) type = trg[t];
    attributes = attributes || shownAttribute(k);
    edgesOut = edgesOut || k == edgeKind;
  }
  for (int32_t t = in; t != 0 && !edgesIn; t = state.inLink[t])
    edgesIn = kindOf(rel[t]) == edgeKind;

  const bool parentLines = o.showParents || (o.recursive && depth == 0);
  lineIndent(o.firstChild ? "[  " : ">  ");
  putName(label != 0 ? label : e);
  // Most lines of a large tree are a bare name: end them in one piece.
  if (label == 0 && type == 0 && !attributes && !parentLines && !edgesOut && !edgesIn) {
    putText(" \n");
    return putChildren(e, depth, limit, o, form);
  }
  putText(" ");
  if (type != 0) {
    std::string_view text = nameTab::numName(type);
    if (text.size() >= 2 && text[0] == '$' && text[1] == '_') text.remove_prefix(2);
    putText(": ");
    putText(text);
    putText(" ");
  }
  if (label != 0) {
    putText("@ ");
    putName(e);
  }
  bool any = false;
  for (int32_t t = attributes ? out : 0; t != 0; t = state.outLink[t]) {
    if (!shownAttribute(kindOf(rel[t]))) continue;
    putText(any ? "" : " { ");
    any = true;
    putText(nameTab::numName(rel[t]).substr(2));
    putText("=");
    putName(trg[t]);
    putText(" ");
  }
  if (any) putText("}");

  if (parentLines) {
    for (int32_t t = in; t != 0; t = state.inLink[t]) {
      if (rel[t] != Predef::taContain) continue;
      putText("\n");
      lineIndent("|  ");
      putText("   ( ");
      putName(Predef::taContain);
      putText(" <- ");
      otherEndLabel(src[t], old);
      putName(src[t]);
      putText(")");
    }
  }
  for (const bool outgoing : {true, false}) {
    any = false;
    const int32_t first = outgoing ? (edgesOut ? out : 0) : (edgesIn ? in : 0);
    for (int32_t t = first; t != 0; t = outgoing ? state.outLink[t] : state.inLink[t]) {
      if (kindOf(rel[t]) != edgeKind) continue;
      putText("\n");
      lineIndent("|  ");
      putText(any ? "     " : "   ( ");
      any = true;
      putName(rel[t]);
      putText(outgoing ? " -> " : " <- ");
      const NameNum other = outgoing ? trg[t] : src[t];
      otherEndLabel(other, old);
      putName(other);
      putText(" ");
    }
    if (any) putText(")");
  }
  putText("\n");
  putChildren(e, depth, limit, o, form);
}

// Closes the output layer when a tree display ends, however it ends.
struct LayerScope {
  SinkScope sink{Sink::outputLayer};
  explicit LayerScope(bool toStandardError) { state.layerIsStandardError = toStandardError; }
  ~LayerScope() {
    flushPending();
    TAOutput::outputClose();
  }
};
}  // namespace

namespace KalcModule {
bool showLayout() { return state.showLayout; }
void setShowLayout(bool on) { state.showLayout = on; }
bool showLabel() { return state.showLabel; }
void setShowLabel(bool on) { state.showLabel = on; }
bool showBrackets() { return state.showBrackets; }
void setShowBrackets(bool on) { state.showBrackets = on; }
int32_t hiddenAttributeCount() { return state.hiddenAttributeCount; }
NameNum hiddenAttribute(int32_t i) { return state.hiddenAttribute[i]; }

bool hideAttribute(NameNum r) {
  if (state.hiddenAttributeCount >= maxHiddenAttributes) return false;
  state.hiddenAttribute[++state.hiddenAttributeCount] = r;
  return true;
}

void unhideAttribute(NameNum r) {
  int32_t kept = 0;
  for (int32_t i = 1; i <= state.hiddenAttributeCount; ++i)
    if (state.hiddenAttribute[i] != r) state.hiddenAttribute[++kept] = state.hiddenAttribute[i];
  state.hiddenAttributeCount = kept;
}

void resetDisplaySettings() {
  state.showLayout = true;
  state.showLabel = true;
  state.hiddenAttributeCount = 0;
}

void threadRels() {
  TreeGraph::build();
  state.relKind.assign(static_cast<size_t>(nameTab::nameCount()) + 1, unknownKind);
  for (int c = 0; c < 256; ++c)
    state.needsQuote[c] = TAOutput::needsQuote(static_cast<unsigned char>(c));
  holdLists();
  state.cycledShown.clear();
}

void showNode(NameNum e, int32_t depth, int32_t limit, NodeOptions o) {
  holdLists();
  displayNode(e, depth, limit, o, Form::tree);
}

void oshowNode(NameNum e, int32_t depth, int32_t limit, NodeOptions o) {
  SinkScope plain(Sink::plainOutput);
  holdLists();
  displayNode(e, depth, limit, o, Form::old);
}

void showtoc(const std::string& file, NameNum root, int32_t limit) {
  threadRels();
  if (root == 0) {
    int32_t roots = 0;
    if (!TreeGraph::findContainRoot(root, roots)) return;
    if (roots > 1)
      std::cerr << "***Error: Showing only tree with root " << nameTab::numName(root) << "\n";
  }
  const std::string name = file == "stdOutput" ? "/dev/stdoutput" : file;
  if (!TAOutput::outputOpen(name)) return;
  LayerScope layer(name == "/dev/stdoutput");
  showNode(root, 0, limit,
           {.listChildren = false, .recursive = true, .showParents = false, .firstChild = true});
}

void showRel(NameNum r) {
  if (Globals::verbal()) {
    if (isTempName(nameTab::numName(r)))
      std::cout << "Relation:\n";
    else
      std::cout << "Relation " << nameTab::numName(r) << ":\n";
  }
  threadRels();
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t i = 1; i <= Globals::DBSize(); ++i) {
    if (rel[i] != r) continue;
    if (state.showLabel) putLabel(src[i]);
    std::cout << nameTab::numName(src[i]) << "\t";
    if (state.showLabel) putLabel(trg[i]);
    std::cout << nameTab::numName(trg[i]) << "\n";
  }
}

void putShowOption() {
  std::cout << (state.showLayout ? "Layout attributes (x, y, width, height) are being shown\n"
                                 : "Layout attributes (x, y, width, height) are being hidden\n");
  std::cout << "    To show/hide layout attributes, use:  showoption +/- layout\n";
  if (state.hiddenAttributeCount > 0) {
    std::cout << "These attributes/relations are being hidden:\n";
    for (int32_t i = 1; i <= state.hiddenAttributeCount; ++i)
      std::cout << "  " << nameTab::numName(state.hiddenAttribute[i]) << "\n";
  } else {
    std::cout << "No attributes are being hidden\n";
  }
  std::cout << "    To show/hide attr/rel, use:  showoption +/- attr/rel\n";
  std::cout << (state.showLabel ? "Labels are being shown\n" : "Labels are not being shown\n");
  std::cout << "    To show/hide labels, use:  showoption [no]showlabel\n";
}

void putEdgeIndent(int32_t code, int32_t level) {
  const std::string text = code == -1 ? "" : code == -2 ? ">" : std::to_string(code);
  std::cout << std::left << std::setw(4) << text << std::right << " ";
  for (int32_t i = 1; i <= level; ++i) std::cout << state.indent;
}

void putLabel(NameNum e) {
  const auto& rel = Globals::DBRel();
  for (int32_t t = TreeGraph::firstOut(e); t != 0; t = TreeGraph::nextOut(t))
    if (kindOf(rel[t]) == labelKind) std::cout << nameTab::numName(Globals::DBTrg()[t]) << " @ ";
}
}  // namespace KalcModule
