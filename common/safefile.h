// Files under the shared temporary folders (/tmp, /var/tmp), which anyone on
// the box may write: a link or a FIFO planted where a program expects its own
// file must never be written through, read through or waited on. Paths are
// host paths (system root already applied).
#ifndef WY_COMMON_SAFEFILE_H
#define WY_COMMON_SAFEFILE_H

#include <stdio.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

// A new, empty regular file at `path`, open for writing: whatever lay there
// (a link, a FIFO, an old file) is removed first, and the create neither
// follows a link nor accepts a file that appears in between. Returns the
// descriptor (close-on-exec), or -1 with errno set.
int wy_create_fresh(const char *path, mode_t mode);

// `path` opened with `flags` (O_RDONLY or O_RDWR, nothing created) when it is
// a regular file itself: a link is not followed and the open of a FIFO does
// not wait. Returns the descriptor (blocking again, close-on-exec), or -1 with
// errno set (ELOOP for a link, EINVAL for anything but a regular file).
int wy_open_regular(const char *path, int flags);

// The same two as streams ("wb" and "rb"); NULL with errno set on failure.
FILE *wy_fopen_fresh(const char *path);
FILE *wy_fopen_regular(const char *path);

// True when `path` is a folder itself (not a link to one) owned by root or by
// this process's user, so that nobody else can have placed files in it.
int wy_own_dir(const char *path);

#ifdef __cplusplus
}
#endif

#endif
