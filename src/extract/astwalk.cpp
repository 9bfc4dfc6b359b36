// extract/astwalk.cpp: parsing one translation unit and walking its syntax tree into facts.
#include "extract/astwalk.h"

#include <clang-c/Index.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

namespace {
using extract::Entity;
using extract::Fact;
using extract::Rel;
using extract::Type;

// Errors of a unit shown on standard error: the first few say what went wrong.
constexpr unsigned shownDiagnostics = 3;

std::string take(CXString s) {
  const char* c = clang_getCString(s);
  std::string out = c != nullptr ? c : "";
  clang_disposeString(s);
  return out;
}

std::string spelling(CXCursor c) { return take(clang_getCursorSpelling(c)); }

bool isFunction(CXCursorKind k) {
  return k == CXCursor_FunctionDecl || k == CXCursor_CXXMethod || k == CXCursor_Constructor ||
         k == CXCursor_Destructor || k == CXCursor_ConversionFunction ||
         k == CXCursor_FunctionTemplate;
}

bool isRecord(CXCursorKind k) {
  return k == CXCursor_StructDecl || k == CXCursor_ClassDecl || k == CXCursor_UnionDecl ||
         k == CXCursor_ClassTemplate || k == CXCursor_ClassTemplatePartialSpecialization;
}

bool isTypedef(CXCursorKind k) {
  return k == CXCursor_TypedefDecl || k == CXCursor_TypeAliasDecl ||
         k == CXCursor_TypeAliasTemplateDecl;
}

bool isTypeDecl(CXCursorKind k) { return isRecord(k) || k == CXCursor_EnumDecl || isTypedef(k); }

// The lexical normal form of an absolute path: no ".", "..", or doubled slashes.
std::string normalize(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// A template's instance, a member of one, or a specialization stands for its template.
CXCursor templateOf(CXCursor c) {
  for (int guard = 0; guard < 8; ++guard) {
    const CXCursor t = clang_getSpecializedCursorTemplate(c);
    if (clang_Cursor_isNull(t)) break;
    c = t;
  }
  return c;
}

// A struct without a name of its own that a typedef names ("typedef struct { } point;") is
// known by its type's spelling; any other nameless record has no name.
std::string recordName(CXCursor c) {
  std::string name = spelling(c);
  if (!name.empty()) return name;
  name = take(clang_getTypeSpelling(clang_getCursorType(c)));
  for (const char ch : name)
    if (!(ch == '_' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
          (ch >= '0' && ch <= '9') || ch == ':'))
      return "";
  return name;
}

// The record a typedef gives a name to when the record has none ("typedef struct { } point;"),
// else a null cursor.
CXCursor namedAnonymousRecord(CXCursor typedefCursor) {
  if (clang_getCursorKind(typedefCursor) != CXCursor_TypedefDecl) return clang_getNullCursor();
  const CXCursor r = clang_getTypeDeclaration(clang_getTypedefDeclUnderlyingType(typedefCursor));
  if (!isRecord(clang_getCursorKind(r)) || !spelling(r).empty() || recordName(r).empty())
    return clang_getNullCursor();
  return r;
}

struct FileInfo {
  std::string path;
  bool inRoot = false;
  bool mine = false;  // this unit records the file's facts
};

struct Unit;

// Where the walk stands: the entity that facts found here belong to, the classes around it
// (a member's references to them are left out), and whether this is namespace level (where
// each declaration's file decides whether this unit walks it).
struct Context {
  std::string container;
  std::vector<std::string> enclosing;
  bool top = true;
  bool inFunction = false;
};

struct Visit {
  Unit* unit;
  Context* ctx;
};

CXChildVisitResult visit(CXCursor c, CXCursor parent, CXClientData data);

struct Unit {
  CXTranslationUnit tu = nullptr;
  const extract::Job& job;
  int number;
  astWalk::Shared& shared;
  extract::UnitFacts& out;
  std::unordered_map<CXFile, FileInfo> files;
  std::unordered_set<std::string> described;
  // The definitions of functions walked, by file and first offset: (last offset, key). A macro
  // expansion inside one is a use of the macro by that function.
  std::map<std::pair<CXFile, unsigned>, std::pair<unsigned, std::string>> bodies;
  std::vector<CXCursor> expansions;
  // Functions named as the callee of a call being walked: their reference inside the call is
  // the call itself, not a use of their address.
  std::vector<std::string> callees;

  Unit(const extract::Job& j, int n, astWalk::Shared& s, extract::UnitFacts& o)
      : job(j), number(n), shared(s), out(o) {}

  FileInfo* file(CXFile f) {
    if (f == nullptr) return nullptr;
    auto it = files.find(f);
    if (it != files.end()) return &it->second;
    FileInfo info;
    std::string name = take(clang_File_tryGetRealPathName(f));
    if (name.empty()) name = take(clang_getFileName(f));
    if (!name.empty() && name[0] != '/') name = job.directory + "/" + name;
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) name = resolved;
    info.path = normalize(name);
    info.inRoot = extract::under(info.path, shared.root);
    if (info.inRoot) {
      std::lock_guard<std::mutex> hold(shared.lock);
      info.mine = shared.owner.emplace(info.path, number).first->second == number;
    }
    if (info.mine) out.files.push_back(info.path);
    return &files.emplace(f, std::move(info)).first->second;
  }

  FileInfo* fileAt(CXSourceLocation loc, unsigned* line = nullptr) {
    CXFile f = nullptr;
    clang_getExpansionLocation(loc, &f, line, nullptr, nullptr);
    return file(f);
  }

  void walk(CXCursor c, Context& ctx) {
    Visit v{this, &ctx};
    clang_visitChildren(c, visit, &v);
  }

  void fact(Rel rel, const std::string& src, const std::string& trg, char dispatch = 0) {
    if (src.empty() || trg.empty() || src == trg) return;
    out.facts.push_back(Fact{rel, dispatch, src, trg});
  }

  // Whether c lies inside a function (a local entity, not one of the fact base).
  static bool local(CXCursor c) {
    for (CXCursor p = clang_getCursorSemanticParent(c); !clang_Cursor_isNull(p);
         p = clang_getCursorSemanticParent(p)) {
      const CXCursorKind k = clang_getCursorKind(p);
      if (k == CXCursor_TranslationUnit || clang_isInvalid(k)) return false;
      if (isFunction(k)) return true;
    }
    return false;
  }

  static std::string qualified(CXCursor c, bool& internalScope) {
    const CXCursorKind k = clang_getCursorKind(c);
    std::string name = isRecord(k) ? recordName(c) : spelling(c);
    for (CXCursor p = clang_getCursorSemanticParent(c); !clang_Cursor_isNull(p);
         p = clang_getCursorSemanticParent(p)) {
      const CXCursorKind pk = clang_getCursorKind(p);
      if (pk == CXCursor_TranslationUnit || clang_isInvalid(pk)) break;
      std::string part;
      if (pk == CXCursor_Namespace) {
        part = spelling(p);
        if (part.empty()) internalScope = true;
        if (clang_Cursor_isInlineNamespace(p)) part.clear();
      } else if (isRecord(pk) || pk == CXCursor_EnumDecl) {
        part = recordName(templateOf(p));
      }
      if (!part.empty()) name = part + "::" + name;
    }
    return name;
  }

  static std::string signature(CXCursor c) {
    std::vector<std::string> params;
    const int n = clang_Cursor_getNumArguments(c);
    if (n >= 0) {
      for (int i = 0; i < n; ++i)
        params.push_back(take(clang_getTypeSpelling(
            clang_getCursorType(clang_Cursor_getArgument(c, static_cast<unsigned>(i))))));
    } else {
      clang_visitChildren(
          c,
          [](CXCursor p, CXCursor, CXClientData d) {
            if (clang_getCursorKind(p) == CXCursor_ParmDecl)
              static_cast<std::vector<std::string>*>(d)->push_back(
                  take(clang_getTypeSpelling(clang_getCursorType(p))));
            return CXChildVisit_Continue;
          },
          &params);
    }
    if (clang_getCursorKind(c) != CXCursor_FunctionTemplate &&
        clang_isFunctionTypeVariadic(clang_getCursorType(c)))
      params.push_back("...");
    std::string sig = "(";
    for (size_t i = 0; i < params.size(); ++i) sig += (i > 0 ? ", " : "") + params[i];
    sig += ")";
    if (clang_CXXMethod_isConst(c)) sig += " const";
    return sig;
  }

  // The entity a declaration (or the target of a reference) is, described from this cursor,
  // and its key; an empty key for what is no entity (locals, nameless records, parameters).
  std::string entity(CXCursor c, bool declaring) {
    const CXCursor named = namedAnonymousRecord(c);
    if (!clang_Cursor_isNull(named)) c = named;
    c = templateOf(c);
    CXCursorKind k = clang_getCursorKind(c);
    if (!(isFunction(k) || isTypeDecl(k) || k == CXCursor_VarDecl || k == CXCursor_FieldDecl ||
          k == CXCursor_Namespace || k == CXCursor_MacroDefinition))
      return "";
    if (k != CXCursor_MacroDefinition && local(c)) return "";
    const std::string usr = take(clang_getCursorUSR(c));
    if (usr.empty()) return "";
    std::string key = "u:" + usr;
    if (!declaring && !described.insert(key).second) return key;
    Entity e;
    e.key = key;
    bool internalScope = false;
    e.qual = qualified(c, internalScope);
    e.label = isRecord(k) ? recordName(c) : spelling(c);
    if (e.label.empty() || (k == CXCursor_Namespace && clang_Cursor_isInlineNamespace(c)))
      return "";
    const CXCursor parent = clang_getCursorSemanticParent(c);
    const CXCursorKind pk = clang_getCursorKind(parent);
    const bool member = isRecord(pk);
    if (member) {
      const std::string parentUsr = take(clang_getCursorUSR(templateOf(parent)));
      if (!parentUsr.empty() && !recordName(parent).empty()) e.parent = "u:" + parentUsr;
    }
    if (k == CXCursor_ClassTemplate) k = clang_getTemplateCursorKind(c);
    const CXLinkageKind linkage = clang_getCursorLinkage(c);
    const bool internal = linkage == CXLinkage_Internal || linkage == CXLinkage_UniqueExternal;
    switch (k) {
      case CXCursor_FunctionDecl:
      case CXCursor_FunctionTemplate:
        e.type = member ? Type::Method : Type::Function;
        e.signature = signature(c);
        e.internal = internal && !member;
        if (clang_getCursorKind(c) == CXCursor_FunctionTemplate)
          e.kind = member ? "method template" : "function template";
        else
          e.kind = e.internal ? "static function" : "function";
        break;
      case CXCursor_CXXMethod:
      case CXCursor_ConversionFunction:
        e.type = Type::Method;
        e.signature = signature(c);
        e.kind = clang_CXXMethod_isPureVirtual(c) ? "pure virtual method"
                 : clang_CXXMethod_isVirtual(c)   ? "virtual method"
                 : clang_CXXMethod_isStatic(c)    ? "static method"
                                                  : "method";
        break;
      case CXCursor_Constructor:
        e.type = Type::Method;
        e.signature = signature(c);
        e.kind = "constructor";
        break;
      case CXCursor_Destructor:
        e.type = Type::Method;
        e.signature = signature(c);
        e.kind = clang_CXXMethod_isVirtual(c) ? "virtual destructor" : "destructor";
        break;
      case CXCursor_VarDecl:
        e.type = Type::Variable;
        e.internal = internal && !member;
        e.kind = member ? "static member" : e.internal ? "static variable" : "global variable";
        break;
      case CXCursor_FieldDecl:
        e.type = Type::Field;
        e.kind = "field";
        break;
      case CXCursor_StructDecl:
        e.type = Type::Struct;
        e.kind = clang_getCursorKind(c) == CXCursor_ClassTemplate ? "class template" : "struct";
        break;
      case CXCursor_ClassDecl:
        e.type = Type::Class;
        e.kind = clang_getCursorKind(c) == CXCursor_ClassTemplate ? "class template" : "class";
        break;
      case CXCursor_UnionDecl:
        e.type = Type::Union;
        e.kind = "union";
        break;
      case CXCursor_EnumDecl:
        e.type = Type::Enum;
        e.kind = "enum";
        break;
      case CXCursor_Namespace:
        e.type = Type::Namespace;
        e.kind = "namespace";
        break;
      case CXCursor_MacroDefinition:
        // A macro's name is its own in every file: two files defining one name are told apart
        // by their file, as static functions are.
        e.type = Type::Macro;
        e.internal = true;
        e.kind = clang_Cursor_isMacroFunctionLike(c) ? "function-like macro" : "macro";
        break;
      default:
        e.type = Type::Typedef;
        e.kind = "typedef";
        break;
    }
    // A declaration is located where this cursor is; a referenced entity where its definition
    // is, when this unit has seen one.
    CXCursor at = c;
    if (!declaring) {
      const CXCursor def = clang_getCursorDefinition(c);
      if (!clang_Cursor_isNull(def)) at = def;
    }
    e.definition = clang_isCursorDefinition(at) != 0 || k == CXCursor_MacroDefinition;
    // "int counter;" at file level defines the variable unless another definition turns up.
    e.tentative =
        !e.definition && k == CXCursor_VarDecl && clang_Cursor_hasVarDeclExternalStorage(at) == 0;
    unsigned line = 0;
    if (FileInfo* f = fileAt(clang_getCursorLocation(at), &line)) {
      e.file = f->path;
      e.inRoot = f->inRoot;
    }
    e.line = static_cast<int32_t>(line);
    if ((e.definition || e.tentative) && k != CXCursor_Namespace) {
      const CXSourceRange r = clang_getCursorExtent(at);
      unsigned first = 0, last = 0;
      clang_getExpansionLocation(clang_getRangeStart(r), nullptr, &first, nullptr, nullptr);
      clang_getExpansionLocation(clang_getRangeEnd(r), nullptr, &last, nullptr, nullptr);
      if (last >= first && first > 0) e.loc = static_cast<int32_t>(last - first + 1);
    }
    out.entities.push_back(std::move(e));
    return key;
  }

  // The keys of the classes a declaration is a member of, innermost first.
  static std::vector<std::string> classesAround(CXCursor c) {
    std::vector<std::string> keys;
    for (CXCursor p = clang_getCursorSemanticParent(templateOf(c)); !clang_Cursor_isNull(p);
         p = clang_getCursorSemanticParent(p)) {
      const CXCursorKind k = clang_getCursorKind(p);
      if (k == CXCursor_TranslationUnit || clang_isInvalid(k)) break;
      if (isRecord(k)) keys.push_back("u:" + take(clang_getCursorUSR(templateOf(p))));
    }
    return keys;
  }

  // A reference from the container to what cursor c names.
  void reference(CXCursor c, Context& ctx) {
    if (ctx.container.empty()) return;
    const CXCursorKind k = clang_getCursorKind(c);
    const CXCursor target = clang_getCursorReferenced(c);
    if (clang_Cursor_isNull(target)) return;
    const CXCursorKind tk = clang_getCursorKind(target);
    if (k == CXCursor_CallExpr) {
      if (isFunction(tk)) {
        // A constructor the compiler made sits where its class is named: no call to record.
        if (tk == CXCursor_Constructor &&
            clang_equalLocations(clang_getCursorLocation(target),
                                 clang_getCursorLocation(clang_getCursorSemanticParent(target))))
          return;
        const std::string key = entity(target, false);
        if (key.empty()) return;
        callees.push_back(key);
        fact(extract::relCalls, ctx.container, key, clang_Cursor_isDynamicCall(c) ? 'v' : 0);
      } else if (tk == CXCursor_VarDecl || tk == CXCursor_FieldDecl) {
        // A call through a pointer: of the variable or field that holds it.
        const std::string key = entity(target, false);
        if (!key.empty()) fact(extract::relCalls, ctx.container, key, 'p');
      }
      return;
    }
    if (k == CXCursor_DeclRefExpr || k == CXCursor_MemberRefExpr) {
      if (isFunction(tk)) {
        const std::string key = entity(target, false);
        if (key.empty()) return;
        for (size_t i = callees.size(); i-- > 0;)
          if (callees[i] == key) {
            callees.erase(callees.begin() + static_cast<long>(i));
            return;
          }
        fact(extract::relUses, ctx.container, key);
      } else if (tk == CXCursor_VarDecl && clang_Cursor_hasVarDeclGlobalStorage(target) == 1) {
        fact(extract::relUses, ctx.container, entity(target, false));
      }
      return;
    }
    // TypeRef, TemplateRef
    if (!isTypeDecl(tk)) return;
    const std::string key = entity(target, false);
    for (const auto& e : ctx.enclosing)
      if (e == key) return;
    fact(extract::relReferences, ctx.container, key);
  }

  // The base classes of a class.
  void bases(CXCursor c, Context& ctx) {
    CXCursor base = clang_getTypeDeclaration(clang_getCursorType(c));
    if (clang_Cursor_isNull(base) || clang_getCursorKind(base) == CXCursor_NoDeclFound) {
      // A dependent base (Base<T>) is named by its template.
      clang_visitChildren(
          c,
          [](CXCursor r, CXCursor, CXClientData d) {
            const CXCursorKind rk = clang_getCursorKind(r);
            if (rk == CXCursor_TemplateRef || rk == CXCursor_TypeRef) {
              *static_cast<CXCursor*>(d) = clang_getCursorReferenced(r);
              return CXChildVisit_Break;
            }
            return CXChildVisit_Continue;
          },
          &base);
    }
    if (clang_Cursor_isNull(base)) return;
    fact(extract::relInherits, ctx.container, entity(base, false));
  }

  CXChildVisitResult at(CXCursor c, Context& ctx) {
    const CXCursorKind k = clang_getCursorKind(c);
    if (ctx.top) {
      const FileInfo* f = fileAt(clang_getCursorLocation(c));
      if (f == nullptr || !f->mine) return CXChildVisit_Continue;
    }
    if (k == CXCursor_Namespace) {
      entity(c, true);
      walk(c, ctx);
      return CXChildVisit_Continue;
    }
    if (k == CXCursor_LinkageSpec) {
      walk(c, ctx);
      return CXChildVisit_Continue;
    }
    if (isFunction(k)) {
      if (ctx.inFunction) return CXChildVisit_Continue;
      Context inner{entity(c, true), classesAround(c), false, true};
      if (inner.container.empty()) return CXChildVisit_Continue;
      if (shared.macros && clang_isCursorDefinition(c)) {
        const CXSourceRange r = clang_getCursorExtent(c);
        CXFile f = nullptr, g = nullptr;
        unsigned first = 0, last = 0;
        clang_getExpansionLocation(clang_getRangeStart(r), &f, nullptr, nullptr, &first);
        clang_getExpansionLocation(clang_getRangeEnd(r), &g, nullptr, nullptr, &last);
        if (f != nullptr && f == g) bodies[{f, first}] = {last, inner.container};
      }
      walk(c, inner);
      return CXChildVisit_Continue;
    }
    if (k == CXCursor_VarDecl || k == CXCursor_FieldDecl) {
      if (ctx.inFunction) return CXChildVisit_Recurse;  // a local: its uses are the function's
      const std::string key = entity(c, true);
      // A field's type is named by its class; a variable's by the variable.
      Context inner{k == CXCursor_FieldDecl ? ctx.container : key, ctx.enclosing, false, false};
      walk(c, inner);
      return CXChildVisit_Continue;
    }
    if (isTypeDecl(k) || k == CXCursor_EnumDecl) {
      if (ctx.inFunction) return CXChildVisit_Continue;  // local types are not entities
      if (isTypedef(k) && !clang_Cursor_isNull(namedAnonymousRecord(c))) {
        Context inner = ctx;
        inner.top = false;
        walk(c, inner);  // the record it names is the entity
        return CXChildVisit_Continue;
      }
      const std::string key = entity(c, true);
      if (k == CXCursor_EnumDecl) return CXChildVisit_Continue;
      Context inner{key.empty() ? ctx.container : key, ctx.enclosing, false, false};
      if (!key.empty() && isRecord(k)) inner.enclosing.push_back(key);
      walk(c, inner);
      return CXChildVisit_Continue;
    }
    switch (k) {
      case CXCursor_MacroDefinition:
        if (shared.macros && !clang_Cursor_isMacroBuiltin(c)) entity(c, true);
        return CXChildVisit_Continue;
      case CXCursor_MacroExpansion:
        // Expansions may come before the definitions around them: taken after the walk.
        if (shared.macros) expansions.push_back(c);
        return CXChildVisit_Continue;
      case CXCursor_CXXBaseSpecifier:
        bases(c, ctx);
        return CXChildVisit_Continue;
      case CXCursor_CallExpr:
      case CXCursor_DeclRefExpr:
      case CXCursor_MemberRefExpr:
        reference(c, ctx);
        return CXChildVisit_Recurse;
      case CXCursor_TypeRef:
      case CXCursor_TemplateRef:
        reference(c, ctx);
        return CXChildVisit_Continue;
      case CXCursor_NamespaceRef:
      case CXCursor_CXXAccessSpecifier:
      case CXCursor_UsingDirective:
      case CXCursor_UsingDeclaration:
      case CXCursor_StaticAssert:
        return CXChildVisit_Continue;
      default:
        // Namespace level holds nothing else with facts (macros, inclusion records).
        return ctx.top ? CXChildVisit_Continue : CXChildVisit_Recurse;
    }
  }

  // A macro expanded inside a function's definition: the function uses the macro.
  void expansion(CXCursor c) {
    CXFile f = nullptr;
    unsigned offset = 0;
    clang_getExpansionLocation(clang_getCursorLocation(c), &f, nullptr, nullptr, &offset);
    auto it = bodies.upper_bound({f, offset});
    if (it == bodies.begin()) return;
    --it;
    if (it->first.first != f || offset > it->second.first) return;
    const CXCursor def = clang_getCursorReferenced(c);
    if (clang_Cursor_isNull(def) || clang_Cursor_isMacroBuiltin(def)) return;
    fact(extract::relUses, it->second.second, entity(def, false));
  }

  // The written name of an #include: the text between the quotes or angle brackets at loc.
  std::string written(CXSourceLocation loc) {
    CXFile f = nullptr;
    unsigned offset = 0;
    clang_getExpansionLocation(loc, &f, nullptr, nullptr, &offset);
    size_t size = 0;
    const char* text = f != nullptr ? clang_getFileContents(tu, f, &size) : nullptr;
    if (text == nullptr || offset >= size) return "";
    const char open = text[offset];
    const char close = open == '<' ? '>' : open == '"' ? '"' : 0;
    if (close == 0) return "";
    size_t end = offset + 1;
    while (end < size && text[end] != close && text[end] != '\n') ++end;
    if (end >= size || text[end] != close) return "";
    return std::string(text + offset + 1, end - offset - 1);
  }

  void includes() {
    clang_getInclusions(
        tu,
        [](CXFile included, CXSourceLocation* stack, unsigned depth, CXClientData d) {
          if (depth == 0) return;
          Unit& u = *static_cast<Unit*>(d);
          const FileInfo* from = u.fileAt(stack[0]);
          if (from == nullptr || !from->mine) return;
          const FileInfo* to = u.file(included);
          if (to == nullptr) return;
          if (to->inRoot) {
            u.fact(extract::relInclude, "f:" + from->path, "f:" + to->path);
          } else if (!u.shared.noSystem) {
            std::string name = u.written(stack[0]);
            if (name.empty()) name = to->path;
            u.fact(extract::relInclude, "f:" + from->path, "x:" + name);
          }
        },
        this);
  }
};

CXChildVisitResult visit(CXCursor c, CXCursor, CXClientData data) {
  Visit& v = *static_cast<Visit*>(data);
  return v.unit->at(c, *v.ctx);
}
}  // namespace

