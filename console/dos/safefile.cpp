// The new content is written into a fresh file beside the target and renamed over it:
// rename(2) swaps the directory entry atomically, so there is no moment at which the target is
// missing or half written. No fsync: this guards against the program dying and the disk
// filling, which is what happens in practice, and keeps the rewrite at every window drawing
// cheap.
#include "console/dos/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/hosterror.h"
#include "console/error.h"

namespace zavo {

namespace {

constexpr int kReplacementTries = 100;  // fresh names tried before giving up

// Every name used here lies in a folder found already, so a missing entry means the folder
// went: "Path not found", where opening a name would say "File not found".
[[noreturn]] void raiseReplaceError(int error) {
  raiseHostError(error == ENOENT ? ENOTDIR : error);
}

// The file to replace: an entry of its folder's descriptor, past every link (followed by hand
// and only inside the drives), so the replacement lands beside the file the links point to, on
// the same file system, and nothing is done by a name that could lead elsewhere.
struct Target {
  HostEntry entry;
  bool exists = false;
  struct stat info {};
  int folder() const { return entry.folder.fd.get(); }
  const char* name() const { return entry.name.c_str(); }
};

Target findTarget(std::string_view name) {
  Target target{resolveDosEntry(name)};
  if (target.entry.name == ".") raiseError(kPathFileAccessError);
  if (::fstatat(target.folder(), target.name(), &target.info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) raiseReplaceError(errno);
    return target;  // a new file, or a link to one that is not there yet
  }
  target.exists = true;
  // A link here was put in the place of the file since it was resolved.
  if (S_ISLNK(target.info.st_mode)) raiseError(kPathNotFound);
  return target;
}

// Whether the file holds exactly `bytes`; any doubt (it cannot be read) says no.
bool holdsAlready(const Target& target, std::string_view bytes) {
  if (size_t(target.info.st_size) != bytes.size()) return false;
  const int fd = ::openat(target.folder(), target.name(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // One byte more is asked for, so that a file that grew since it was looked at tells; a
  // regular file that gives less than asked has ended, with no read needed to confirm it.
  std::string held(bytes.size() + 1, '\0');
  size_t got = 0;
  while (got < held.size()) {
    const ssize_t done = ::read(fd, held.data() + got, held.size() - got);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    got += size_t(done);
    if (got == bytes.size()) break;
  }
  ::close(fd);
  return got == bytes.size() && std::string_view(held).substr(0, got) == bytes;
}

// Creates a file of a name nobody uses yet, in the target's folder. O_EXCL refuses every name
// that exists (a file, a folder, a link), so nothing of the user's is ever opened or replaced.
// -1 with errno when the folder refuses it.
int createReplacement(const Target& target, std::string& created) {
  static unsigned serial = 0;
  const std::string stem = "." + target.entry.name + "." + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < kReplacementTries; ++attempt) {
    created = stem + std::to_string(++serial);
    const int fd = ::openat(target.folder(), created.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  raiseError(kPathFileAccessError);
}

// The replaced file keeps its permissions and, where the host allows it, its owner.
void keepAttributes(int fd, const Target& target) {
  if (!target.exists) return;
  ::fchmod(fd, target.info.st_mode & 07777);
  if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
    if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
      // Only a privileged program may give a file away: the owner becomes ours, as on a copy.
    }
  }
}

// Writes every byte; the host's error when it could not, else 0.
int writeAll(int fd, std::string_view bytes) {
  int error = 0;
  while (!bytes.empty() && !error) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0)
      error = errno;
    else if (done == 0)
      error = ENOSPC;
    else
      bytes.remove_prefix(size_t(done));
  }
  return error;
}

// Writes everything; on any failure the new file is removed again and the error raised.
void writeReplacement(int fd, const Target& target, const std::string& created,
                      std::string_view bytes) {
  int error = writeAll(fd, bytes);
  // Some file systems report a full disk only when the file is closed.
  if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
  if (error) {
    ::unlinkat(target.folder(), created.c_str(), 0);
    raiseReplaceError(error);
  }
}

// A folder the user may not write to can hold a file the user may: no replacement can be made
// beside it, so the file is written where it is, as the program's own output channels write
// (emptied, written, flushed to the disk). Only here can a kill in the middle cost the old
// content, which a plain write would risk as well.
void writeInPlace(const Target& target, std::string_view bytes) {
  const int fd = ::openat(target.folder(), target.name(),
                          O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) raiseReplaceError(errno);
  int error = writeAll(fd, bytes);
  if (!error && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
  if (error) raiseReplaceError(error);
}

}  // namespace

void replaceFileContent(std::string_view name, std::string_view bytes) {
  const Target target = findTarget(name);
  if (target.exists) {
    if (!S_ISREG(target.info.st_mode)) raiseError(kPathFileAccessError);
    // A rename asks only the folder; a plain write would ask the file itself.
    if (::faccessat(target.folder(), target.name(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
      raiseReplaceError(errno);
    if (holdsAlready(target, bytes)) return;
  }
  std::string created;
  const int fd = createReplacement(target, created);
  if (fd < 0) {
    if ((errno == EACCES || errno == EPERM) && target.exists) return writeInPlace(target, bytes);
    raiseReplaceError(errno);
  }
  keepAttributes(fd, target);
  writeReplacement(fd, target, created, bytes);
  if (::renameat(target.folder(), created.c_str(), target.folder(), target.name()) != 0) {
    const int error = errno;
    ::unlinkat(target.folder(), created.c_str(), 0);
    raiseReplaceError(error);
  }
}

}  // namespace zavo
