// A file layer that fails on purpose, for the damaged-data tests: loaded
// with LD_PRELOAD, it changes what the C library's file calls do for paths
// under the folder VN_FAULT_DIR (absolute), as VN_FAULT says:
//   readonly  every write, creation, removal and rename there fails (EROFS)
//   full:N    N bytes in all may be written there, then the disk is full
//             (a write that does not fit is cut short, the next fails)
//   sync      fsync and fdatasync of files there fail (EIO)
// Everything else goes to the C library as it is.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum { kNone, kReadOnly, kFull, kSync };
enum { kMaxFd = 4096 };

static int mode = -1;
static const char* folder = "";
static size_t folderLength = 0;
static unsigned long long room = 0;  // bytes still free in kFull
static unsigned char watched[kMaxFd];

static void Init(void) {
    if (mode >= 0) return;
    const char* dir = getenv("VN_FAULT_DIR");
    const char* fault = getenv("VN_FAULT");
    mode = kNone;
    if (dir == NULL || dir[0] != '/' || fault == NULL) return;
    folder = dir;
    folderLength = strlen(dir);
    while (folderLength > 1 && folder[folderLength - 1] == '/') --folderLength;
    if (strcmp(fault, "readonly") == 0) {
        mode = kReadOnly;
    } else if (strncmp(fault, "full:", 5) == 0) {
        mode = kFull;
        room = strtoull(fault + 5, NULL, 10);
    } else if (strcmp(fault, "sync") == 0) {
        mode = kSync;
    }
}

// Whether path (absolute, or relative to dirfd or the working folder) lies
// in the folder or is the folder.
static int Under(int dirfd, const char* path) {
    Init();
    if (mode == kNone || path == NULL) return 0;
    char full[8192];
    if (path[0] == '/') {
        strncpy(full, path, sizeof full - 1);
        full[sizeof full - 1] = 0;
    } else {
        char base[4096];
        if (dirfd == AT_FDCWD) {
            if (getcwd(base, sizeof base) == NULL) return 0;
        } else {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            const ssize_t n = readlink(link, base, sizeof base - 1);
            if (n < 0) return 0;
            base[n] = 0;
        }
        snprintf(full, sizeof full, "%s/%s", base, path);
    }
    return strncmp(full, folder, folderLength) == 0 && (full[folderLength] == '/' || full[folderLength] == 0);
}

static int Fail(int error) {
    errno = error;
    return -1;
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

static int Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

static int Opened(int fd, int flags, int under) {
    if (fd >= 0 && fd < kMaxFd) watched[fd] = (unsigned char)(under && (Writes(flags) || mode == kSync));
    return fd;
}

static int OpenAt(const char* real, int dirfd, const char* path, int flags, mode_t perms) {
    const int under = Under(dirfd, path);
    if (under && mode == kReadOnly && Writes(flags)) return Fail(EROFS);
    typedef int (*Fn)(int, const char*, int, ...);
    return Opened(REAL(real, Fn)(dirfd, path, flags, perms), flags, under);
}

#define OPEN_MODE(flags, perms)                                          \
    mode_t perms = 0;                                                    \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                               \
        va_list args;                                                    \
        va_start(args, flags);                                           \
        perms = (mode_t)va_arg(args, int);                               \
        va_end(args);                                                    \
    }

int open(const char* path, int flags, ...) {
    OPEN_MODE(flags, perms)
    return OpenAt("openat", AT_FDCWD, path, flags, perms);
}
int open64(const char* path, int flags, ...) {
    OPEN_MODE(flags, perms)
    return OpenAt("openat64", AT_FDCWD, path, flags, perms);
}
int openat(int dirfd, const char* path, int flags, ...) {
    OPEN_MODE(flags, perms)
    return OpenAt("openat", dirfd, path, flags, perms);
}
int openat64(int dirfd, const char* path, int flags, ...) {
    OPEN_MODE(flags, perms)
    return OpenAt("openat64", dirfd, path, flags, perms);
}
int creat(const char* path, mode_t perms) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, perms); }
int creat64(const char* path, mode_t perms) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, perms); }

// How much of count may be written to fd now; 0 with errno set when none.
static size_t Allowed(int fd, size_t count) {
    Init();
    if (mode != kFull || fd < 0 || fd >= kMaxFd || !watched[fd] || count == 0) return count;
    if (room == 0) {
        errno = ENOSPC;
        return 0;
    }
    const size_t n = count < room ? count : (size_t)room;
    room -= n;
    return n;
}

ssize_t write(int fd, const void* bytes, size_t count) {
    const size_t n = Allowed(fd, count);
    if (n == 0 && count != 0) return -1;
    return REAL("write", ssize_t (*)(int, const void*, size_t))(fd, bytes, n);
}
ssize_t pwrite(int fd, const void* bytes, size_t count, off_t at) {
    const size_t n = Allowed(fd, count);
    if (n == 0 && count != 0) return -1;
    return REAL("pwrite", ssize_t (*)(int, const void*, size_t, off_t))(fd, bytes, n, at);
}
ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t at) {
    const size_t n = Allowed(fd, count);
    if (n == 0 && count != 0) return -1;
    return REAL("pwrite64", ssize_t (*)(int, const void*, size_t, off64_t))(fd, bytes, n, at);
}

int close(int fd) {
    if (fd >= 0 && fd < kMaxFd) watched[fd] = 0;
    return REAL("close", int (*)(int))(fd);
}

static int SyncFails(int fd) {
    Init();
    return mode == kSync && fd >= 0 && fd < kMaxFd && watched[fd];
}
int fsync(int fd) { return SyncFails(fd) ? Fail(EIO) : REAL("fsync", int (*)(int))(fd); }
int fdatasync(int fd) { return SyncFails(fd) ? Fail(EIO) : REAL("fdatasync", int (*)(int))(fd); }

int mkdir(const char* path, mode_t perms) {
    if (Under(AT_FDCWD, path) && mode == kReadOnly) return Fail(EROFS);
    return REAL("mkdir", int (*)(const char*, mode_t))(path, perms);
}
int rename(const char* from, const char* to) {
    if ((Under(AT_FDCWD, from) || Under(AT_FDCWD, to)) && mode == kReadOnly) return Fail(EROFS);
    return REAL("rename", int (*)(const char*, const char*))(from, to);
}
int unlink(const char* path) {
    if (Under(AT_FDCWD, path) && mode == kReadOnly) return Fail(EROFS);
    return REAL("unlink", int (*)(const char*))(path);
}
int remove(const char* path) {
    if (Under(AT_FDCWD, path) && mode == kReadOnly) return Fail(EROFS);
    return REAL("remove", int (*)(const char*))(path);
}
