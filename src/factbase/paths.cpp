// factbase/paths.cpp: the working directory and relative file names.
#include "factbase/paths.h"

#include <unistd.h>

#include <cstdlib>

namespace Paths {
std::string workingDirectory() {
  std::string dir;
  // On failure dir stays empty and becomes "/" below.
  if (char* cwd = ::getcwd(nullptr, 0)) {
    dir = cwd;
    std::free(cwd);
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool isAbsolute(const std::string& name) {
  // name[1] == ':' lets "c:" count as absolute; a lone "/" does not, as the size must exceed 1.
  return name.size() > 1 && (name[0] == '/' || name[1] == ':');
}

std::string directoryPart(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] != '/' && name[end - 1] != '\\' && name[end - 1] != ':') --end;
  return name.substr(0, end);
}
}  // namespace Paths
