// The flash tool's way to the board's flash: a partition's MTD character
// device (/dev/mtdN), erased with MEMERASE and programmed by writes. The
// kernel's block2mtd behind it is RAM-like (writes replace bytes), so the NOR
// rules stay the tool's: an erase leaves 0xFF, programming only clears bits.
// Same calls as the simulated image's (offsets from the start of the flash).
#ifndef WY_PLATFORM_MTDDEV_H
#define WY_PLATFORM_MTDDEV_H

#include "layout.h"

#include <cstdint>
#include <span>
#include <string>

#include "owners.h"

namespace gwsim {

class MtdDevice {
public:
    // Opens /dev/mtdN of `part` (one of kPartitions) and checks with MEMGETINFO
    // that the kernel's partition has the size and erase size of the layout.
    bool open(const Partition &part, bool writable, std::string &error);

    bool erase(uint32_t offset, uint32_t length, std::string &error) const;
    // NOR programming: each byte becomes old & new.
    bool program(uint32_t offset, std::span<const uint8_t> data, std::string &error) const;
    // Erase the blocks `data` covers from `offset`, program, read back, compare.
    bool write(uint32_t offset, std::span<const uint8_t> data, std::string &error) const;

private:
    bool to_device(uint32_t offset, size_t length, uint32_t &at, std::string &error) const;
    wy::Fd fd_;
    const Partition *part_ = nullptr;
};

} // namespace gwsim

#endif
