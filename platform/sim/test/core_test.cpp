// The simulator's pure pieces: NOR image rules, command table, profile, layout.
#include "cmdlog.h"
#include "cmdtable.h"
#include "flashimg.h"
#include "layout.h"
#include "profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Each test gets a fresh erased image in a new mkstemp file, opened for writing; TearDown deletes
// the file.
class ImageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/wysim-img.XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = tmpl;
        std::string error;
        // mkstemp only reserves a unique name; create_erased_image then writes the erased image at
        // it.
        ASSERT_TRUE(gwsim::create_erased_image(path_, error)) << error;
        ASSERT_TRUE(image_.open(path_, true, error)) << error;
    }
    void TearDown() override { unlink(path_.c_str()); }
    // Reads n bytes at off. A short read records a failure but does not abort the test.
    std::vector<uint8_t> at(uint32_t off, uint32_t n)
    {
        std::vector<uint8_t> b(n);
        EXPECT_EQ(image_.read(off, b), static_cast<long>(n));
        return b;
    }
    std::string path_;
    gwsim::FlashImage image_;
    std::string error_;
};

TEST_F(ImageFile, ProgrammingWithoutEraseOnlyClearsBits)
{
    ASSERT_TRUE(image_.program(0x100, std::vector<uint8_t>{0xF0, 0x3C}, error_));
    EXPECT_EQ(at(0x100, 2), (std::vector<uint8_t>{0xF0, 0x3C}));
    // A second program over it ANDs: a forgotten erase shows as wrong bytes.
    ASSERT_TRUE(image_.program(0x100, std::vector<uint8_t>{0x0F, 0xFF}, error_));
    // Programming ANDs the new bytes into the old ones: 0xF0 & 0x0F = 0x00 and 0x3C & 0xFF = 0x3C.
    EXPECT_EQ(at(0x100, 2), (std::vector<uint8_t>{0x00, 0x3C}));
    // Erasing block 0 sets every byte of it back to 0xFF.
    ASSERT_TRUE(image_.erase(0, gwsim::kEraseSize, error_));
    EXPECT_EQ(at(0x100, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST_F(ImageFile, EraseTakesWholeBlocksOnly)
{
    // Refused in turn: a start that is not block-aligned, a length below one block, and a range
    // running past the end of the flash.
    EXPECT_FALSE(image_.erase(0x100, gwsim::kEraseSize, error_));
    EXPECT_FALSE(image_.erase(0, 0x100, error_));
    EXPECT_FALSE(image_.erase(gwsim::kFlashSize - gwsim::kEraseSize, 2 * gwsim::kEraseSize, error_));
    // poke ignores NOR rules, so it can zero 0x1FFFF (in block 1) and 0x20000 (in block 2) without
    // an erase.
    ASSERT_TRUE(image_.poke(0x1FFFF, std::vector<uint8_t>{0, 0}, error_));  // straddles two blocks
    ASSERT_TRUE(image_.erase(0x10000, 0x10000, error_));
    // Only block 1 (0x10000..0x1FFFF) was erased, so 0x1FFFF reads 0xFF while 0x20000 in block 2
    // stays 0x00.
    EXPECT_EQ(at(0x1FFFF, 2), (std::vector<uint8_t>{0xFF, 0x00}));
}

TEST_F(ImageFile, WriteErasesTheCoveredBlocksThenPrograms)
{
    std::vector<uint8_t> zeros(0x30000, 0x00);
    // Zeroing three blocks first makes every erase show up as 0xFF.
    ASSERT_TRUE(image_.poke(0, zeros, error_));
    // 0x10010 bytes from 0x8000: covers blocks 0 and 1, not block 2.
    std::vector<uint8_t> data(0x10010, 0x5A);
    ASSERT_TRUE(image_.write(0x8000, data, error_)) << error_;
    EXPECT_EQ(at(0x0, 1)[0], 0xFF);          // same block, before the data: erased
    EXPECT_EQ(at(0x8000, 1)[0], 0x5A);
    // 0x8000 + 0x10010 - 1 = 0x1800F, which is still in block 1.
    EXPECT_EQ(at(0x1800F, 1)[0], 0x5A);      // last data byte
    EXPECT_EQ(at(0x18010, 1)[0], 0xFF);      // rest of the last covered block
    EXPECT_EQ(at(0x20000, 1)[0], 0x00);      // next block untouched
    // Two bytes starting at the flash's last byte would pass its end, so the write is refused.
    EXPECT_FALSE(image_.write(gwsim::kFlashSize - 1, std::vector<uint8_t>{1, 2}, error_));
}

// A power cut during a write: blocks go one after the other, each erased right
// before it is programmed. Data of 2.5 blocks from 0x8000 over zeroed flash
// (block 0 holds 0x8000 bytes before the data).
TEST_F(ImageFile, WriteCutShortLeavesWhatWasDone)
{
    using gwsim::PowerCut;
    // kEnd = 0x30000, the start of block 3, just past the last block the data touches.
    constexpr uint32_t kAt = 0x8000, kLen = 0x28000, kEnd = kAt + kLen;
    struct Case {
        PowerCut::Kind kind;
        uint32_t count;
        uint32_t programmed; // data bytes that reached the flash
        uint32_t erased_to;  // flash offset up to which the rest is erased
    };
    // A programmed cut fires just before data byte count + 1 is programmed, after that byte's
    // block was erased. With count 0x8000, block 0 is complete and byte 0x8001 lies at 0x10000, so
    // block 1 is already erased (erased_to 0x20000); with count 0x7FFF, block 1 is untouched. A
    // before_erase cut fires at erase number count + 1. This write erases only three blocks, so
    // count 9 never fires.
    const Case cases[] = {
        {PowerCut::before_erase, 0, 0, 0},               // old bytes only
        {PowerCut::programmed, 0, 0, 0x10000},           // right after the first erase
        {PowerCut::programmed, 0x1000, 0x1000, 0x10000}, // 4 KiB in
        {PowerCut::programmed, 0x7FFF, 0x7FFF, 0x10000}, // the block's last byte missing
        {PowerCut::before_erase, 1, 0x8000, 0x10000},    // block 0 done, block 1 untouched
        {PowerCut::programmed, 0x8000, 0x8000, 0x20000}, // block 1 erased
        {PowerCut::programmed, 0x27FF0, 0x27FF0, 0x30000},
        {PowerCut::programmed, kLen, kLen, 0x30000},     // all programmed, no read-back
        {PowerCut::before_erase, 9, kLen, 0x30000},      // beyond the write: not reached
    };
    const std::vector<uint8_t> zeros(0x40000, 0x00);
    std::vector<uint8_t> data(kLen);
    // i * 7 + 1 changes from byte to byte, so a shifted or missing byte shows in the comparison.
    for (uint32_t i = 0; i < kLen; ++i)
        data[i] = uint8_t(i * 7 + 1);
    for (const Case &c : cases) {
        ASSERT_TRUE(image_.poke(0, zeros, error_));
        bool stopped = false;
        // The cut's last field is its process group. write still returns true when the cut stops
        // it, and reports the cut through stopped.
        ASSERT_TRUE(image_.write(kAt, data, PowerCut{c.kind, c.count, 1}, stopped, error_)) << error_;
        EXPECT_EQ(stopped, c.count != 9) << c.count;
        std::vector<uint8_t> want = zeros;
        // The expected image is zeros, then 0xFF up to erased_to, then the programmed prefix of
        // data placed at kAt.
        std::fill(want.begin(), want.begin() + c.erased_to, 0xFF);
        std::copy(data.begin(), data.begin() + c.programmed, want.begin() + kAt);
        EXPECT_TRUE(at(0, 0x40000) == want) << c.kind << " " << c.count;
        EXPECT_EQ(at(kEnd, 1)[0], 0x00) << c.count; // the next block is never touched
    }
}

TEST(PowerCutFile, KindCountAndGroup)
{
    struct Case {
        const char *text;
        bool ok;
        gwsim::PowerCut::Kind kind;
        uint32_t count, group;
    };
    const Case cases[] = {
        {"erase 0 42", true, gwsim::PowerCut::before_erase, 0, 42},
        {"program 65532 4242\n", true, gwsim::PowerCut::programmed, 65532, 4242},
        {"program 4294967295 4294967295", true, gwsim::PowerCut::programmed, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"program 4294967296 1", false, {}, 0, 0},
        {"program 12345678901 1", false, {}, 0, 0},
        {"program 5 0", false, {}, 0, 0},
        {"program 5", false, {}, 0, 0},
        {"program  5 1", false, {}, 0, 0},
        {"program -5 1", false, {}, 0, 0},
        {"program 5 1 extra", false, {}, 0, 0},
        {"program 5 1\n\n", false, {}, 0, 0},
        {"write 5 1", false, {}, 0, 0},
        {"", false, {}, 0, 0},
    };
    // Accepted text is a kind word, a count and a non-zero group, separated by single blanks. Both
    // numbers must fit 32 bits, and at most one final line feed is allowed.
    for (const Case &c : cases) {
        gwsim::PowerCut cut;
        EXPECT_EQ(gwsim::parse_power_cut(c.text, cut), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(cut.kind, c.kind) << c.text;
            EXPECT_EQ(cut.count, c.count) << c.text;
            EXPECT_EQ(cut.group, c.group) << c.text;
        }
    }
}

TEST_F(ImageFile, ReadsStopAtTheEndOfTheFlash)
{
    std::vector<uint8_t> b(16);
    // Only the 4 bytes left before the end are read; a read starting at the end reads nothing.
    EXPECT_EQ(image_.read(gwsim::kFlashSize - 4, b), 4);
    EXPECT_EQ(image_.read(gwsim::kFlashSize, b), 0);
}

TEST(CmdTable, ParsesTheShippedTableFormatAndRefusesJunk)
{
    gwsim::CmdTable t;
    std::string error;
    // Blank lines and # comments, whole-line or trailing, are skipped, and blanks or tabs separate
    // the words.
    ASSERT_TRUE(gwsim::parse_cmdtable("# comment\n\nATBT 5\n  romd\t11  # trailing\n", t, error));
    EXPECT_EQ(t, (gwsim::CmdTable{{"ATBT", 5}, {"romd", 11}}));
    // Each must be refused: a slot that is missing, non-numeric, followed by an extra word, zero,
    // negative, or too large.
    for (const char *bad : {"ATBT\n", "ATBT x\n", "ATBT 5 6\n", "ATBT 0\n", "ATBT -1\n",
                            "ATBT 99999999999999999999\n"})
        EXPECT_FALSE(gwsim::parse_cmdtable(bad, t, error)) << bad;
    // error holds the message of the last refusal, which names its line.
    EXPECT_NE(error.find("line 1"), std::string::npos);
}

TEST(CmdTable, SlotComesFromTheSecondWord)
{
    const gwsim::CmdTable t{{"ATBT", 5}, {"romd", 11}};
    // The slot comes from an exact match of the second word. "romdx" matches nothing, and a line
    // with no second word gives 0.
    EXPECT_EQ(gwsim::slot_for_line(t, "wyci ATBT 1"), 5);
    EXPECT_EQ(gwsim::slot_for_line(t, "  wyci\tromd show"), 11);
    EXPECT_EQ(gwsim::slot_for_line(t, "wyci romdx"), 0);
    EXPECT_EQ(gwsim::slot_for_line(t, "ATBT"), 0);
    EXPECT_EQ(gwsim::slot_for_line(t, "wyci "), 0);
}

TEST(Profile, DefaultIsAFactoryFreshUnitWithEngDebugFlagSet)
{
    auto mrd = gwsim::mrd_bytes(gwsim::Profile{});
    // The default profile gives a debug flag of 1, a zero first serial byte and the NUL-terminated
    // text "WyNet" from byte 4.
    EXPECT_EQ(mrd[119], 1);     // EngDebugFlag
    EXPECT_EQ(mrd[104], 0);     // serial number not set
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&mrd[4])), "WyNet");
}

