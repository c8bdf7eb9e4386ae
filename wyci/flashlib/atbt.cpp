/*
 * Keeps a one-byte flag in a file under /tmp. atbt_get returns the file's first byte, or 0 when
 * the file cannot be opened or is empty, so a stored 0 reads the same as no file. atbt_set writes
 * one byte through wy_fopen_fresh and returns 1 only if the write, the flush and the close all
 * succeed.
 */
#include "flashlib.h"

#include <limits.h>
#include <stdio.h>

#include "flashio.h"
#include "safefile.h"
#include "sysroot.h"

namespace {

constexpr char kArmFile[] = "/tmp/vorna_atbt";

void open_error()
{
    printf("Open file error!!\n");
    printf("\nERROR\n");
}

} // namespace

extern "C" int atbt_get(void)
{
    char path[PATH_MAX];
    wy::File f(wy_path(path, sizeof path, kArmFile) ? wy_fopen_regular(path) : nullptr);
    if (!f) {
        open_error();
        return 0;
    }
    int c = fgetc(f.get());
    return c == EOF ? 0 : c;
}

extern "C" int atbt_set(unsigned char value)
{
    char path[PATH_MAX];
    FILE *f = wy_path(path, sizeof path, kArmFile) ? wy_fopen_fresh(path) : nullptr;
    if (!f) {
        open_error();
        return 0;
    }
    // A flag that silently stayed armed would let the next write through.
    bool ok = fputc(value, f) != EOF && fflush(f) == 0;
    // The close result counts too, since buffered data can still fail to reach the file there.
    if (fclose(f) != 0)
        ok = false;
    if (!ok) {
        printf("Write file error!!\n");
        printf("\nERROR\n");
        return 0;
    }
    return 1;
}
