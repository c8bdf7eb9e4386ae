/*
 * Emulates flash in a host file of exactly kFlashSize bytes. Erase sets whole kEraseSize blocks to
 * 0xFF, program can only clear bits by ANDing new data into the old cells, and write combines the
 * two block by block and then verifies, while poke stores raw bytes. Each FlashImage access holds
 * flock on the file, shared for reads and exclusive for changes, so processes sharing one image
 * see whole operations. A PowerCut parsed from text such as "program 100 1" makes write stop
 * partway.
 */
#include "flashimg.h"

#include "fdio.h"
#include "layout.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gwsim {
namespace {

// flock held for one scope.
class Lock {
public:
    // flock is retried only when interrupted by a signal.
    Lock(int fd, int how) : fd_(fd) {
        while (flock(fd_, how) != 0 && errno == EINTR) {
        }
    }
    ~Lock() { flock(fd_, LOCK_UN); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    int fd_;
};

std::string errtext(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

FlashImage::~FlashImage()
{
    if (fd_ >= 0)
        close(fd_);
}

bool FlashImage::open(const std::string &path, bool writable, std::string &error)
{
    fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0) {
        error = errtext(path.c_str());
        return false;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size != kFlashSize) {
        error = path + ": not a flash image of 8 MiB";
        close(fd_);
        // fd_ is reset so the destructor does not close the descriptor a second time.
        fd_ = -1;
        return false;
    }
    return true;
}

bool FlashImage::in_range(uint32_t offset, size_t length) const
{
    // Written to avoid overflowing offset + length: offset kFlashSize with length 0 passes, and
    // offset 1 with length kFlashSize fails.
    return offset <= kFlashSize && length <= kFlashSize - offset;
}

long FlashImage::read(uint32_t offset, std::span<uint8_t> out) const
{
    if (offset >= kFlashSize)
        return 0;
    // A read is clipped at the end of the flash, so 100 bytes asked for at kFlashSize - 10 gives
    // 10. An offset at or past the end gives 0, as at end of file.
    size_t n = std::min<size_t>(out.size(), kFlashSize - offset);
    Lock lock(fd_, LOCK_SH);
    if (!pread_all(fd_, out.data(), n, offset))
        return errno ? -errno : -EIO;
    return static_cast<long>(n);
}

// The caller holds the exclusive lock; offset and length must both be whole erase blocks.
bool FlashImage::erase_locked(uint32_t offset, uint32_t length, std::string &error) const
{
    if (offset % kEraseSize != 0 || length % kEraseSize != 0 || !in_range(offset, length)) {
        error = "erase outside the flash or not on erase-block bounds";
        return false;
    }
    std::vector<uint8_t> ones(kEraseSize, 0xFF);
    for (uint32_t at = offset; at < offset + length; at += kEraseSize) {
        if (!pwrite_all(fd_, ones.data(), ones.size(), at)) {
            error = errtext("erase");
            return false;
        }
    }
    return true;
}

// Programming only clears bits, so a cell holding 0xF0 programmed with 0x3C becomes 0x30; setting
// bits back to 1 needs an erase.
bool FlashImage::program_locked(uint32_t offset, std::span<const uint8_t> data,
                                std::string &error) const
{
    if (!in_range(offset, data.size())) {
        error = "program outside the flash";
        return false;
    }
    std::vector<uint8_t> cells(data.size());
    if (!pread_all(fd_, cells.data(), cells.size(), offset)) {
        error = errtext("program: read");
        return false;
    }
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] &= data[i];
    if (!pwrite_all(fd_, cells.data(), cells.size(), offset)) {
        error = errtext("program");
        return false;
    }
    return true;
}

bool FlashImage::erase(uint32_t offset, uint32_t length, std::string &error) const
{
    Lock lock(fd_, LOCK_EX);
    return erase_locked(offset, length, error);
}

bool FlashImage::program(uint32_t offset, std::span<const uint8_t> data, std::string &error) const
{
    Lock lock(fd_, LOCK_EX);
    return program_locked(offset, data, error);
}

bool FlashImage::write(uint32_t offset, std::span<const uint8_t> data, std::string &error) const
{
    bool stopped = false;
    return write(offset, data, PowerCut{}, stopped, error);
}

bool FlashImage::write(uint32_t offset, std::span<const uint8_t> data, const PowerCut &cut, bool &stopped,
                       std::string &error) const
{
    stopped = false;
    if (!in_range(offset, data.size())) {
        error = "write outside the flash";
        return false;
    }
    const uint32_t end = offset + static_cast<uint32_t>(data.size());
    Lock lock(fd_, LOCK_EX);
    uint32_t index = 0;
    // Starts at the block holding offset. Each touched block is erased whole, so bytes in it
    // outside `data` end up as 0xFF. index counts blocks from 0 for a before_erase cut.
    for (uint32_t block = offset - offset % kEraseSize; block < end; block += kEraseSize, ++index) {
        // The cut falls before block `index` is erased, with earlier blocks already rewritten;
        // stopped is set and true is returned.
        if (cut.kind == PowerCut::before_erase && cut.count == index) {
            stopped = true;
            return true;
        }
        if (!erase_locked(block, kEraseSize, error))
            return false;
        // This block's part of the data, cut short where the power goes.
        uint32_t from = std::max(block, offset) - offset;
        uint32_t to = std::min(block + kEraseSize, end) - offset;
        // cut.count is how many bytes of data get programmed before the power goes; a count of E/4
        // in the example programs 0..E/4 of the first block and stops.
        if (cut.kind == PowerCut::programmed && cut.count < to) {
            to = std::max(from, cut.count);
            stopped = true;
        }
        if (!program_locked(offset + from, data.subspan(from, to - from), error))
            return false;
        if (stopped)
            return true;
    }
    // A programmed cut with count at or past data.size() still reports stopped, after all the data
    // is written and without a verify.
    if (cut.kind == PowerCut::programmed) {
        stopped = true;
        return true;
    }
    std::vector<uint8_t> back(data.size());
    if (!pread_all(fd_, back.data(), back.size(), offset) ||
        !std::equal(back.begin(), back.end(), data.begin())) {
        error = "verify after write failed";
        return false;
    }
    return true;
}

// Bytes are stored as given, with no erase or AND rule, so bits can go from 0 to 1 directly.
bool FlashImage::poke(uint32_t offset, std::span<const uint8_t> data, std::string &error) const
{
    if (!in_range(offset, data.size())) {
        error = "poke outside the flash";
        return false;
    }
    Lock lock(fd_, LOCK_EX);
    if (!pwrite_all(fd_, data.data(), data.size(), offset)) {
        error = errtext("poke");
        return false;
    }
    return true;
}

// Truncates or creates the file and fills it one erase block of 0xFF at a time.
bool create_erased_image(const std::string &path, std::string &error)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errtext(path.c_str());
        return false;
    }
    std::vector<uint8_t> ones(kEraseSize, 0xFF);
    bool ok = true;
    for (uint32_t at = 0; ok && at < kFlashSize; at += kEraseSize)
        ok = pwrite_all(fd, ones.data(), ones.size(), at);
    if (!ok)
        error = errtext(path.c_str());
    close(fd);
    return ok;
}