TEST(Profile, FieldsLandAtTheirOffsetsBigEndian)
{
    gwsim::Profile p;
    std::string error;
    ASSERT_TRUE(gwsim::apply_profile("mac=A1B2C3D4E5F6\nmodel_id=0x11223344\nchip_id=CHIP5678\n"
                                     "serial=SN12345678901\nmac_quantity=8\ncountry_code=0x41\n"
                                     "eng_debug_flag=0\nmain_feature_bits=0x81\nwpa_psk=0123456789abcdef\n"
                                     "boot_info=0103000615201800000000000000\n# note\n\n",
                                     p, error))
        << error;
    // Field offsets in the MRD: mac 72..77, model_id 121..124 most significant byte first, serial
    // 104..116, mac_quantity 117, country_code 100, debug flag 119, feature bits 120, chip_id from
    // 128, wpa_psk 151..166.
    auto m = gwsim::mrd_bytes(p);
    EXPECT_EQ((std::vector<uint8_t>(m.begin() + 72, m.begin() + 78)),
              (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}));
    EXPECT_EQ((std::vector<uint8_t>(m.begin() + 121, m.begin() + 125)),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(std::string(m.begin() + 128, m.begin() + 136), "CHIP5678");
    EXPECT_EQ(std::string(m.begin() + 104, m.begin() + 117), "SN12345678901");
    EXPECT_EQ(m[117], 8);
    EXPECT_EQ(m[100], 0x41);
    EXPECT_EQ(m[119], 0);
    EXPECT_EQ(m[120], 0x81);
    EXPECT_EQ(std::string(m.begin() + 151, m.begin() + 167), "0123456789abcdef");

    auto boot = gwsim::bootloader_image(p);
    ASSERT_EQ(boot.size(), 0x20000u);
    // bootloader_image is one 0x20000-byte block, with the MRD copied in at kMrdOffset and
    // boot_info's bytes from kBootInfoOffset. Byte 0 is 0x01 and byte 6 is 0x18, the first and
    // seventh bytes of the boot_info hex.
    EXPECT_TRUE(std::equal(m.begin(), m.end(), boot.begin() + gwsim::kMrdOffset));
    EXPECT_EQ(boot[gwsim::kBootInfoOffset + 0], 0x01);
    EXPECT_EQ(boot[gwsim::kBootInfoOffset + 6], 0x18);
    // At each sampled offset the block must hold boot_code_byte(i).
    for (uint32_t i : {0u, 1u, 0x1FEFFu, 0x1FFA7u, 0x1FFF1u})
        EXPECT_EQ(boot[i], gwsim::boot_code_byte(i)) << i;
}

