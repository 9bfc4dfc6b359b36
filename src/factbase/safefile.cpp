// factbase/safefile.cpp: replacing files through a temporary in the same folder.
#include "factbase/safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "factbase/paths.h"

namespace {
// The temporaries in being, for the signal handler: it may only read fixed storage. A slot is
// filled and emptied with the signals blocked, so the handler never sees half a name.
constexpr int slotCount = 8;
constexpr size_t slotSize = 4096;
char slotName[slotCount][slotSize];
volatile sig_atomic_t slotUsed[slotCount];
int slotsInUse = 0;

constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int caughtCount = sizeof(caught) / sizeof(caught[0]);
struct sigaction previous[caughtCount];
bool installed[caughtCount];

// Removes the temporaries, then lets the signal do what it did before: the default action ends
// the program with the signal's status, as if no file had been open.
void onSignal(int sig) {
  const int saved = errno;
  for (int i = 0; i < slotCount; ++i)
    if (slotUsed[i]) ::unlink(slotName[i]);
  for (int i = 0; i < caughtCount; ++i)
    if (caught[i] == sig && installed[i]) {
      sigaction(sig, &previous[i], nullptr);
      installed[i] = false;
    }
  raise(sig);  // blocked until this handler returns
  errno = saved;
}

// A program that ends in the middle of a write (an error that ends it) leaves no temporary.
void removeAll() {
  for (int i = 0; i < slotCount; ++i)
    if (slotUsed[i]) ::unlink(slotName[i]);
}

sigset_t caughtSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : caught) sigaddset(&set, sig);
  return set;
}

// Records a temporary; the handlers are in place while any is recorded. A signal the program
// ignores stays ignored.
int keepSlot(const std::string& name) {
  if (name.size() >= slotSize) return -1;
  const sigset_t set = caughtSet();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &set, &old);
  int slot = -1;
  for (int i = 0; i < slotCount && slot < 0; ++i)
    if (!slotUsed[i]) slot = i;
  static bool atExit = false;
  if (!atExit) atExit = std::atexit(removeAll) == 0;
  if (slot >= 0) {
    std::memcpy(slotName[slot], name.c_str(), name.size() + 1);
    slotUsed[slot] = 1;
    if (slotsInUse++ == 0)
      for (int i = 0; i < caughtCount; ++i) {
        struct sigaction ours {};
        ours.sa_handler = onSignal;
        sigemptyset(&ours.sa_mask);
        sigaction(caught[i], nullptr, &previous[i]);
        installed[i] =
            previous[i].sa_handler != SIG_IGN && sigaction(caught[i], &ours, nullptr) == 0;
      }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return slot;
}

void dropSlot(const std::string& name) {
  const sigset_t set = caughtSet();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &set, &old);
  for (int i = 0; i < slotCount; ++i)
    if (slotUsed[i] && name == slotName[i]) {
      slotUsed[i] = 0;
      if (--slotsInUse == 0)
        for (int k = 0; k < caughtCount; ++k)
          if (installed[k]) {
            sigaction(caught[k], &previous[k], nullptr);
            installed[k] = false;
          }
      break;
    }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The file a name stands for once its links are followed, even a link to a file not yet made.
std::string followLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string to(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<size_t>(n) >= to.size()) return path;
    to.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = Paths::fromRoot(to) || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  return path;
}

// The temporaries of a target are named "." + its name + ".kalc-" + the writing process's
// number + "-" + six random characters, in the target's folder. A name too long for that is cut
// and followed by a hash of the whole name, so the temporary's name stays within the system's
// limit (255). The start is the same for every write to the target.
std::string tempPrefix(const std::string& base) {
  constexpr size_t longest = 200;
  if (base.size() <= longest) return "." + base + ".kalc-";
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : base) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return "." + base.substr(0, longest) + "~" + hex + ".kalc-";
}

// Removes the temporaries of the same target that a process left when it was killed (SIGKILL
// leaves no chance to remove them): those whose process no longer runs.
void removeStale(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6) continue;
    long long pid = 0;
    bool digits = true;
    for (const char c : rest.substr(0, dash)) {
      digits = digits && c >= '0' && c <= '9' && pid < (1LL << 40);
      pid = pid * 10 + (c - '0');
    }
    if (!digits || pid <= 0 || pid == self) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      ::unlink((folder + std::string(name)).c_str());
  }
  ::closedir(dir);
}

bool openInPlace(safeFile::Output& out, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  out.fd = ::open(out.target.c_str(), flags, 0666);
  return out.fd >= 0;
}

void fail(safeFile::Output& out) {
  if (out.error == 0) out.error = errno != 0 ? errno : EIO;
}
}  // namespace

namespace safeFile {
void init() {}

bool open(const std::string& name, Output& out, bool append) {
  out = Output{};
  out.target = followLinks(name);
  struct stat info;
  const bool exists = ::stat(out.target.c_str(), &info) == 0;
  if (append || (exists && !S_ISREG(info.st_mode))) return openInPlace(out, append);
  // Renaming over a file needs only the folder's permission: a file its owner made read-only
  // would be replaced where opening it to write is refused. Refused here the same way.
  if (exists && ::faccessat(AT_FDCWD, out.target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  const size_t slash = out.target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : out.target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? out.target : out.target.substr(slash + 1);
  const std::string prefix = tempPrefix(base);
  removeStale(folder, prefix);
  std::string temp = folder + prefix + std::to_string(::getpid()) + "-XXXXXX";
  // Blocked from the moment the temporary exists until the handler knows its name.
  const sigset_t set = caughtSet();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &set, &old);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    // A folder closed to new files may still hold a file open to writing.
    if (why == EACCES || why == EPERM) return openInPlace(out, false);
    errno = why;
    return false;
  }
  keepSlot(temp);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  out.fd = fd;
  out.temp = temp;
  mode_t mode = 0;
  if (exists) {
    mode = info.st_mode & 07777;
    // Only a privileged writer can keep another owner; the others get the file as their own.
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
      [[maybe_unused]] const int owned = ::fchown(fd, info.st_uid, info.st_gid);
    }
  } else {
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
  }
  if (::fchmod(fd, mode) != 0) {
    const int why = errno;
    finish(out, false);
    errno = why;
    return false;
  }
  return true;
}

bool write(Output& out, const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t put = ::write(out.fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      fail(out);
      return false;
    }
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

std::FILE* stream(Output& out) {
  if (out.file == nullptr && out.fd >= 0) out.file = ::fdopen(out.fd, "wb");
  return out.file;
}

std::string reasonLine(int error) {
  return std::string("    Reason: ") + std::strerror(error != 0 ? error : EIO) + "\n";
}

bool finish(Output& out, bool ok) {
  errno = 0;
  if (!ok) fail(out);
  if (out.file != nullptr) {
    if (std::fflush(out.file) != 0 || std::ferror(out.file)) fail(out);
    if (!out.temp.empty() && out.error == 0 && ::fsync(out.fd) != 0) fail(out);
    if (std::fclose(out.file) != 0) fail(out);
  } else if (out.fd >= 0) {
    if (!out.temp.empty() && out.error == 0 && ::fsync(out.fd) != 0) fail(out);
    if (::close(out.fd) != 0) fail(out);
  }
  out.file = nullptr;
  out.fd = -1;
  if (!out.temp.empty()) {
    if (out.error == 0 && ::rename(out.temp.c_str(), out.target.c_str()) != 0) fail(out);
    if (out.error != 0) ::unlink(out.temp.c_str());
    dropSlot(out.temp);
    out.temp.clear();
  }
  return out.error == 0;
}
}  // namespace safeFile
