// The flash tool stand-in /userfs/bin/mtd on a simulated gateway's flash.
#include "simtest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

#include <unistd.h>

namespace {

constexpr uint32_t kBoot = 0x000000, kBootSize = 0x20000;
constexpr uint32_t kRomd = 0x7E0000, kBlock = 0x10000;

std::string bytes_text(const std::vector<uint8_t> &v) { return std::string(v.begin(), v.end()); }

std::vector<uint8_t> counting(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

TEST(FlashTool, WriteReplacesTheCoveredBytesWhateverWasThere)
{
    simtest::Gateway gw;
    const auto after_boot = gw.flash(kBootSize, 0x100);
    // Both command forms the callers use; the bootloader is not erased before.
    for (const char *flags : {"-f", "-rf"}) {
        auto image = counting(kBootSize, flags[1]);
        gw.write_file("/tmp/boot.bin", bytes_text(image));
        auto r = gw.run({"sh", "-c",
                         std::string("mtd ") + flags + " write $WY_SYSROOT/tmp/boot.bin bootloader"
                         " && cmp $WY_SYSROOT/dev/mtd0 $WY_SYSROOT/tmp/boot.bin"});
        EXPECT_EQ(r.status, 0) << flags << ": " << r.err;  // cmp right after: no stale read
        EXPECT_EQ(gw.flash(kBoot, kBootSize), image) << flags;
    }
    EXPECT_EQ(gw.calls().back(), "mtd -rf write /tmp/boot.bin bootloader");
    // What follows the bootloader is as the device was created.
    EXPECT_EQ(gw.flash(kBootSize, 0x100), after_boot);
}

TEST(FlashTool, ShortWriteErasesOnlyTheBlocksItCovers)
{
    simtest::Gateway gw;
    auto before = gw.flash(kBoot, kBootSize);
    gw.write_file("/tmp/part.bin", std::string(100, '\x11'));
    auto r = gw.run({"mtd", "-f", "write", gw.path("/tmp/part.bin"), "bootloader"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto after = gw.flash(kBoot, kBootSize);
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 100), std::vector<uint8_t>(100, 0x11));
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 100, after.begin() + kBlock),
              std::vector<uint8_t>(kBlock - 100, 0xFF));
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + kBlock, after.end()),
              std::vector<uint8_t>(before.begin() + kBlock, before.end()));  // MRD block kept
}

