/* A preloaded library that numbers every libc call by which a program changes
 * the file system or makes it durable, and can end the program, fail the call
 * or send the program a signal at any one of them. The crash-point test runs
 * quillbox-cli under it.
 *
 * Environment (read once, at the first counted call):
 *   QB_SHIM_LOG=FILE       append "N call target" for every counted call
 *   QB_SHIM_KILL_AT=N      SIGKILL just before call N runs
 *   QB_SHIM_FAIL_AT=N      call N is not run; it returns -1 with
 *   QB_SHIM_ERRNO=EIO|ENOSPC  this errno (EIO when unset)
 *   QB_SHIM_SIGNAL_AT=N    raise a signal just before call N, then run it
 *   QB_SHIM_SIGNAL=TERM|HUP|QUIT|INT  that signal (TERM when unset)
 *   QB_SHIM_SHUTDOWN_PATH=DIR  a folder on the file system to cut off, for:
 *   QB_SHIM_SHUTDOWN_AT=N  just before call N, shut that file system down
 *                          without flushing its log (what a power cut leaves:
 *                          nothing more reaches the device, and what its log
 *                          had not committed is lost), then SIGKILL
 *   QB_SHIM_SHUTDOWN_AFTER_SYNC=K  the same just after the Kth call that
 *                          makes something durable (fsync, fdatasync, syncfs,
 *                          sync) has returned: the cut that finds a step the
 *                          program took for committed and was not
 *
 * Counted: opens that create, truncate or ask for write access; writes to
 * regular files and folders (a log line to a pipe or terminal is not a change
 * of the file system); everything that truncates, allocates, renames, links,
 * removes, creates folders, changes modes or times, or syncs. The originals
 * are found with dlsym(RTLD_NEXT), so the shim stacks over whatever comes
 * after it (a sanitizer's interceptors included). The shim's own log goes
 * through raw system calls, so it never counts itself. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

/* The shutdown request that ext4 and xfs share (older kernel headers do not
 * name it). */
#ifndef FS_IOC_SHUTDOWN
#define FS_IOC_SHUTDOWN _IOR('X', 125, uint32_t)
#endif
#ifndef FS_SHUTDOWN_FLAGS_NOLOGFLUSH
#define FS_SHUTDOWN_FLAGS_NOLOGFLUSH 0x2
#endif

static atomic_long calls, syncs;
static atomic_int configured;
static long kill_at, fail_at, signal_at, shutdown_at, shutdown_after_sync;
static const char* shutdown_path;
static int fail_errno = EIO, signal_number = SIGTERM;
static const char* log_path;

static long env_number(const char* name) {
  const char* text = getenv(name);
  return text ? strtol(text, NULL, 10) : 0;
}

static void configure(void) {
  if (atomic_load(&configured)) return;
  kill_at = env_number("QB_SHIM_KILL_AT");
  fail_at = env_number("QB_SHIM_FAIL_AT");
  signal_at = env_number("QB_SHIM_SIGNAL_AT");
  shutdown_at = env_number("QB_SHIM_SHUTDOWN_AT");
  shutdown_after_sync = env_number("QB_SHIM_SHUTDOWN_AFTER_SYNC");
  shutdown_path = getenv("QB_SHIM_SHUTDOWN_PATH");
  log_path = getenv("QB_SHIM_LOG");
  const char* e = getenv("QB_SHIM_ERRNO");
  if (e && strcmp(e, "ENOSPC") == 0) fail_errno = ENOSPC;
  const char* s = getenv("QB_SHIM_SIGNAL");
  if (s && strcmp(s, "HUP") == 0) signal_number = SIGHUP;
  if (s && strcmp(s, "QUIT") == 0) signal_number = SIGQUIT;
  if (s && strcmp(s, "INT") == 0) signal_number = SIGINT;
  atomic_store(&configured, 1);
}

/* What a descriptor leads to, through /proc, for the log. */
static void describe_fd(int fd, char* out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = syscall(SYS_readlinkat, AT_FDCWD, link, out, size - 1);
  if (n < 0) {
    snprintf(out, size, "fd %d", fd);
    return;
  }
  out[n] = '\0';
}

