// extract/factset.cpp: merging, naming and writing the extracted facts.
#include "extract/factset.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "factbase/quoting.h"

namespace {
using extract::Entity;
using extract::Type;

// An edge as add stores it: the fact's two keys replaced by their indices in state.keys. Sorting
// groups edges by relation, then source and target, with dispatch last. operator== compares the
// same four fields, so std::unique after std::sort removes only exact repeats.
struct Edge {
  uint8_t rel;
  char dispatch;
  int32_t src, trg;
  bool operator<(const Edge& o) const {
    return std::tie(rel, src, trg, dispatch) < std::tie(o.rel, o.src, o.trg, o.dispatch);
  }
  bool operator==(const Edge& o) const {
    return rel == o.rel && src == o.src && trg == o.trg && dispatch == o.dispatch;
  }
};

// The one fact base that start resets, add fills and render reads. It is shared by every caller,
// so add has to be serialized by the caller.
struct {
  std::string root;
  std::string rootName;
  bool noSystem = false;
  std::unordered_map<std::string, int32_t> ids;  // key -> index into keys
  std::vector<std::string> keys;
  std::unordered_map<std::string, Entity> entities;
  std::set<std::string> files;  // absolute paths of the tree's files seen
  std::vector<Edge> edges;
  size_t compacted = 0;  // the size of edges after it was last sorted
} state;

// Interns a key. A new key gets the next index and is appended to keys, so indices run densely
// from 0, and state.keys[id] gives the key back in render.
int32_t idOf(const std::string& key) {
  auto [it, added] = state.ids.emplace(key, static_cast<int32_t>(state.keys.size()));
  if (added) state.keys.push_back(key);
  return it->second;
}

// Which description of an entity wins: a definition, then a variable declared without extern,
// then one in the tree, then the first in path and line order.
bool better(const Entity& a, const Entity& b) {
  // Ties on file and line return false. add replaces the kept description only when the new one is
  // strictly better, so equal candidates keep the one seen first.
  if (a.definition != b.definition) return a.definition;
  if (a.tentative != b.tentative) return a.tentative;
  if (a.inRoot != b.inRoot) return a.inRoot;
  return std::tie(a.file, a.line) < std::tie(b.file, b.line);
}

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of a file: root first under the root, its absolute path elsewhere.
std::string fileName(const std::string& path) {
  if (!extract::under(path, state.root)) return path;
  // The root itself is named by rootName alone, without its path.
  if (path.size() == state.root.size()) return state.rootName;
  // Swaps the root's path for rootName. With root /home/u/proj and rootName "proj",
  // /home/u/proj/src/a.c gives "proj/src/a.c".
  return state.rootName + path.substr(state.root == "/" ? 0 : state.root.size());
}

bool isHeader(const std::string& path) {
  const std::string b = baseName(path);
  const size_t dot = b.rfind('.');
  if (dot == std::string::npos) return true;  // <string>-like headers have no suffix
  const std::string s = b.substr(dot);
  // Besides the usual header suffixes, .inc and .def also count as headers for the kind attribute.
  return s == ".h" || s == ".hh" || s == ".hpp" || s == ".hxx" || s == ".inc" || s == ".def";
}

// The prefix step 3 puts before a name, with its trailing space. For any other type it returns
// null, so step 3 leaves that name unchanged.
const char* keyword(Type t) {
  switch (t) {
    case Type::Struct:
      return "struct ";
    case Type::Union:
      return "union ";
    case Type::Enum:
      return "enum ";
    case Type::Class:
      return "class ";
    default:
      return nullptr;
  }
}

// Makes the names of the entities unique (the steps of extract.h); names: key -> name.
void uniqueNames(std::unordered_map<std::string, std::string>& names) {
  // Every entity starts from its qualified name. clashes() is recomputed before each step, so each
  // step touches only names that are still shared.
  for (const auto& [key, e] : state.entities) names[key] = e.qual;
  auto clashes = [&] {
    std::map<std::string, std::vector<std::string>> byName;
    for (const auto& [key, name] : names) byName[name].push_back(key);
    std::vector<std::vector<std::string>> out;
    for (auto& [name, group] : byName)
      if (group.size() > 1) {
        // Keys are "u:" + USR, so sorting a group orders it by USR. That order decides which
        // member keeps the bare name in step 4.
        std::sort(group.begin(), group.end());
        out.push_back(group);
      }
    return out;
  };
  for (const auto& group : clashes())
    for (const auto& key : group) {
      const Entity& e = state.entities[key];
      // Step 1: a clashing entity marked internal gets its file's name and a colon in front, for
      // example "proj/src/a.c:helper".
      if (e.internal) names[key] = fileName(e.file) + ":" + names[key];
    }
  for (const auto& group : clashes())
    for (const auto& key : group) {
      const Entity& e = state.entities[key];
      // Step 2: only functions and methods get their signature. Other members of the group keep
      // their names and may still clash.
      if (e.type == Type::Function || e.type == Type::Method) names[key] += e.signature;
    }
  for (const auto& group : clashes())
    for (const auto& key : group)
      if (const char* k = keyword(state.entities[key].type)) names[key] = k + names[key];
  for (const auto& group : clashes())
    for (size_t i = 1; i < group.size(); ++i) names[group[i]] += " #" + std::to_string(i + 1);
}

// Writes one tuple line: the relation, then both names quoted by quoting::appendName, separated by
// tabs.
void line3(std::string& out, const char* rel, const std::string& a, const std::string& b) {
  out += rel;
  out += '\t';
  quoting::appendName(out, a);
  out += '\t';
  quoting::appendName(out, b);
  out += '\n';
}

// Writes name=value inside an attribute list. first suppresses the space before the first pair and
// is cleared for the rest.
void attribute(std::string& out, bool& first, const char* name, const std::string& value) {
  out += first ? "" : " ";
  first = false;
  out += name;
  out += '=';
  quoting::appendName(out, value);
}
}  // namespace

