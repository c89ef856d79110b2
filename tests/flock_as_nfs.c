/* A stand-in for flock, preloaded into the program by the black-box tests, that answers for the
 * files under one folder (NLETTER_FLOCK_FOLDER) as a file system without flock of its own does.
 * NLETTER_FLOCK_ANSWER says which:
 *   nfs       as NFS, which carries flock by byte-range locks: an exclusive lock needs the file
 *             open for writing, a shared one open for reading, else EBADF; the rest is the
 *             real flock's
 *   ENOLCK    every lock refused so (an NFS server without a lock manager); EOPNOTSUPP and
 *             ENOSYS the same way (file systems with no flock at all)
 * Files elsewhere, and unlocking, are the real flock's.
 * With NLETTER_FLOCK_STOP_AT_DRAFT set, the process stops itself (SIGSTOP) once, just after it
 * asked the first lock on one of its drafts, so that a test can do what it likes while that run's
 * draft is there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static int realFlock(int fd, int operation) {
  int (*next)(int, int) = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
  if (!next) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd, operation);
}

/* The open file's path into PATH (of PATH_MAX bytes): 0 where it cannot be told. */
static int pathOf(int fd, char* path) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, PATH_MAX - 1);
  if (length < 0) return 0;
  path[length] = 0;
  return 1;
}

/* Whether the open file's path lies inside the folder. */
static int underFolder(int fd, const char* folder) {
  char path[PATH_MAX];
  if (!pathOf(fd, path)) return 0;
  const size_t size = strlen(folder);
  return strncmp(path, folder, size) == 0 && path[size] == '/';
}

/* Whether the open file's name starts as the program's drafts' do. */
static int isDraft(int fd) {
  char path[PATH_MAX];
  if (!pathOf(fd, path)) return 0;
  const char* name = strrchr(path, '/');
  return name && strncmp(name + 1, "~nletter", 8) == 0;
}

static int answerFor(int fd, int operation);

int flock(int fd, int operation) {
  const int result = answerFor(fd, operation);
  if (!(operation & LOCK_UN) && getenv("NLETTER_FLOCK_STOP_AT_DRAFT") && isDraft(fd)) {
    const int error = errno;
    unsetenv("NLETTER_FLOCK_STOP_AT_DRAFT");
    raise(SIGSTOP);
    errno = error;
  }
  return result;
}

static int answerFor(int fd, int operation) {
  const char* folder = getenv("NLETTER_FLOCK_FOLDER");
  const char* answer = getenv("NLETTER_FLOCK_ANSWER");
  if (!folder || !answer || (operation & LOCK_UN) || !underFolder(fd, folder)) return realFlock(fd, operation);
  if (strcmp(answer, "nfs") == 0) {
    const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
    const int fits = (operation & LOCK_EX) ? mode != O_RDONLY : mode != O_WRONLY;
    if (fits) return realFlock(fd, operation);
    errno = EBADF;
    return -1;
  }
  errno = strcmp(answer, "ENOLCK") == 0       ? ENOLCK
          : strcmp(answer, "EOPNOTSUPP") == 0 ? EOPNOTSUPP
          : strcmp(answer, "ENOSYS") == 0     ? ENOSYS
                                              : EINVAL;
  return -1;
}
