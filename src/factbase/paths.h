// factbase/paths.h: module Paths, the few operations on file names that the readers and the
// interpreter share: the working directory and the resolution of relative names.
#pragma once
#include <string>

namespace Paths {
// The working directory as the platform gives it, always ending with "/" (just "/" when it
// cannot be had).
std::string workingDirectory();
// dir and name joined by one "/": none is added when dir is empty or already ends with one.
std::string join(const std::string& dir, const std::string& name);
// Whether name is absolute: it begins with "/" or has a drive letter ("c:...").
bool isAbsolute(const std::string& name);
// Whether name begins with "/" (the root alone too): the strict test, where a drive letter
// means nothing.
inline bool fromRoot(const std::string& name) { return !name.empty() && name[0] == '/'; }
// The name with characters removed from its end until it ends with "/", "\" or ":" (empty
// when it has none of them).
std::string directoryPart(const std::string& name);
}  // namespace Paths