TEST(FlashTool, EraseRomdClearsOnlyTheLastBlockOfWylinux)
{
    simtest::Gateway gw;
    gw.poke_flash(kRomd - 4, std::vector<uint8_t>(4 + kBlock + 4, 0x00));
    auto r = gw.run({"sh", "-c", "mtd -f erase romd"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gw.flash(kRomd, kBlock), std::vector<uint8_t>(kBlock, 0xFF));
    EXPECT_EQ(gw.flash(kRomd - 4, 4), std::vector<uint8_t>(4, 0x00));          // wylinux before
    EXPECT_EQ(gw.flash(kRomd + kBlock, 4), std::vector<uint8_t>(4, 0x00));     // second_romfile
    EXPECT_EQ(gw.calls(), (std::vector<std::string>{"mtd -f erase romd"}));
}

TEST(FlashTool, RefusesBadRequestsAndChangesNothing)
{
    simtest::Gateway gw;
    gw.write_file("/tmp/boot.bin", std::string(kBootSize, '\0'));
    gw.write_file("/tmp/big.bin", std::string(kBootSize + 1, '\0'));
    gw.poke_flash(kRomd, std::vector<uint8_t>(16, 0x00));
    const std::string boot = gw.path("/tmp/boot.bin");
    const std::vector<std::vector<std::string>> cases = {
        {"mtd"},
        {"mtd", "-f"},
        {"mtd", "-x", "write", boot, "bootloader"},
        {"mtd", "-", "write", boot, "bootloader"},
        {"mtd", "-f", "write", boot},
        {"mtd", "-f", "write", boot, "bootloader", "extra"},
        {"mtd", "-f", "write", boot, "nosuch"},
        {"mtd", "-f", "write", boot, "boot"},             // names match whole
        {"mtd", "-f", "write", gw.path("/tmp/big.bin"), "bootloader"},
        {"mtd", "-f", "write", gw.path("/tmp/missing.bin"), "bootloader"},
        {"mtd", "-f", "erase"},
        {"mtd", "-f", "erase", "nosuch"},
        {"mtd", "-f", "erase", "romd", "extra"},
        {"mtd", "-f", "format", "romd"},
    };
    auto whole = gw.flash(0, 0x800000);
    for (const auto &argv : cases) {
        auto r = gw.run(argv);
        std::string line = std::accumulate(argv.begin(), argv.end(), std::string(),
                                           [](std::string a, const std::string &b) { return a + " " + b; });
        EXPECT_NE(r.status, 0) << line;
        EXPECT_NE(r.err.find("mtd: "), std::string::npos) << line;
    }
    EXPECT_TRUE(gw.flash(0, 0x800000) == whole);
}

// A cut armed for the tool's process group stops its write there, and the
// whole group dies with the power: the shell that ran the tool goes no
// further. A cut armed for another group, or unreadable, is left alone.
TEST(FlashTool, PowerCutStopsTheWriteAndEndsItsProcessGroup)
{
    simtest::Gateway gw;
    const auto before = gw.flash(kBoot, kBootSize);
    const auto image = counting(kBootSize, 3);
    gw.write_file("/tmp/boot.bin", bytes_text(image));
    const std::string cut_file = gw.dir() + "/flash.cut";
    struct Case {
        const char *cut; // %d: the group of the shell that runs the tool
        bool cut_short;
        uint32_t programmed;
    };
    const Case cases[] = {
        {"program 70000 %d", true, 70000},
        {"erase 1 %d", true, 0x10000},
        {"program 70000 1", false, kBootSize}, // another group's cut
        {"program x %d", false, kBootSize},
    };
    for (const Case &c : cases) {
        gw.poke_flash(kBoot, before);
        std::remove(gw.path("/tmp/after").c_str());
        // setsid: the shell leads a group of its own, which it names in the cut.
        auto r = gw.run({"setsid", "-w", "sh", "-c",
                         "printf '" + std::string(c.cut) + "' $$ > " + cut_file +
                             "; mtd -f write $WY_SYSROOT/tmp/boot.bin bootloader; echo on > $WY_SYSROOT/tmp/after"});
        EXPECT_EQ(gw.exists("/tmp/after"), !c.cut_short) << c.cut << r.err;
        EXPECT_EQ(access(cut_file.c_str(), F_OK) == 0, !c.cut_short) << c.cut;
        auto want = before;
        std::fill(want.begin(), want.begin() + (c.programmed < kBootSize ? 0x20000 : 0), 0xFF);
        if (c.cut[0] == 'e')
            std::copy(before.begin() + 0x10000, before.end(), want.begin() + 0x10000);
        std::copy(image.begin(), image.begin() + c.programmed, want.begin());
        EXPECT_TRUE(gw.flash(kBoot, kBootSize) == want) << c.cut;
        std::remove(cut_file.c_str());
    }
}

TEST(FlashTool, NeverActsOutsideASimulatedGateway)
{
    simtest::Gateway gw;
    for (const char *tool : {"/userfs/bin/mtd", "/sbin/reboot", "/sbin/ifconfig"}) {
        // No WY_SYSROOT: run the device's copy directly with an empty environment.
        auto r = gw.run({"/usr/bin/env", "-i", gw.path(tool), "-f", "erase", "romd"});
        EXPECT_EQ(r.status, 1) << tool;
        EXPECT_NE(r.err.find("WY_SYSROOT is not set"), std::string::npos) << tool;
    }
    EXPECT_TRUE(gw.calls().empty());
}

} // namespace
