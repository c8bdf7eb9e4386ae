// The configuration-file writers: the compressed file under /tmp and the
// bare block stream of one file into another.
#include "flashlib.h"
#include "cfgbytes.h"
#include "flashio.h"
#include "safefile.h"
#include "sysroot.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using cfgbytes::File;
using cfgbytes::HeapBytes;
using cfgbytes::zalloc;
using flashio::host_path;

// On success these bytes, terminator included, are copied into outPath, which must hold sizeof
// kTmpCompress bytes.
constexpr char kTmpCompress[] = "/tmp/tmp_compress";
constexpr size_t kPathMax = 512;

// A zero-length write counts as written without calling fwrite.
bool write_all(FILE *f, const void *data, size_t n)
{
    return n == 0 || fwrite(data, 1, n, f) == n;
}

} // namespace

// The encoder rewrites buf and leaves the stream length in *len; the file gets the header plus
// that many bytes, so buf must hold CFG_COMPRESSED_HEADER_SIZE + *len bytes. Returns 1 on success,
// 0 on any failure.
extern "C" int vr_compressCfgBufferToFile(char *outPath, char *buf, uint32_t *len)
{
    static const char kName[] = "vr_compressCfgBufferToFile";
    if (vr_configFileLzEncoder(buf, len) != 0) {
        printf("%s: lz encode error!\n", kName);
        return 0;
    }
    char path[kPathMax];
    File f(wy_path(path, sizeof path, kTmpCompress) ? wy_fopen_fresh(path) : nullptr);
    if (!f) {
        printf("%s: open file %s error!\n", kName, kTmpCompress);
        return 0;
    }
    bool written = write_all(f.get(), buf, size_t(*len) + CFG_COMPRESSED_HEADER_SIZE);
    // release hands the stream to fclose so File does not close it again; a failed close counts as
    // a failed write.
    if (fclose(f.release()) != 0)
        written = false;
    if (!written) {
        printf("%s: write file %s error!\n", kName, kTmpCompress);
        return 0;
    }
    if (outPath)
        memcpy(outPath, kTmpCompress, sizeof kTmpCompress);
    return 1;
}

// Returns -1 on every failure and the compressor's result, 0, on success; the first argument is
// ignored.
extern "C" int compressCfgFileToFile(int unused, const char *inPath, const char *outPath)
{
    (void)unused;
    if (!inPath || !outPath) {
        printf("Error: no file name. Aborted.\n\n");
        return -1;
    }
    HeapBytes output = zalloc(CFG_MAX_STREAM_LEN);
    if (!output) {
        printf("compressCfgFileToFile: fastlz calloc compressed buffer fail!\n");
        return -1;
    }
    char in_path[kPathMax];
    char out_path[kPathMax];
    struct stat st;
    File in(host_path(in_path, sizeof in_path, inPath) ? wy_fopen_regular(in_path) : nullptr);
    // The size comes from the opened stream itself; sizes above UINT32_MAX are refused because
    // every length here is 32-bit.
    if (!in || fstat(fileno(in.get()), &st) != 0 || uint64_t(st.st_size) > UINT32_MAX) {
        printf("Error: stat error.\n");
        return -1;
    }
    uint32_t size = uint32_t(st.st_size);
    HeapBytes input = zalloc(size);
    if (!input) {
        printf("compressCfgFileToFile: calloc input buffer fail!\n");
        return -1;
    }
    printf("intput file size = %u\n", unsigned(size));
    // An empty input skips fread and is compressed as zero bytes.
    if (size > 0 && fread(input.get(), 1, size, in.get()) != size) {
        printf("Error: could not read %s. Aborted.\n\n", inPath);
        return -1;
    }
    // Closed before compressing, as nothing more is read from it.
    in.reset();

    // Goes in as the input size and comes back as the packed length, at most CFG_MAX_STREAM_LEN.
    uint32_t stream_len = size;
    int result = compressCfgBufToBuf(reinterpret_cast<const char *>(input.get()),
                                     reinterpret_cast<char *>(output.get()), &stream_len, CFG_MAX_STREAM_LEN);
    if (result != 0) {
        printf("Error: could not compress %s into %u bytes. Aborted.\n\n", inPath, unsigned(CFG_MAX_STREAM_LEN));
        return -1;
    }
    printf("output len = %u\n", unsigned(stream_len));

    // O_EXCL: an existing file is refused even if it appears after a check.
    errno = 0;
    int fd = host_path(out_path, sizeof out_path, outPath) ? open(out_path, O_WRONLY | O_CREAT | O_EXCL, 0644) : -1;
    if (fd < 0) {
        if (errno == EEXIST)
            printf("Error: file %s already exists. Aborted.\n\n", outPath);
        else
            printf("Error: could not create %s. Aborted.\n\n", outPath);
        return -1;
    }
    File out(fdopen(fd, "wb"));
    if (!out) {
        close(fd);
        // The file was created by this call, so it is removed rather than left empty.
        unlink(out_path);
        printf("Error: could not create %s. Aborted.\n\n", outPath);
        return -1;
    }
    bool written = write_all(out.get(), output.get(), stream_len);
    if (fclose(out.release()) != 0)
        written = false;
    if (!written) {
        // Removed so no partly written output remains.
        unlink(out_path);
        printf("Error: could not write %s. Aborted.\n\n", outPath);
        return -1;
    }
    return result;
}
