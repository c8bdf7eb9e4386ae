/*
 * Gives the flash tool the board's partitions as MTD character devices, addressed by offsets from
 * the start of the whole flash like the simulated image. open binds the object to one partition
 * and must succeed first, since every other call goes through to_device, which refuses any range
 * while no partition is bound. write chains an erase of the covered blocks, program and a
 * read-back compare.
 */
#include "mtddev.h"

#include "fdio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mtd/mtd-user.h>
#include <sys/ioctl.h>
#include <vector>

namespace gwsim {
namespace {

std::string errtext(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

bool MtdDevice::open(const Partition &part, bool writable, std::string &error)
{
    char path[32];
    // The device number is the partition's index in kPartitions, so `part` must be an element of
    // that array and the kernel's mtdN numbering must follow the layout's order.
    std::snprintf(path, sizeof path, "/dev/mtd%d", static_cast<int>(&part - kPartitions.data()));
    fd_.reset(::open(path, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
    if (!fd_.ok()) {
        error = errtext(path);
        return false;
    }
    mtd_info_user info{};
    if (ioctl(fd_.get(), MEMGETINFO, &info) != 0) {
        error = errtext("MEMGETINFO");
        return false;
    }
    if (info.size != part.size || info.erasesize != kEraseSize) {
        error = std::string(path) + " does not have the layout's size and erase size";
        return false;
    }
    // part_ is set only after every check passes.
    part_ = &part;
    return true;
}

// A range given from the start of the flash, as an offset into the partition.
bool MtdDevice::to_device(uint32_t offset, size_t length, uint32_t &at, std::string &error) const
{
    // Example: for a partition at 0x20000 of size 0x10000, offset 0x28000 takes a length up to
    // 0x8000 (at = 0x8000), while length 0x8001 or offset 0x1FFFF is refused; the subtractions run
    // only after offset >= part offset holds, so they cannot wrap.
    if (!part_ || offset < part_->offset || offset - part_->offset > part_->size ||
        length > part_->size - (offset - part_->offset)) {
        error = "outside the partition";
        return false;
    }
    at = offset - part_->offset;
    return true;
}

bool MtdDevice::erase(uint32_t offset, uint32_t length, std::string &error) const
{
    uint32_t at = 0;
    if (!to_device(offset, length, at, error))
        return false;
    // Start and length must be whole erase blocks counted from the partition's start; length zero
    // passes and erases nothing.
    if (at % kEraseSize != 0 || length % kEraseSize != 0) {
        error = "erase not on erase-block bounds";
        return false;
    }
    // block2mtd writes 0xFF itself; MEMERASE is what a NOR part needs.
    erase_info_user range{at, length};
    if (length != 0 && ioctl(fd_.get(), MEMERASE, &range) != 0) {
        error = errtext("MEMERASE");
        return false;
    }
    return true;
}

bool MtdDevice::program(uint32_t offset, std::span<const uint8_t> data, std::string &error) const
{
    uint32_t at = 0;
    if (!to_device(offset, data.size(), at, error))
        return false;
    std::vector<uint8_t> cells(data.size());
    if (!pread_all(fd_.get(), cells.data(), cells.size(), at)) {
        error = errtext("program: read");
        return false;
    }
    // ANDing with the cells already there keeps NOR behaviour on a device that would replace
    // bytes: old 0xF0 programmed with 0x3C leaves 0x30, so the result equals the data only over
    // erased 0xFF cells.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] &= data[i];
    if (!pwrite_all(fd_.get(), cells.data(), cells.size(), at)) {
        error = errtext("program");
        return false;
    }
    return true;
}

bool MtdDevice::write(uint32_t offset, std::span<const uint8_t> data, std::string &error) const
{
    uint32_t at = 0;
    if (!to_device(offset, data.size(), at, error))
        return false;
    // With erase size E, at = E + 10 and 2E bytes: first = offset - 10, end - first = 2E + 10,
    // rounded up to 3E, so three whole blocks are erased.
    uint32_t first = offset - at % kEraseSize;
    uint32_t end = offset + static_cast<uint32_t>(data.size());
    uint32_t last = first + (end - first + kEraseSize - 1) / kEraseSize * kEraseSize;
    // Empty data erases nothing, and program and verify then pass on zero bytes.
    if (!data.empty() && !erase(first, last - first, error))
        return false;
    if (!program(offset, data, error))
        return false;
    // Only the written bytes are compared; the rest of the erased blocks stay 0xFF.
    std::vector<uint8_t> back(data.size());
    if (!pread_all(fd_.get(), back.data(), back.size(), at) ||
        !std::equal(back.begin(), back.end(), data.begin())) {
        error = "verify after write failed";
        return false;
    }
    return true;
}

} // namespace gwsim