static void describe_at(int dirfd, const char* path, char* out, size_t size) {
  if (path == NULL) path = "(null)";
  if (dirfd == AT_FDCWD || path[0] == '/') {
    snprintf(out, size, "%s", path);
    return;
  }
  char folder[1024];
  describe_fd(dirfd, folder, sizeof folder);
  snprintf(out, size, "%s/%s", folder, path);
}

static void log_line(long number, const char* call, const char* target) {
  if (log_path == NULL) return;
  char line[2600];
  const int n = snprintf(line, sizeof line, "%ld %s %s\n", number, call, target);
  if (n <= 0) return;
  const int fd =
      (int)syscall(SYS_openat, AT_FDCWD, log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const ssize_t ignored =
      syscall(SYS_write, fd, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
  (void)ignored;
  syscall(SYS_close, fd);
}

/* Cuts the file system off as a power cut would, and ends the program: a
 * program that went on would only meet errors, and nothing it did could reach
 * the device any more. */
static void cut_power(void) {
  if (shutdown_path != NULL) {
    const int fd =
        (int)syscall(SYS_openat, AT_FDCWD, shutdown_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    uint32_t flags = FS_SHUTDOWN_FLAGS_NOLOGFLUSH;
    if (fd >= 0) syscall(SYS_ioctl, fd, FS_IOC_SHUTDOWN, &flags);
  }
  syscall(SYS_kill, getpid(), SIGKILL);
}

/* Numbers one call. Returns nonzero when the call is to fail instead of
 * running; errno is then set. */
static int point(const char* call, const char* target) {
  configure();
  const int saved = errno;
  const long number = atomic_fetch_add(&calls, 1) + 1;
  log_line(number, call, target);
  if (number == kill_at) syscall(SYS_kill, getpid(), SIGKILL);
  if (number == shutdown_at) cut_power();
  if (number == signal_at) raise(signal_number);
  if (number == fail_at) {
    errno = fail_errno;
    return 1;
  }
  errno = saved;
  return 0;
}

static int point_fd(const char* call, int fd) {
  char target[1024];
  describe_fd(fd, target, sizeof target);
  return point(call, target);
}

static int point_at(const char* call, int dirfd, const char* path) {
  char target[2200];
  describe_at(dirfd, path, target, sizeof target);
  return point(call, target);
}

static int point_two(const char* call, int fd1, const char* p1, int fd2, const char* p2) {
  char a[1100], b[1100], target[2300];
  describe_at(fd1, p1, a, sizeof a);
  describe_at(fd2, p2, b, sizeof b);
  snprintf(target, sizeof target, "%s -> %s", a, b);
  return point(call, target);
}

/* Writes count only on regular files and folders. */
static int changes_storage(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

static int opens_for_change(int flags) {
  return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_ACCMODE) != O_RDONLY ||
         (flags & __O_TMPFILE) == __O_TMPFILE;
}

static int takes_mode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & __O_TMPFILE) == __O_TMPFILE;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

/* ---- opening ---- */

#define OPEN_BODY(name)                                                      \
  mode_t mode = 0;                                                           \
  if (takes_mode(flags)) {                                                   \
    va_list args;                                                            \
    va_start(args, flags);                                                   \
    mode = va_arg(args, mode_t);                                             \
    va_end(args);                                                            \
  }                                                                          \
  if (opens_for_change(flags) && point_at(#name, AT_FDCWD, path)) return -1; \
  return REAL(name)(path, flags, mode)

#define OPENAT_BODY(name)                                                 \
  mode_t mode = 0;                                                        \
  if (takes_mode(flags)) {                                                \
    va_list args;                                                         \
    va_start(args, flags);                                                \
    mode = va_arg(args, mode_t);                                          \
    va_end(args);                                                         \
  }                                                                       \
  if (opens_for_change(flags) && point_at(#name, dirfd, path)) return -1; \
  return REAL(name)(dirfd, path, flags, mode)

EXPORT int open(const char* path, int flags, ...) {
  OPEN_BODY(open);
}
EXPORT int open64(const char* path, int flags, ...) {
  OPEN_BODY(open64);
}
EXPORT int openat(int dirfd, const char* path, int flags, ...) {
  OPENAT_BODY(openat);
}
EXPORT int openat64(int dirfd, const char* path, int flags, ...) {
  OPENAT_BODY(openat64);
}
EXPORT int creat(const char* path, mode_t mode) {
  if (point_at("creat", AT_FDCWD, path)) return -1;
  return REAL(creat)(path, mode);
}
EXPORT int creat64(const char* path, mode_t mode) {
  if (point_at("creat64", AT_FDCWD, path)) return -1;
  return REAL(creat64)(path, mode);
}

/* ---- writing ---- */

EXPORT ssize_t write(int fd, const void* buffer, size_t count) {
  if (changes_storage(fd) && point_fd("write", fd)) return -1;
  return REAL(write)(fd, buffer, count);
}
EXPORT ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (changes_storage(fd) && point_fd("pwrite", fd)) return -1;
  return REAL(pwrite)(fd, buffer, count, offset);
}
EXPORT ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  if (changes_storage(fd) && point_fd("pwrite64", fd)) return -1;
  return REAL(pwrite64)(fd, buffer, count, offset);
}
EXPORT ssize_t writev(int fd, const struct iovec* iov, int count) {
  if (changes_storage(fd) && point_fd("writev", fd)) return -1;
  return REAL(writev)(fd, iov, count);
}
EXPORT ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
  if (changes_storage(fd) && point_fd("pwritev", fd)) return -1;
  return REAL(pwritev)(fd, iov, count, offset);
}
EXPORT ssize_t pwritev64(int fd, const struct iovec* iov, int count, off64_t offset) {
  if (changes_storage(fd) && point_fd("pwritev64", fd)) return -1;
  return REAL(pwritev64)(fd, iov, count, offset);
}
EXPORT ssize_t pwritev2(int fd, const struct iovec* iov, int count, off_t offset, int flags) {
  if (changes_storage(fd) && point_fd("pwritev2", fd)) return -1;
  return REAL(pwritev2)(fd, iov, count, offset, flags);
}
EXPORT ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset,
                               size_t length, unsigned int flags) {
  if (point_fd("copy_file_range", out)) return -1;
  return REAL(copy_file_range)(in, in_offset, out, out_offset, length, flags);
}

/* ---- sizes ---- */

EXPORT int ftruncate(int fd, off_t length) {
  if (point_fd("ftruncate", fd)) return -1;
  return REAL(ftruncate)(fd, length);
}
EXPORT int ftruncate64(int fd, off64_t length) {
  if (point_fd("ftruncate64", fd)) return -1;
  return REAL(ftruncate64)(fd, length);
}
EXPORT int truncate(const char* path, off_t length) {
  if (point_at("truncate", AT_FDCWD, path)) return -1;
  return REAL(truncate)(path, length);
}
EXPORT int truncate64(const char* path, off64_t length) {
  if (point_at("truncate64", AT_FDCWD, path)) return -1;
  return REAL(truncate64)(path, length);
}
EXPORT int fallocate(int fd, int mode, off_t offset, off_t length) {
  if (point_fd("fallocate", fd)) return -1;
  return REAL(fallocate)(fd, mode, offset, length);
}
EXPORT int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
  if (point_fd("fallocate64", fd)) return -1;
  return REAL(fallocate64)(fd, mode, offset, length);
}
/* posix_fallocate reports its error as the return value, not in errno. */
EXPORT int posix_fallocate(int fd, off_t offset, off_t length) {
  if (point_fd("posix_fallocate", fd)) return errno;
  return REAL(posix_fallocate)(fd, offset, length);
}
EXPORT int posix_fallocate64(int fd, off64_t offset, off64_t length) {
  if (point_fd("posix_fallocate64", fd)) return errno;
  return REAL(posix_fallocate64)(fd, offset, length);
}

/* ---- names ---- */

EXPORT int rename(const char* from, const char* to) {
  if (point_two("rename", AT_FDCWD, from, AT_FDCWD, to)) return -1;
  return REAL(rename)(from, to);
}
EXPORT int renameat(int fromfd, const char* from, int tofd, const char* to) {
  if (point_two("renameat", fromfd, from, tofd, to)) return -1;
  return REAL(renameat)(fromfd, from, tofd, to);
}
EXPORT int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) {
  if (point_two("renameat2", fromfd, from, tofd, to)) return -1;
  return REAL(renameat2)(fromfd, from, tofd, to, flags);
}
EXPORT int unlink(const char* path) {
  if (point_at("unlink", AT_FDCWD, path)) return -1;
  return REAL(unlink)(path);
}
EXPORT int unlinkat(int dirfd, const char* path, int flags) {
  if (point_at("unlinkat", dirfd, path)) return -1;
  return REAL(unlinkat)(dirfd, path, flags);
}
EXPORT int remove(const char* path) {
  if (point_at("remove", AT_FDCWD, path)) return -1;
  return REAL(remove)(path);
}
EXPORT int rmdir(const char* path) {
  if (point_at("rmdir", AT_FDCWD, path)) return -1;
  return REAL(rmdir)(path);
}
EXPORT int mkdir(const char* path, mode_t mode) {
  if (point_at("mkdir", AT_FDCWD, path)) return -1;
  return REAL(mkdir)(path, mode);
}
EXPORT int mkdirat(int dirfd, const char* path, mode_t mode) {
  if (point_at("mkdirat", dirfd, path)) return -1;
  return REAL(mkdirat)(dirfd, path, mode);
}
EXPORT int link(const char* from, const char* to) {
  if (point_two("link", AT_FDCWD, from, AT_FDCWD, to)) return -1;
  return REAL(link)(from, to);
}
EXPORT int linkat(int fromfd, const char* from, int tofd, const char* to, int flags) {
  if (point_two("linkat", fromfd, from, tofd, to)) return -1;
  return REAL(linkat)(fromfd, from, tofd, to, flags);
}
EXPORT int symlink(const char* target, const char* path) {
  if (point_at("symlink", AT_FDCWD, path)) return -1;
  return REAL(symlink)(target, path);
}
EXPORT int symlinkat(const char* target, int dirfd, const char* path) {
  if (point_at("symlinkat", dirfd, path)) return -1;
  return REAL(symlinkat)(target, dirfd, path);
}