namespace {

// A decimal number of 1 to 10 digits that fits 32 bits, and what follows it.
bool take_number(std::string_view &text, uint32_t &value)
{
    // Accepts at most 10 digits and checks the range with 64-bit arithmetic, so "4294967296" is
    // rejected; leading zeros count toward the 10.
    size_t len = text.find_first_not_of("0123456789");
    if (len == std::string_view::npos)
        len = text.size();
    if (len == 0 || len > 10)
        return false;
    uint64_t n = 0;
    for (char c : text.substr(0, len))
        n = n * 10 + uint64_t(c - '0');
    if (n > UINT32_MAX)
        return false;
    value = uint32_t(n);
    text.remove_prefix(len);
    return true;
}

bool take_word(std::string_view &text, std::string_view word)
{
    if (text.substr(0, word.size()) != word)
        return false;
    text.remove_prefix(word.size());
    return true;
}

} // namespace

// Accepts "erase C G" or "program C G" with nonzero G and at most one trailing newline; "program
// 4096 1\n" gives programmed, count 4096, group 1. cut is changed only on success.
bool parse_power_cut(std::string_view text, PowerCut &cut)
{
    PowerCut c;
    if (take_word(text, "erase "))
        c.kind = PowerCut::before_erase;
    else if (take_word(text, "program "))
        c.kind = PowerCut::programmed;
    else
        return false;
    if (!take_number(text, c.count) || !take_word(text, " ") || !take_number(text, c.group) || c.group == 0)
        return false;
    if (!text.empty() && text != "\n")
        return false;
    cut = c;
    return true;
}

} // namespace gwsim
