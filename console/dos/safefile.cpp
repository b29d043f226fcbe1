#include "console/dos/safefile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "console/dos/dosnames.h"
#include "console/error.h"

namespace zavo {

namespace {

int errorNumberFor(const std::error_code& code) {
  switch (code.value()) {
    case ENOENT:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return kDeviceIoError;
  }
}

}  // namespace

void replaceFile(std::string_view replacement, std::string_view target) {
  const std::filesystem::path from = resolveDosName(replacement);
  const std::filesystem::path to = resolveDosName(target);
  // rename(2) swaps the directory entry atomically: there is no moment at which `target` is
  // missing or half written. No fsync: this guards against the program dying, which is what
  // happens in practice, and keeps the rewrite at every window drawing cheap.
  std::error_code failure;
  std::filesystem::rename(from, to, failure);
  if (failure) raiseError(errorNumberFor(failure));
}

}  // namespace zavo