namespace astWalk {
void unit(void* index, const extract::Job& job, int unitNo, Shared& shared,
          extract::UnitFacts& out) {
  if (::access(job.file.c_str(), R_OK) != 0) {
    out.failed = true;
    out.diagnostics = job.file + ": cannot read the file: " + std::strerror(errno) + "\n";
    return;
  }
  std::vector<const char*> argv;
  for (const auto& a : job.args) argv.push_back(a.c_str());
  Unit u(job, unitNo, shared, out);
  const CXErrorCode code = clang_parseTranslationUnit2(
      static_cast<CXIndex>(index), job.file.c_str(), argv.data(), static_cast<int>(argv.size()),
      nullptr, 0,
      CXTranslationUnit_KeepGoing |
          (shared.macros ? CXTranslationUnit_DetailedPreprocessingRecord : 0),
      &u.tu);
  if (code != CXError_Success || u.tu == nullptr) {
    out.failed = true;
    out.diagnostics = job.file + ": clang could not parse the file (libclang error " +
                      std::to_string(static_cast<int>(code)) + ")\n";
    return;
  }
  const unsigned count = clang_getNumDiagnostics(u.tu);
  unsigned errors = 0;
  std::string shown;
  for (unsigned i = 0; i < count; ++i) {
    CXDiagnostic d = clang_getDiagnostic(u.tu, i);
    if (clang_getDiagnosticSeverity(d) >= CXDiagnostic_Error && errors++ < shownDiagnostics)
      shown += take(clang_formatDiagnostic(d, clang_defaultDiagnosticDisplayOptions())) + "\n";
    clang_disposeDiagnostic(d);
  }
  if (errors > 0) {
    out.failed = true;
    out.diagnostics = "kalc-extract: " + job.file + ": " + std::to_string(errors) +
                      (errors == 1 ? " error" : " errors") + "; what clang made of it is kept\n" +
                      shown;
  }
  Context top;
  u.walk(clang_getTranslationUnitCursor(u.tu), top);
  u.includes();
  for (const CXCursor& e : u.expansions) u.expansion(e);
  clang_disposeTranslationUnit(u.tu);
}
}  // namespace astWalk