TEST(Profile, RefusesBadValuesAndUnknownKeys)
{
    const char *bad[] = {
        "mac=0011223344",           // too short
        "mac=00112233445G",         // not hex
        "serial=SHORT",             // must be 13 characters or empty
        "chip_id=NINECHARS",        // at most 8
        "wpa_psk=0123456789abcdefX",// at most 16
        "mac_quantity=256",
        "model_id=0x100000000",
        "eng_debug_flag=-1",
        "boot_info=01",
        "colour=blue",
        "no equals sign",
    };
    for (const char *line : bad) {
        gwsim::Profile p;
        std::string error;
        EXPECT_FALSE(gwsim::apply_profile(line, p, error)) << line;
        EXPECT_NE(error.find("line 1"), std::string::npos) << line;
    }
}

TEST(Layout, PartitionByNameMatchesTheWholeQuotedName)
{
    const std::string mtd = gwsim::proc_mtd_text();
    const struct {
        const char *name;
        int index;  // -1: not found
    } cases[] = {{"bootloader", 0}, {"romfile", 1}, {"wylinux", 2}, {"romd", 3},
                 {"second_romfile", 4}, {"rom", -1}, {"", -1}, {"mtd0", -1}};
    // Only whole quoted names match: "rom" is just a prefix of romfile and romd, and "" and "mtd0"
    // name no partition.
    for (const auto &c : cases) {
        const gwsim::Partition *p = gwsim::partition_by_name(mtd, c.name);
        if (c.index < 0)
            EXPECT_EQ(p, nullptr) << c.name;
        else
            EXPECT_EQ(p, &gwsim::kPartitions[c.index]) << c.name;
    }
    // The device number decides, not the line's position; unknown numbers give nothing.
    EXPECT_EQ(gwsim::partition_by_name("mtd4: 0 0 \"a\"\nmtd1: 0 0 \"b\"\n", "b"),
              &gwsim::kPartitions[1]);
    // mtd7 is beyond kPartitions' five entries and mtdx has no number, so neither resolves.
    EXPECT_EQ(gwsim::partition_by_name("mtd7: 0 0 \"x\"\n", "x"), nullptr);
    EXPECT_EQ(gwsim::partition_by_name("mtdx: 0 0 \"x\"\n", "x"), nullptr);
}

