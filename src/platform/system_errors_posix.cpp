// The last-error value of the POSIX rendering, and errno told in the Windows codes that the
// layers above translate.
#include <errno.h>

#include "platform/posix_internal.h"

namespace platform::posix {
namespace {

thread_local std::uint32_t lastErrorValue = 0;

}  // namespace

std::uint32_t lastError() { return lastErrorValue; }

void setLastError(std::uint32_t code) { lastErrorValue = code; }

std::uint32_t systemCodeFromErrno(int error, bool missingIsFolder) {
  switch (error) {
    case ENOENT: return missingIsFolder ? kErrorPathNotFound : kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtect;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EINVAL: return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case EWOULDBLOCK:  // also EAGAIN: a full pipe
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EIO: return kErrorGenFailure;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case EEXIST: return kErrorFileExists;
    case EFBIG: return kErrorFileTooLarge;
    case ENOEXEC: return kErrorBadExeFormat;
    case EBADF: return kErrorInvalidHandle;
    // A socket, or a device without a driver behind it: no file to read.
    case ENXIO:
    case ENODEV: return kErrorBadFileType;
    default: return kErrorInvalidFunction;  // anything else: a code that translates to 75
  }
}

}  // namespace platform::posix
