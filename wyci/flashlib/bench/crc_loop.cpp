// CRC-32 over 8 MiB repeated, for whole-process timing on the target under
// qemu (scripts/crc-bench-target.sh), where Google Benchmark is not built.
// Not a deliverable; zlib is linked in only here.
//   crc_loop library|zlib ITERATIONS
// Prints the last checksum and whether the two agree, so no work is skipped.
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "flashlib.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: crc_loop library|zlib ITERATIONS\n");
        return 2;
    }
    const bool zlib = strcmp(argv[1], "zlib") == 0;
    const long iterations = atol(argv[2]);
    constexpr size_t kImage = 8 << 20;
    std::unique_ptr<unsigned char[]> image(new unsigned char[kImage]);
    uint32_t seed = 42;
    for (size_t i = 0; i < kImage; ++i) {
        seed = seed * 1103515245u + 12345u;
        image[i] = (unsigned char)(seed >> 16);
    }
    uint32_t crc = 0;
    for (long i = 0; i < iterations; ++i)
        crc = zlib ? uint32_t(crc32(0L, image.get(), uInt(kImage))) : crc32buf(image.get(), kImage);
    const bool agree = crc32buf(image.get(), kImage) == (uint32_t(crc32(0L, image.get(), uInt(kImage))) ^ 0xFFFFFFFFu);
    printf("%08x %s\n", (unsigned)crc, agree ? "agree" : "DISAGREE");
    return agree ? 0 : 1;
}