TEST(Layout, RomdIsTheLastEraseBlockOfWylinux)
{
    const auto &wylinux = gwsim::kPartitions[2], &romd = gwsim::kPartitions[3];
    // 0x7E0000 + 0x10000 = 0x800000 = 0x30000 + 0x7C0000, so romd ends exactly where wylinux does.
    EXPECT_EQ(romd.offset + romd.size, wylinux.offset + wylinux.size);
    EXPECT_EQ(romd.size, gwsim::kEraseSize);
    // second_romfile ends at the last byte of the 8 MiB flash.
    EXPECT_EQ(gwsim::kPartitions[4].offset + gwsim::kPartitions[4].size, gwsim::kFlashSize);
}

TEST(CmdLog, EveryLineComesBackThroughItsRecord)
{
    const struct {
        std::string line;
        std::string record;
    } cases[] = {
        {"adsl delt show", "adsl delt show"},
        {"", ""},
        {"wyci ATBT\n", "wyci ATBT\\x0a"},
        {"a\\b", "a\\\\b"},
        {"\\x41", "\\\\x41"},  // text that looks like an escape
        {std::string("nul\0in", 6), "nul\\x00in"},
        {"\r\t\x7f\xff", "\\x0d\\x09\\x7f\\xff"},
    };
    std::string file;
    for (const auto &c : cases) {
        // Backslash is doubled. Line feed, NUL, other control bytes, DEL and bytes above 0x7F
        // become \x with two lower-case hex digits. A record is one escaped line followed by a
        // line feed.
        EXPECT_EQ(gwsim::cmdlog_escape(c.line), c.record);
        file += gwsim::cmdlog_escape(c.line) + "\n";
    }
    std::vector<std::string> lines;
    // Parsing the joined records must give back each original line in order, the empty one
    // included.
    ASSERT_TRUE(gwsim::cmdlog_parse(file, lines));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], cases[i].line) << "record " << i;
}

