// extract/extract.h: kalc-extract, facts from C and C++ code through libclang, and the promises
// its fact bases keep.
//
// Entities and their names
// - Folders and files under the root are named by their path with the root's own name first:
//   the root /home/u/proj gives "proj", "proj/src", "proj/src/a.c" (--root-name gives the
//   root another name). Symbolic links are resolved first, so a file has one name however it
//   was reached.
// - Everything else is named by its qualified name, namespaces and classes first, joined by
//   "::": "main", "ns::Klass::method", "ns::Klass::field". Anonymous namespaces and inline
//   namespaces add nothing to the name. A struct defined without a name by a typedef
//   (typedef struct { ... } point;) is the struct entity "point"; the typedef is not another.
// - One declaration seen from several translation units is one entity: entities are told apart
//   by clang's USR, never by their text.
// - Where a name would denote two entities it is made unique, in this order, each step only
//   among the entities that still share a name:
//   1. a function or variable of internal linkage (static, or in an anonymous namespace), and
//      a macro (--macros), gets its file in front, with a colon: "proj/src/a.c:helper";
//   2. functions and methods get their parameter types: "f(int)", "f(double)",
//      "ns::K::get() const";
//   3. a struct, union or enum sharing its name with something else (a typedef, a function)
//      gets its keyword: "struct node" beside the typedef "node";
//   4. what still collides gets " #2", " #3", ... in the order of the USRs.
//   So a name carries a signature only where overloads need one.
// - An instance of a template (a call of max<int>, a member of vector<int>) is its template.
// - Entities declared only outside the root (the C library, the C++ library) keep their
//   qualified name and appear only as the target of facts; they have no $INSTANCE, no
//   attributes and no place in contain. --no-system leaves out every fact that names one.
// - Local variables, parameters and types local to a function are not entities.
//
// Relations
// - contain P C: the folder tree from the root (folders contain folders and files); a file
//   contains what it defines outside any class (functions, global variables, types, and the
//   members of namespaces defined in it; a function or variable only declared in the tree is
//   in the file that declares it); a class, struct or union contains its members (methods,
//   fields, static members, nested types), wherever they are defined. contain is a tree: one
//   parent per entity. A namespace spans files, so it is an entity of its own ($INSTANCE
//   Namespace) outside the tree.
// - include F G: file F has an #include that opened G. G is named as a file of the tree when it
//   lies under the root, else as written between the quotes or angle brackets ("stdio.h").
// - calls X Y: the body of X (a function or method, or the initializer of a variable) calls Y,
//   resolved to the declaration called through overloads, templates and namespaces, also for
//   operators and constructors written in the code. A virtual call is a call of the method the
//   code names; a call through a function pointer held in a global variable or a field is a call
//   of that variable or field. In TA the edge carries the attribute dispatch=virtual or
//   dispatch=pointer. Calls through local pointers or parameters are left out.
// - uses X V: X reads or writes V, a global variable or a static member; or X takes the address
//   of function V without calling it (an initializer or argument naming it); or, with --macros,
//   the definition of function X expands macro V.
// - references X T: X (a function, method, type or variable) names type T (a struct, class,
//   union, enum, typedef or class template) in its declaration or body; a member's references
//   to the classes that contain it are left out.
// - inherits C B: class C has the base class B.
// - $INSTANCE E T: T is one of Dir, File, Function, Method, Variable, Field, Class, Struct,
//   Union, Enum, Typedef, Namespace (and Macro with --macros).
//
// Attributes (TA only): file (the file entity of the definition, else of the first
// declaration), line, loc (lines the definition spans, "int n;" at file level included; none
// for a declaration), kind (a word or two: "function", "static function", "method", "virtual
// method", "constructor", "field", "global variable", "struct", "class template", "source",
// "header", "folder", ...) and label, the short name the tree display shows ("helper" under
// its file).
//
// A header's facts are taken from the first translation unit that opens it (in any order the
// threads reach it); a header that reads differently under different macros shows the reading
// of that unit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace extract {
// One file to parse: its absolute path, the folder its command ran in, and the arguments for
// the parser (compiler name, output and dependency options taken out).
struct Job {
  std::string file;
  std::string directory;
  std::vector<std::string> args;
};

// The relations, in the order they are written after $INSTANCE and contain.
enum Rel : uint8_t { relInclude, relCalls, relUses, relReferences, relInherits, relCount };
extern const char* const relNames[relCount];

// An entity as one translation unit saw it; key is "u:" + USR.
enum class Type : uint8_t {
  Dir,
  File,
  Function,
  Method,
  Variable,
  Field,
  Class,
  Struct,
  Union,
  Enum,
  Typedef,
  Namespace,
  Macro
};
const char* typeName(Type t);

struct Entity {
  std::string key;
  Type type = Type::Function;
  std::string qual;       // qualified name
  std::string label;      // short name
  std::string kind;       // the kind attribute
  std::string file;       // absolute path of the file of the location below
  std::string parent;     // key of the containing class, empty for a file-level entity
  std::string signature;  // "(int, double)" for functions and methods, else empty
  int32_t line = 0, loc = 0;
  bool definition = false, internal = false, inRoot = false;
  bool tentative = false;  // a variable declared without extern and not defined elsewhere
};

// A fact between two keys: "u:" + USR for an entity, "f:" + absolute path for a file of the
// tree, "x:" + the name written for a file outside it. dispatch: 0, 'v' virtual, 'p' pointer.
struct Fact {
  Rel rel;
  char dispatch;
  std::string src, trg;
  bool operator<(const Fact& o) const;
};

// What one translation unit gave.
struct UnitFacts {
  std::vector<Entity> entities;
  std::vector<Fact> facts;
  std::vector<std::string> files;  // absolute paths of the files of the tree it opened
  std::string diagnostics;         // clang's first errors, empty when it parsed cleanly
  bool failed = false;
};

// Whether path lies at or under root (both absolute and normalized).
bool under(const std::string& path, const std::string& root);
}  // namespace extract
