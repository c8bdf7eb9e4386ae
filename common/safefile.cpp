/*
 * Opens and creates files under the shared temporary folders without following a planted link or
 * waiting on a FIFO. The descriptor functions do the checks, the stream wrappers only turn their
 * descriptors into FILE streams, and wy_own_dir vets a folder before a caller works inside it.
 */
#include "safefile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int wy_create_fresh(const char *path, mode_t mode)
{
    // A folder planted in the way fails the unlink, and so the whole create.
    if (unlink(path) != 0 && errno != ENOENT)
        return -1;
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

extern "C" int wy_open_regular(const char *path, int flags)
{
    // O_NONBLOCK lets the open of a FIFO with no writer return at once; it is cleared again only
    // after fstat shows a regular file.
    int fd = open(path, (flags & O_ACCMODE) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    // EINVAL is what the caller sees for anything that is not a regular file, or when clearing
    // O_NONBLOCK fails.
    int err = EINVAL;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        return fd;
    close(fd);
    errno = err;
    return -1;
}

namespace {

FILE *stream(int fd, const char *mode)
{
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, mode);
    if (!f) {
        // close may overwrite errno, so fdopen's error is saved and put back for the caller.
        int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

} // namespace

extern "C" FILE *wy_fopen_fresh(const char *path) { return stream(wy_create_fresh(path, 0644), "wb"); }

extern "C" FILE *wy_fopen_regular(const char *path) { return stream(wy_open_regular(path, O_RDONLY), "rb"); }

extern "C" int wy_own_dir(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_uid == 0 || st.st_uid == geteuid());
}
