// CRC-32 of IEEE 802.3, not inverted at the end. Slicing by sixteen: per
// sixteen bytes, sixteen lookups in sixteen 1 KiB tables (16 KiB in all),
// where a byte-wise loop makes sixteen dependent ones. Plain C++ with the byte
// order spelled out: the big-endian target has no CRC instructions.
#include "flashlib.h"

#include <array>
#include <bit>
#include <memory>
#include <stdint.h>
#include <string.h>

namespace {

constexpr uint32_t kPoly = 0xEDB88320u;
constexpr int kSlices = 16;
using Table = std::array<std::array<uint32_t, 256>, kSlices>; // 16 KiB

constexpr Table make_table()
{
    Table t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ kPoly : c >> 1;
        t[0][i] = c;
    }
    // t[k][i]: the CRC of byte i followed by k zero bytes.
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < kSlices; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Table kTable = make_table();

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The aligned 32-bit word at p, in the host's byte order.
inline uint32_t native_word(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, std::assume_aligned<4>(p), sizeof v);
    return v;
}

// The word as the CRC register sees it: first byte lowest.
inline uint32_t little_endian(uint32_t w)
{
    if constexpr (!kLittleEndian)
        w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    return w;
}

// Byte i (0 first in memory) of a word read in the host's byte order.
template <int i>
inline uint32_t byte_at(uint32_t w)
{
    return (w >> (kLittleEndian ? 8 * i : 24 - 8 * i)) & 0xFF;
}

// The CRC after one aligned 16-byte block at p. Whole aligned words: four
// loads instead of sixteen, which is what the target pays most for. The
// twelve lookups that do not depend on the CRC are summed apart from the
// four that do, so that they need not wait for it.
inline uint32_t block16(uint32_t crc, const uint8_t *p)
{
    const auto &t = kTable;
    const uint32_t head = crc ^ little_endian(native_word(p));
    const uint32_t a = native_word(p + 4);
    const uint32_t b = native_word(p + 8);
    const uint32_t c = native_word(p + 12);
    const uint32_t rest = (t[11][byte_at<0>(a)] ^ t[10][byte_at<1>(a)] ^ t[9][byte_at<2>(a)] ^ t[8][byte_at<3>(a)]) ^
                          (t[7][byte_at<0>(b)] ^ t[6][byte_at<1>(b)] ^ t[5][byte_at<2>(b)] ^ t[4][byte_at<3>(b)]) ^
                          (t[3][byte_at<0>(c)] ^ t[2][byte_at<1>(c)] ^ t[1][byte_at<2>(c)] ^ t[0][byte_at<3>(c)]);
    return rest ^ (t[15][head & 0xFF] ^ t[14][(head >> 8) & 0xFF]) ^
           (t[13][(head >> 16) & 0xFF] ^ t[12][head >> 24]);
}

inline uint32_t one_byte(uint32_t crc, uint8_t b)
{
    return (crc >> 8) ^ kTable[0][(crc ^ b) & 0xFF];
}

} // namespace

extern "C" uint32_t getCrc32Iterative(const void *data, size_t len, uint32_t crc)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (; len > 0 && reinterpret_cast<uintptr_t>(p) % 4 != 0; --len, ++p)
        crc = one_byte(crc, *p);
    for (; len >= kSlices; len -= kSlices, p += kSlices)
        crc = block16(crc, p);
    for (; len > 0; --len, ++p)
        crc = one_byte(crc, *p);
    return crc;
}

extern "C" uint32_t crc32buf(const void *data, size_t len)
{
    return getCrc32Iterative(data, len, 0xFFFFFFFFu);
}