namespace extract {
// Indexed by Rel, so this list must follow the order of the enum.
const char* const relNames[relCount] = {"include", "calls", "uses", "references", "inherits"};

const char* typeName(Type t) {
  static const char* const names[] = {"Dir",     "File",      "Function", "Method", "Variable",
                                      "Field",   "Class",     "Struct",   "Union",  "Enum",
                                      "Typedef", "Namespace", "Macro"};
  // Indexed by the enum's value, so this list must follow the order of Type.
  return names[static_cast<int>(t)];
}

bool Fact::operator<(const Fact& o) const {
  return std::tie(rel, src, trg, dispatch) < std::tie(o.rel, o.src, o.trg, o.dispatch);
}

bool under(const std::string& path, const std::string& root) {
  // The root "/" holds every absolute path.
  if (root == "/") return !path.empty() && path[0] == '/';
  // Checks the character after the prefix, so /a/bc is not taken to be under /a.
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}
}  // namespace extract

namespace factSet {
void start(const std::string& root, const std::string& rootName, bool noSystem) {
  state.root = root;
  // Without --root-name, the root is named by its last component, and "/" keeps its own name.
  state.rootName = !rootName.empty() ? rootName : root == "/" ? "/" : baseName(root);
  state.noSystem = noSystem;
  state.ids.clear();
  state.keys.clear();
  state.entities.clear();
  state.files.clear();
  state.edges.clear();
  state.compacted = 0;
}

void add(const extract::UnitFacts& unit) {
  for (const auto& f : unit.files) state.files.insert(f);
  for (const auto& e : unit.entities) {
    // emplace keeps an entity already present. It is overwritten only when the new description
    // wins by better.
    auto [it, added] = state.entities.emplace(e.key, e);
    if (!added && better(e, it->second)) it->second = e;
  }
  for (const auto& f : unit.facts)
    state.edges.push_back(Edge{f.rel, f.dispatch, idOf(f.src), idOf(f.trg)});
  // Units repeat few facts (a header is walked once): compacting now and then keeps the list
  // within twice its final size without sorting it after every unit.
  if (state.edges.size() > 2 * state.compacted + 1'000'000) {
    std::sort(state.edges.begin(), state.edges.end());
    state.edges.erase(std::unique(state.edges.begin(), state.edges.end()), state.edges.end());
    state.compacted = state.edges.size();
  }
}

std::string render(bool ta, Counts& counts) {
  std::unordered_map<std::string, std::string> names;
  uniqueNames(names);
  // The folders of the tree from the root down to each file.
  std::set<std::string> dirs{state.root};
  for (const auto& e : state.entities)
    if (e.second.inRoot) state.files.insert(e.second.file);
  for (const auto& f : state.files)
    for (size_t s = f.rfind('/'); s != std::string::npos && s > 0; s = f.rfind('/', s - 1)) {
      const std::string d = f.substr(0, s);
      if (!extract::under(d, state.root)) break;
      dirs.insert(d);
    }

  struct Listed {
    std::string name;
    Type type;
    const Entity* entity;  // null for folders and files
    std::string path;
  };
  std::vector<Listed> listed;
  for (const auto& d : dirs) listed.push_back({fileName(d), Type::Dir, nullptr, d});
  for (const auto& f : state.files) listed.push_back({fileName(f), Type::File, nullptr, f});
  for (const auto& [key, e] : state.entities)
    if (e.inRoot) listed.push_back({names[key], e.type, &e, e.file});
  std::sort(listed.begin(), listed.end(),
            [](const Listed& a, const Listed& b) { return a.name < b.name; });

  // A key's name, or empty when the fact is left out.
  auto nameOf = [&](const std::string& key) -> std::string {
    // Tree files are named like folders and files; "x:" files keep the name as written unless
    // --no-system drops them.
    if (key.compare(0, 2, "f:") == 0) return fileName(key.substr(2));
    if (key.compare(0, 2, "x:") == 0) return state.noSystem ? "" : key.substr(2);
    auto it = state.entities.find(key);
    // A key with no entity description from any unit produces no name, and its facts are dropped.
    if (it == state.entities.end()) return "";
    if (!it->second.inRoot && state.noSystem) return "";
    return names[key];
  };

  std::vector<std::pair<std::string, std::string>> contain;
  auto folderOf = [](const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path with one component, such as /a, has the folder "/".
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
  };
  for (const auto& d : dirs)
    if (d != state.root) contain.emplace_back(fileName(folderOf(d)), fileName(d));
  for (const auto& f : state.files) contain.emplace_back(fileName(folderOf(f)), fileName(f));
  for (const auto& [key, e] : state.entities) {
    // Namespaces span files and stay outside the tree, and entities outside the root get no place
    // in it.
    if (!e.inRoot || e.type == Type::Namespace) continue;
    if (e.parent.empty()) {
      contain.emplace_back(fileName(e.file), names[key]);
    } else {
      auto p = state.entities.find(e.parent);
      // A member whose class is unknown or lies outside the root gets no parent.
      if (p != state.entities.end() && p->second.inRoot)
        contain.emplace_back(names[e.parent], names[key]);
    }
  }
  std::sort(contain.begin(), contain.end());
  contain.erase(std::unique(contain.begin(), contain.end()), contain.end());

  struct Row {
    uint8_t rel;
    std::string src, trg;
    char dispatch;
    bool operator<(const Row& o) const {
      return std::tie(rel, src, trg, dispatch) < std::tie(o.rel, o.src, o.trg, o.dispatch);
    }
  };
  // A final compaction so that each distinct edge is named only once.
  std::sort(state.edges.begin(), state.edges.end());
  state.edges.erase(std::unique(state.edges.begin(), state.edges.end()), state.edges.end());
  std::vector<Row> rows;
  for (const auto& e : state.edges) {
    std::string s = nameOf(state.keys[static_cast<size_t>(e.src)]);
    std::string t = nameOf(state.keys[static_cast<size_t>(e.trg)]);
    // Drops facts that name a left-out key, and edges from a name to itself, such as a recursive
    // call.
    if (s.empty() || t.empty() || s == t) continue;
    rows.push_back({e.rel, std::move(s), std::move(t), e.dispatch});
  }
  // Among rows with the same relation, source and target, dispatch 0 sorts first, then 'p', then
  // 'v'.
  std::sort(rows.begin(), rows.end());

  std::string out;
  if (ta) out += "FACT TUPLE :\n";
  for (const auto& l : listed) line3(out, "$INSTANCE", l.name, extract::typeName(l.type));
  for (const auto& [p, c] : contain) line3(out, "contain", p, c);
  // Only rows that are not skipped as repeats count as tuples.
  counts.entities = static_cast<int32_t>(listed.size());
  counts.tuples = static_cast<int64_t>(listed.size() + contain.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // A call marked virtual or through a pointer and also made directly is one tuple.
    if (i > 0 && rows[i].rel == rows[i - 1].rel && rows[i].src == rows[i - 1].src &&
        rows[i].trg == rows[i - 1].trg)
      continue;
    line3(out, extract::relNames[rows[i].rel], rows[i].src, rows[i].trg);
    ++counts.tuples;
  }
  // RSF ends here; TA goes on with the attributes.
  if (!ta) return out;

  out += "FACT ATTRIBUTE :\n";
  for (const auto& l : listed) {
    quoting::appendName(out, l.name);
    out += "\t{";
    bool first = true;
    // Folders and files have only kind and label; a file with no suffix counts as a header.
    if (l.entity == nullptr) {
      attribute(out, first, "kind",
                l.type == Type::Dir ? "folder"
                : isHeader(l.path)  ? "header"
                                    : "source");
      attribute(out, first, "label", l.path == state.root ? state.rootName : baseName(l.path));
    } else {
      const Entity& e = *l.entity;
      attribute(out, first, "file", fileName(e.file));
      attribute(out, first, "line", std::to_string(e.line));
      // loc is left out when it is zero, that is, for a declaration.
      if (e.loc > 0) attribute(out, first, "loc", std::to_string(e.loc));
      attribute(out, first, "kind", e.kind);
      attribute(out, first, "label", e.label);
    }
    out += "}\n";
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].dispatch == 0) continue;
    // After sorting, a triple that has both 'p' and 'v' keeps only its first dispatched row, 'p'.
    // A triple that also has a direct call still gets its attribute.
    if (i > 0 && rows[i].rel == rows[i - 1].rel && rows[i].src == rows[i - 1].src &&
        rows[i].trg == rows[i - 1].trg && rows[i - 1].dispatch != 0)
      continue;
    out += '(';
    out += extract::relNames[rows[i].rel];
    out += ' ';
    quoting::appendName(out, rows[i].src);
    out += ' ';
    quoting::appendName(out, rows[i].trg);
    out += ")\t{dispatch=";
    // Any dispatch other than 'v' is written as pointer.
    out += rows[i].dispatch == 'v' ? "virtual" : "pointer";
    out += "}\n";
  }
  return out;
}
}  // namespace factSet
