// A recorder of the calls that make a replacement durable, loaded into a
// program with LD_PRELOAD: every write, fsync, fdatasync and close of a
// file, and every rename, under the folder BESEDKA_SYNC_FOLDER names, is
// appended as a line to the file BESEDKA_SYNC_LOG names, then done as the
// system does it:
//
//   write /tmp/x/Base/.Words.Dat.k3x9qa.tmp
//   fsync /tmp/x/Base/.Words.Dat.k3x9qa.tmp
//   close /tmp/x/Base/.Words.Dat.k3x9qa.tmp
//   rename /tmp/x/Base/.Words.Dat.k3x9qa.tmp /tmp/x/Base/Words.Dat
//   fsync /tmp/x/Base
//
// A descriptor is named by the file it is open on (/proc/self/fd); a
// renamed path by its folder made absolute and free of links.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The file a descriptor is open on, or empty.
std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t size = ::readlink(link, path, sizeof path - 1);
  return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : std::string();
}

// A path with its folder resolved: the file itself may be gone (a rename's
// source, after it).
std::string Absolute(const char* name) {
  std::string path = name;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return path;
  return std::string(resolved) + "/" + file;
}

bool Watched(const std::string& path) {
  const char* folder = ::getenv("BESEDKA_SYNC_FOLDER");
  return folder != nullptr && *folder != '\0' && path.rfind(folder, 0) == 0;
}

// Appends the line to the log, past this library's own write.
void Record(const std::string& line) {
  const char* log = ::getenv("BESEDKA_SYNC_LOG");
  if (log == nullptr) return;
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, log,
                                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd < 0) return;
  const std::string text = line + "\n";
  [[maybe_unused]] const long written = ::syscall(SYS_write, fd, text.data(), text.size());
  ::syscall(SYS_close, fd);
}

void RecordDescriptor(const char* what, int fd) {
  const std::string path = PathOf(fd);
  if (Watched(path)) Record(std::string(what) + " " + path);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  RecordDescriptor("write", fd);
  return next(fd, data, size);
}

int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  RecordDescriptor("fsync", fd);
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = Next<int (*)(int)>("fdatasync");
  RecordDescriptor("fdatasync", fd);
  return next(fd);
}

int close(int fd) {
  static const auto next = Next<int (*)(int)>("close");
  RecordDescriptor("close", fd);
  return next(fd);
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  const std::string source = Absolute(from);
  const std::string target = Absolute(to);
  if (Watched(source) || Watched(target)) Record("rename " + source + " " + target);
  return next(from, to);
}

}  // extern "C"
