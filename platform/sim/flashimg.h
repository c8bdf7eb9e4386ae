// The flash image file of a simulated gateway, with NOR rules: an erase sets
// whole erase blocks to 0xFF, programming can only clear bits. Every access
// holds a flock on the image (shared to read, exclusive to change), so readers
// through the FUSE devices never see a half-done write of the flash tool.
#ifndef WY_PLATFORM_FLASHIMG_H
#define WY_PLATFORM_FLASHIMG_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gwsim {

// Where the power goes during a write of the flash tool: before it erases
// block `count` of those the write covers (0: nothing changed yet), or once
// `count` bytes of the data are programmed, the block holding the next byte
// already erased (a count at or past the data's end: all programmed, the
// read-back not done). `group`: the process group that goes down with the
// power, the caller's paths that ran the tool.
struct PowerCut {
    enum Kind { none, before_erase, programmed } kind = none;
    uint32_t count = 0;
    uint32_t group = 0;
};

// "erase K GROUP" or "program N GROUP" (decimal numbers of at most 10 digits,
// GROUP not 0), as the flash tool's cut file holds it. false for anything else.
bool parse_power_cut(std::string_view text, PowerCut &cut);

class FlashImage {
public:
    FlashImage() = default;
    ~FlashImage();
    FlashImage(const FlashImage &) = delete;
    FlashImage &operator=(const FlashImage &) = delete;

    // Opens an existing image of kFlashSize bytes. false + `error` on failure.
    bool open(const std::string &path, bool writable, std::string &error);

    // Reads up to out.size() bytes at `offset`; returns the count (0 past the
    // end) or -errno.
    long read(uint32_t offset, std::span<uint8_t> out) const;

    // Block-aligned erase of [offset, offset + length) to 0xFF.
    bool erase(uint32_t offset, uint32_t length, std::string &error) const;
    // NOR programming: each byte becomes old & new.
    bool program(uint32_t offset, std::span<const uint8_t> data, std::string &error) const;
    // What the flash tool does: block by block, erase each block `data` covers
    // from `offset` and program its bytes of `data`; then read back and
    // compare. One exclusive lock around all of it. A `cut` stops the write
    // where it says, leaving what it did, and sets `stopped`.
    bool write(uint32_t offset, std::span<const uint8_t> data, std::string &error) const;
    bool write(uint32_t offset, std::span<const uint8_t> data, const PowerCut &cut, bool &stopped,
               std::string &error) const;
    // Raw overwrite, no NOR rules (test set-up only).
    bool poke(uint32_t offset, std::span<const uint8_t> data, std::string &error) const;

private:
    bool erase_locked(uint32_t offset, uint32_t length, std::string &error) const;
    bool program_locked(uint32_t offset, std::span<const uint8_t> data, std::string &error) const;
    bool in_range(uint32_t offset, size_t length) const;
    int fd_ = -1;
};

// Creates (or truncates) an erased image of kFlashSize bytes.
bool create_erased_image(const std::string &path, std::string &error);

} // namespace gwsim

#endif