TEST(CmdLog, MalformedRecordsAreRefused)
{
    const struct {
        const char *text;
        size_t kept;  // records before the bad one
    } cases[] = {
        {"ok\nno line feed", 1},
        {"lone\\\n", 0},
        {"ok\n\\q\n", 1},
        {"\\x4\n", 0},
        {"\\x4g\n", 0},
        {"\\xAB\n", 0},  // escapes are lower case
    };
    // Parsing stops at the first bad record and keeps the ones before it. Bad records are a record
    // without its line feed, a lone or unknown backslash escape, a short or non-hex \x escape, and
    // upper-case hex.
    for (const auto &c : cases) {
        std::vector<std::string> lines;
        EXPECT_FALSE(gwsim::cmdlog_parse(c.text, lines)) << c.text;
        EXPECT_EQ(lines.size(), c.kept) << c.text;
    }
}

TEST(CmdLog, RefusalWordOfTheFlagFile)
{
    // Only "write", with or without one line feed, selects write. Every other text, the empty one
    // included, means open.
    EXPECT_EQ(gwsim::cmd_refusal("write"), gwsim::CmdRefusal::write);
    EXPECT_EQ(gwsim::cmd_refusal("write\n"), gwsim::CmdRefusal::write);
    for (const char *text : {"", "open", "open\n", "writes", "anything"})
        EXPECT_EQ(gwsim::cmd_refusal(text), gwsim::CmdRefusal::open) << text;
}

} // namespace
