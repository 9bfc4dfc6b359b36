// factfiles/taparse.cpp: the fact-base readers and writers (not built yet: reported as
// unavailable).
#include <iostream>

#include "factfiles/rsf.h"

namespace KalcModule {
namespace {
void unavailable(const char* word) {
  std::cerr << "***Sorry, '" << word << "' is not available in this build\n";
}
}  // namespace
void getdb(const std::string&, bool clearFirst) { unavailable(clearFirst ? "getdb" : "adddb"); }
void putdb(const std::string&) { unavailable("putdb"); }
void relToFile(NameNum, const std::string&) { unavailable("relToFile"); }
void appendRelToFile(const std::string&, const std::string&) { unavailable("appendRelToFile"); }
void ogetdb(const std::string&, bool clearFirst) { unavailable(clearFirst ? "ogetdb" : "oadddb"); }
void oputdb(const std::string&) { unavailable("oputdb"); }
}  // namespace KalcModule