/* ---- modes and times ---- */

EXPORT int fchmod(int fd, mode_t mode) {
  if (point_fd("fchmod", fd)) return -1;
  return REAL(fchmod)(fd, mode);
}
EXPORT int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
  if (point_at("fchmodat", dirfd, path)) return -1;
  return REAL(fchmodat)(dirfd, path, mode, flags);
}
EXPORT int chmod(const char* path, mode_t mode) {
  if (point_at("chmod", AT_FDCWD, path)) return -1;
  return REAL(chmod)(path, mode);
}
EXPORT int futimens(int fd, const struct timespec times[2]) {
  if (point_fd("futimens", fd)) return -1;
  return REAL(futimens)(fd, times);
}
EXPORT int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) {
  /* A null path sets the times of dirfd itself, although the header says the
   * path is never null; the volatile copy keeps the compiler from trusting it. */
  const char* volatile given = path;
  if (given == NULL ? point_fd("utimensat", dirfd) : point_at("utimensat", dirfd, path)) return -1;
  return REAL(utimensat)(dirfd, path, times, flags);
}

/* ---- durability ---- */

/* Extended attributes: a decrypted file that nothing verifies carries one. */
EXPORT int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  if (point_fd("fsetxattr", fd)) return -1;
  return REAL(fsetxattr)(fd, name, value, size, flags);
}
EXPORT int fremovexattr(int fd, const char* name) {
  if (point_fd("fremovexattr", fd)) return -1;
  return REAL(fremovexattr)(fd, name);
}

/* Counts a call that made something durable, once it has returned. */
static int synced(int result) {
  const int saved = errno;
  if (atomic_fetch_add(&syncs, 1) + 1 == shutdown_after_sync) cut_power();
  errno = saved;
  return result;
}

EXPORT int fsync(int fd) {
  if (point_fd("fsync", fd)) return -1;
  return synced(REAL(fsync)(fd));
}
EXPORT int fdatasync(int fd) {
  if (point_fd("fdatasync", fd)) return -1;
  return synced(REAL(fdatasync)(fd));
}
EXPORT int syncfs(int fd) {
  if (point_fd("syncfs", fd)) return -1;
  return synced(REAL(syncfs)(fd));
}
EXPORT int sync_file_range(int fd, off64_t offset, off64_t length, unsigned int flags) {
  if (point_fd("sync_file_range", fd)) return -1;
  return REAL(sync_file_range)(fd, offset, length, flags);
}
/* sync() cannot fail, so a failure asked for there is not injected: the call
 * is only numbered (and may be the one killed or signalled at). */
EXPORT void sync(void) {
  point("sync", "(every file system)");
  REAL(sync)();
  synced(0);
}
