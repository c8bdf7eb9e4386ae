// Power cuts at every point of every flash-writing path. The flash tool stops
// the path's write at each cut point and the path's processes die with the
// power; then a power cycle, the checks of the path, three more saves and
// another power cycle. One table row per path and cut class.
//
// The paths run in this process's children, the checks and the saves in this
// process through the library, so a cut costs a fork and the flash tool's own
// runs. A power cycle here is what the device loses and does at power-on:
// the files of its RAM (/tmp, /var/tmp) go, and the boot path loads the
// running configuration from flash. The file system daemon keeps running: it
// serves flash without a cache, so restarting it would show nothing new.
#include "flashlib.h"
#include "fwpaths.h"
#include "simtest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBlock = 0x10000;
constexpr uint32_t kBootAt = 0, kBootSize = 0x20000;
constexpr uint32_t kRomfileAt = 0x020000, kSecondAt = 0x7F0000;
constexpr uint32_t kWylinuxAt = 0x030000, kWylinuxSize = 0x7C0000;
constexpr uint32_t kRomdAt = 0x7E0000;

// ---- Cut points ----

struct CutPoint {
    bool before_erase; // else: after `count` bytes programmed
    uint32_t count;
};

std::string describe(const CutPoint &p)
{
    return (p.before_erase ? "erase " : "program ") + std::to_string(p.count);
}

// Which cut points of block `b` (bytes [start, end) of the write) a class
// takes. As the flash tool's cut file says them: "erase K", "program N".
using Picker = std::function<std::vector<CutPoint>(uint32_t b, uint32_t start, uint32_t end)>;

std::vector<CutPoint> before_erase(uint32_t b, uint32_t, uint32_t) { return {{true, b}}; }
std::vector<CutPoint> after_erase(uint32_t, uint32_t start, uint32_t) { return {{false, start}}; }
std::vector<CutPoint> every_4k(uint32_t, uint32_t start, uint32_t end)
{
    std::vector<CutPoint> out;
    for (uint32_t at = start + 4096; at + 16 < end; at += 4096)
        out.push_back({false, at});
    return out;
}
// The last 16 bytes of the block, from `first` (of 16) to `last`: the cut
// comes after programming all bytes but the last 16 - k.
Picker last_16(uint32_t first, uint32_t last)
{
    return [=](uint32_t, uint32_t, uint32_t end) {
        std::vector<CutPoint> out;
        for (uint32_t k = first; k <= last; ++k)
            out.push_back({false, end - 16 + k});
        return out;
    };
}

// ROM-D's trailer "<romd len=N>" begins 20 bytes before the block's end; with
// N of 4 digits (the sweep's ROM-D texts compress to 1000 to 9999 bytes) its
// ">" is byte 10 of the block's last 16, erased by a cut after up to 10 of them.
constexpr uint32_t kGtOfLast16 = 10;

bool four_digits(size_t n) { return n >= 1000 && n <= 9999; }

// ---- What must hold ----

enum Outcome : unsigned {
    kPrev = 1,    // the configuration that boots: the last save completed
    kCut = 2,     // the one whose save was cut
    kOld = 4,     // ROM-D: the block before the write, whole
    kNew = 8,     // the block written, whole
    kAbsent = 16, // no ROM-D at all (never a torn one)
};

// The blocks of the write a class walks.
enum Blocks { kEvery, kAllButLast, kLastOnly };

struct Row {
    const char *path;
    const char *cut_class;
    Picker pick;     // nullptr: the whole write programmed
    unsigned config; // allowed outcomes of the configuration that boots
    unsigned romd;   // allowed outcomes of ROM-D (0: not looked at)
    Blocks blocks = kEvery;
};

// A ROM text of 600 entries (about 20 KiB) that compresses to about 6 KiB,
// so that a cut 4 KiB into a save tears the compressed stream; `n` makes it
// unique.
std::string config_text(uint32_t n)
{
    std::string t = "<ROMFILE>\n<Sweep_Entry n=\"" + std::to_string(n) + "\"/>\n";
    uint32_t x = 0x9E3779B9u * (n + 1);
    char line[64];
    for (int i = 0; i < 600; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::snprintf(line, sizeof line, "<Item_Entry%d v=\"%08x\"/>\n", i, unsigned(x & 0x0F0F0F0Fu));
        t += line;
    }
    return t + "</ROMFILE>\n";
}

// A configuration as failures name it: the number config_text made it from.
std::string label(const std::string &text)
{
    const size_t at = text.find("<Sweep_Entry n=\"");
    if (at == std::string::npos)
        return "\"" + text.substr(0, 40) + "\"";
    return "configuration " + text.substr(at + 16, text.find('"', at + 16) - at - 16);
}

// Output of the paths and the library, kept out of the test's own output: in
// the log of the cut, shown when a check fails.
class Quiet {
public:
    explicit Quiet(const std::string &log)
    {
        std::fflush(stdout);
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        out_ = dup(1);
        err_ = dup(2);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    ~Quiet()
    {
        std::fflush(stdout);
        dup2(out_, 1);
        dup2(err_, 2);
        close(out_);
        close(err_);
    }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    int out_, err_;
};

// Orphans of a killed path come to this process, so that all of them can be
// waited for before the next step.
class Subreaper {
public:
    Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// The sweep makes thousands of saves, each synced by the paths: on a
// RAM-backed directory, where there is one, the cost is the paths' own work.
std::string ram_dir()
{
    return access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
}

class PowerCut : public ::testing::Test {
protected:
    void SetUp() override { setenv("WY_SYSROOT", gw_.root().c_str(), 1); }
    void TearDown() override { unsetenv("WY_SYSROOT"); }

    std::string log_path() const { return gw_.dir() + "/sweep.log"; }
    std::string log() const { return gw_.read_file("/../sweep.log"); }
    void new_log() const { gw_.write_file("/../sweep.log", ""); }
    template <typename F>
    auto quietly(F f) const
    {
        Quiet quiet(log_path());
        return f();
    }

    // Runs `path` in a child process group of its own with the cut armed for
    // it. True when the power went there: the whole group killed.
    bool cut_during(const std::function<int()> &path, const CutPoint &p) const
    {
        int go[2];
        if (pipe2(go, O_CLOEXEC) != 0)
            return false;
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            Quiet quiet(log_path());
            char c;
            close(go[1]);
            if (read(go[0], &c, 1) != 1)
                _exit(120);
            _exit(path());
        }
        close(go[0]);
        setpgid(pid, pid);
        gw_.write_file("/../flash.cut", describe(p) + " " + std::to_string(pid) + "\n");
        (void)!write(go[1], "g", 1);
        close(go[1]);
        int st = 0, any = 0;
        waitpid(pid, &st, 0);
        // The rest of the group (shell, flash tool) is gone before going on.
        while (waitpid(-pid, &any, 0) > 0 || errno == EINTR) {
        }
        bool armed = fs::exists(gw_.dir() + "/flash.cut");
        fs::remove(gw_.dir() + "/flash.cut");
        return !armed && WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
    }

    // RAM gone, then the boot path.
    void power_cycle() const
    {
        for (const char *ram : {"/tmp", "/var/tmp"})
            for (const auto &e : fs::recursive_directory_iterator(gw_.path(ram)))
                if (!e.is_directory())
                    fs::remove(e.path());
        ASSERT_EQ(quietly(fwpath::boot), 0) << log();
    }
    std::string running() const { return gw_.read_file("/tmp/var/romfile.cfg"); }

    // What the boot path would load now: the copy the read choice picks.
    std::string read_choice() const
    {
        int index = quietly(get_read_romfile_index);
        char *block = nullptr;
        uint32_t len = 0;
        romfile_state st{};
        if ((index != 1 && index != 2) || !quietly([&] {
                return vr_readRomfileCopy(index == 1 ? "romfile" : "second_romfile", &block, &len, &st);
            }))
            return "(none)";
        std::string text(block, len);
        std::free(block);
        return st.calc == st.stored ? text + "\n" : "(damaged)";
    }

    // Both copies seeded: `older` with version `base`, `prev` with base + 1,
    // in either order of the partitions; then booted.
    void seed(const std::string &older, const std::string &prev, uint32_t base, bool prev_first) const
    {
        std::string error;
        Bytes a = quietly([&] { return fwpath::config_block(older, base, error); });
        Bytes b = quietly([&] { return fwpath::config_block(prev, base + 1, error); });
        ASSERT_FALSE(a.empty() || b.empty()) << error;
        gw_.poke_flash(prev_first ? kSecondAt : kRomfileAt, a);
        gw_.poke_flash(prev_first ? kRomfileAt : kSecondAt, b);
        ASSERT_NO_FATAL_FAILURE(power_cycle());
        ASSERT_TRUE(running() == prev) << label(running());
    }

    // After the checks of a cut: three saves, each the one the next boot
    // would load, then a power cycle that boots the last.
    void three_saves(uint32_t n, const std::string &what) const
    {
        std::string text;
        for (uint32_t i = 0; i < 3; ++i) {
            text = config_text(n + i);
            ASSERT_TRUE(fwpath::replace_running(text));
            ASSERT_EQ(quietly(fwpath::save), 0) << what << ", save " << i + 1 << "\n" << log();
            const std::string chosen = read_choice();
            ASSERT_TRUE(chosen == text) << what << ", save " << i + 1 << ": " << label(chosen) << " would boot";
        }
        ASSERT_NO_FATAL_FAILURE(power_cycle());
        ASSERT_TRUE(running() == text) << what << ": " << label(running()) << " booted";
    }

    // One cut of a path that writes a configuration copy (`cut`) over the two
    // seeded ones (numbers n and n + 1 of config_text, counters from `base`):
    // what boots is the last save completed or the cut one, as `row` allows,
    // and the saves after it boot.
    void cut_config_write(const Row &row, const CutPoint &p, const std::string &what, uint32_t n, uint32_t base,
                          const std::function<int()> &path, const std::string &cut) const
    {
        const std::string prev = config_text(n + 1);
        new_log();
        ASSERT_NO_FATAL_FAILURE(seed(config_text(n), prev, base, n / 8 % 2 == 0));
        ASSERT_TRUE(cut_during(path, p)) << what << "\n" << log();
        ASSERT_NO_FATAL_FAILURE(power_cycle());
        const std::string booted = running();
        EXPECT_TRUE(((row.config & kPrev) && booted == prev) || ((row.config & kCut) && booted == cut))
            << what << ": " << label(booted) << " booted";
        three_saves(n + 3, what);
    }

    // What ROM-D holds: the text before the write (kOld), the text written
    // (kNew), none (kAbsent) or something else (0).
    unsigned romd_now(const std::string &old_text, const std::string &new_text) const
    {
        const uint32_t sum = quietly(vr_getRomdChksum);
        auto of = [](const std::string &t) { return crc32buf(t.data(), t.size() - 1); };
        if (sum == 0)
            return kAbsent;
        return sum == of(old_text) ? unsigned(kOld) : sum == of(new_text) ? unsigned(kNew) : 0u;
    }
    void put_romd(const std::string &text) const
    {
        Bytes packed;
        ASSERT_TRUE(fwpath::compressed_file(text, packed));
        ASSERT_TRUE(four_digits(packed.size())) << packed.size();
        gw_.poke_flash(kRomdAt, fwpath::romd_block(packed, kBlock));
    }

    // Every row of `rows` over the blocks of a write of `len` bytes, `sampled`
    // telling which blocks get every class (the others: the cut before their
    // erase only). `run` does one cut and its checks; the count is returned.
    int sweep(const std::vector<Row> &rows, uint32_t len, const std::function<bool(uint32_t)> &sampled,
              const std::function<void(const Row &, const CutPoint &)> &run) const
    {
        int cuts = 0;
        const uint32_t blocks = (len + kBlock - 1) / kBlock;
        for (const Row &row : rows) {
            const int before = cuts;
            if (row.pick == nullptr) {
                run(row, {false, len});
                ++cuts;
            }
            for (uint32_t b = 0; row.pick && b < blocks; ++b) {
                if ((row.blocks == kLastOnly && b + 1 != blocks) || (row.blocks == kAllButLast && b + 1 == blocks))
                    continue;
                uint32_t start = b * kBlock, end = std::min(len, start + kBlock);
                std::vector<CutPoint> points = row.pick(b, start, end);
                if (!sampled(b) && !(points.size() == 1 && points[0].before_erase))
                    continue;
                for (const CutPoint &p : points) {
                    run(row, p);
                    ++cuts;
                    if (::testing::Test::HasFatalFailure())
                        return cuts;
                }
            }
            std::printf("[ sweep    ] %s, %s: %d\n", row.path, row.cut_class, cuts - before);
        }
        return cuts;
    }

    // A path's report: its cut points and the time taken since the start.
    void report(const char *path, int cuts) const
    {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0_);
        std::printf("[ sweep    ] %s: %d cut points, %lld ms\n", path, cuts, static_cast<long long>(ms.count()));
    }

    simtest::Gateway gw_{"", ram_dir()};
    Subreaper reaper_; // after the device's daemon has gone to init
    const std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
};

// The classes of a one-block configuration write: a copy is 65536 bytes, its
// checksum at 65528 and its version at 65532.
std::vector<Row> config_rows(const char *path)
{
    return {
        {path, "before the erase", before_erase, kPrev, 0},
        {path, "right after the erase", after_erase, kPrev, 0},
        {path, "every 4 KiB", every_4k, kPrev, 0},
        {path, "last 16 bytes, checksum erased", last_16(0, 8), kPrev, 0},
        {path, "last 16 bytes, checksum partly programmed", last_16(9, 11), kPrev | kCut, 0},
        {path, "last 16 bytes, version erased", last_16(12, 12), kPrev | kCut, 0},
        {path, "last 16 bytes, version partly programmed", last_16(13, 15), kCut, 0},
        {path, "written, the tool not returned", nullptr, kCut, 0},
    };
}

bool every_block(uint32_t) { return true; }

const char *romd_name(unsigned outcome)
{
    return outcome == kAbsent ? "absent" : outcome == kOld ? "old" : outcome == kNew ? "new" : "torn";
}

} // namespace

// Saves from counters far from any wrap, counters whose next save stamps
// 0xFFFFFFFF (a version that reads as erased flash) or wraps to 0, and
// counters beyond 2^31, where an erased version word is ahead of the other.
TEST_F(PowerCut, ConfigurationSave)
{
    int cuts = 0;
    for (uint32_t base : {5u, 0xFFFFFFFDu, 0xFFFFFFFEu, 0x90000000u}) {
        uint32_t n = base & 0xFFFF;
        std::printf("[ sweep    ] counters from %u\n", unsigned(base));
        cuts += sweep(config_rows("save"), ROMFILE_BLOCK_SIZE, every_block, [&](const Row &row, const CutPoint &p) {
            const std::string what = std::string(row.cut_class) + ", " + describe(p) + ", counter " +
                                     std::to_string(base);
            const std::string cut = config_text(n + 2);
            cut_config_write(row, p, what, n, base, [&] { return fwpath::replace_running(cut) ? fwpath::save() : 1; },
                             cut);
            n += 8;
        });
    }
    report("configuration save", cuts);
}

// A restore makes the default configuration (ROM-D's text here) the running
// one, and the save keeps it.
TEST_F(PowerCut, Restore)
{
    const std::string defaults = config_text(99999);
    put_romd(defaults);
    uint32_t n = 0;
    int cuts = sweep(config_rows("restore"), ROMFILE_BLOCK_SIZE, every_block, [&](const Row &row, const CutPoint &p) {
        const std::string what = std::string(row.cut_class) + ", " + describe(p);
        cut_config_write(row, p, what, n, 7, [] { return fwpath::restore() != 0 ? 1 : fwpath::save(); }, defaults);
        n += 8;
    });
    report("restore", cuts);
}

// The upload of a configuration file into ROM-D: one erase block, its trailer
// in the last 20 bytes, programmed last.
TEST_F(PowerCut, RomdUpload)
{
    const std::vector<Row> rows = {
        {"ROM-D upload", "before the erase", before_erase, kPrev, kOld},
        {"ROM-D upload", "right after the erase", after_erase, kPrev, kAbsent},
        {"ROM-D upload", "every 4 KiB", every_4k, kPrev, kAbsent},
        {"ROM-D upload", "last 16 bytes, the trailer's \">\" erased", last_16(0, kGtOfLast16), kPrev, kAbsent},
        {"ROM-D upload", "last 16 bytes, the trailer's \">\" programmed", last_16(kGtOfLast16 + 1, 15), kPrev, kNew},
        {"ROM-D upload", "written, the tool not returned", nullptr, kPrev, kNew},
    };
    uint32_t n = 0;
    int cuts = sweep(rows, kBlock, every_block, [&](const Row &row, const CutPoint &p) {
        const std::string what = std::string(row.cut_class) + ", " + describe(p);
        const std::string prev = config_text(n + 1), old_romd = config_text(n + 4), new_romd = config_text(n + 5);
        new_log();
        ASSERT_NO_FATAL_FAILURE(seed(config_text(n), prev, 3, n / 8 % 2 == 0));
        put_romd(old_romd);
        Bytes packed;
        ASSERT_TRUE(fwpath::compressed_file(new_romd, packed) && four_digits(packed.size()));
        gw_.write_file("/var/tmp/up_romfile.cfg", new_romd);
        ASSERT_TRUE(cut_during([] { return fwpath::upload_romd("/var/tmp/up_romfile.cfg"); }, p))
            << what << "\n" << log();
        ASSERT_NO_FATAL_FAILURE(power_cycle());
        EXPECT_TRUE(running() == prev) << what << ": " << label(running()) << " booted";
        const unsigned outcome = romd_now(old_romd, new_romd);
        EXPECT_TRUE(row.romd & outcome) << what << ": ROM-D " << romd_name(outcome);
        three_saves(n + 6, what);
        n += 8;
    });
    report("ROM-D upload", cuts);
}

namespace {

// A firmware image of `len` bytes that passes validation: the device's own
// firmware with filler after it.
Bytes big_firmware(uint32_t len)
{
    Bytes fw = fwpath::firmware_image(0x00010001, "WYSOC1", config_text(424242));
    uint32_t x = 0x1234567u;
    while (fw.size() < len) {
        x = x * 1103515245u + 12345u;
        fw.push_back(uint8_t(x >> 16));
    }
    return fw;
}

} // namespace

// The firmware upgrade: an image that reaches into the last erase block of
// "wylinux", which it rewrites with ROM-D carried along (124 blocks). Every
// class is walked in the first block, the block before ROM-D's and ROM-D's
// own; each block between gets the cut before its erase (all blocks before
// it new, it and all after it old). A cut elsewhere in such a block differs
// from that only in bytes of firmware that nothing reads after the cut, so
// it would repeat the same checks at the cost of a whole upgrade each.
// WY_POWER_CUT_FULL=1 walks every point in every block.
TEST_F(PowerCut, FirmwareUpgrade)
{
    const std::string romd = config_text(77777);
    put_romd(romd);
    uint32_t romd_len = 0;
    {
        Bytes packed;
        ASSERT_TRUE(fwpath::compressed_file(romd, packed));
        romd_len = uint32_t(packed.size());
    }
    // Ends inside the last block, before ROM-D's data.
    const uint32_t image_len = kWylinuxSize - ROMD_TRAILER_SIZE - romd_len - 1000;
    const Bytes image = big_firmware(image_len);
    const std::string image_file = gw_.dir() + "/sweep_fw.bin";
    {
        std::FILE *f = std::fopen(image_file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), f), image.size());
        std::fclose(f);
    }
    const Bytes before = gw_.flash(kWylinuxAt, kWylinuxSize);
    const bool full = std::getenv("WY_POWER_CUT_FULL") != nullptr;
    const uint32_t last = kWylinuxSize / kBlock - 1;
    const std::vector<Row> rows = {
        {"upgrade", "before the erase", before_erase, kPrev, kOld},
        {"upgrade", "right after the erase", after_erase, kPrev, kOld, kAllButLast},
        {"upgrade", "every 4 KiB", every_4k, kPrev, kOld, kAllButLast},
        {"upgrade", "last 16 bytes", last_16(0, 15), kPrev, kOld, kAllButLast},
        // ROM-D's own block: erased, it holds no ROM-D until its trailer's ">"
        // is programmed, among the last bytes written; never a torn one.
        {"upgrade", "ROM-D's block: right after the erase", after_erase, kPrev, kAbsent, kLastOnly},
        {"upgrade", "ROM-D's block: every 4 KiB", every_4k, kPrev, kAbsent, kLastOnly},
        {"upgrade", "ROM-D's block: last 16 bytes, the trailer's \">\" erased", last_16(0, kGtOfLast16), kPrev,
         kAbsent, kLastOnly},
        {"upgrade", "ROM-D's block: last 16 bytes, the trailer's \">\" programmed", last_16(kGtOfLast16 + 1, 15),
         kPrev, kOld, kLastOnly},
        {"upgrade", "written, the tool not returned", nullptr, kPrev, kOld},
    };
    uint32_t n = 0;
    auto sampled = [&](uint32_t b) { return full || b == 0 || b + 1 >= last; };
    int cuts = sweep(rows, kWylinuxSize, sampled, [&](const Row &row, const CutPoint &p) {
        const std::string what = std::string(row.cut_class) + ", " + describe(p);
        const std::string prev = config_text(n + 1);
        new_log();
        ASSERT_NO_FATAL_FAILURE(seed(config_text(n), prev, 11, n / 8 % 2 == 0));
        ASSERT_TRUE(fs::copy_file(image_file, gw_.path("/var/tmp/up_fw.bin")));
        ASSERT_TRUE(cut_during([] { return fwpath::upgrade("/var/tmp/up_fw.bin"); }, p)) << what << "\n" << log();
        ASSERT_NO_FATAL_FAILURE(power_cycle());
        EXPECT_TRUE(running() == prev) << what << ": " << label(running()) << " booted";
        const unsigned outcome = romd_now(romd, romd);
        EXPECT_TRUE(row.romd & outcome) << what << ": ROM-D " << romd_name(outcome);
        three_saves(n + 3, what);
        // Back to the firmware before the upgrade, as far as the cut reached.
        const uint32_t reached = std::min(kWylinuxSize, ((p.before_erase ? p.count * kBlock : p.count) / kBlock + 1) * kBlock);
        gw_.poke_flash(kWylinuxAt, Bytes(before.begin(), before.begin() + reached));
        n += 8;
    });
    report(full ? "firmware upgrade (every block)" : "firmware upgrade", cuts);
}

// The manufacturing writes of the bootloader partition (two blocks): a MAC
// address into the record, through "-f write" and through "-rf write". After
// a cut the partition holds the new image up to the cut point, erased flash
// after it in the block being written, and the old image in the blocks not
// reached; the configuration is untouched.
TEST_F(PowerCut, ManufacturingWrites)
{
    const Bytes old_boot = gw_.flash(kBootAt, kBootSize);
    struct Writer {
        const char *name;
        std::vector<std::string> words;
    };
    const Writer writers[] = {
        {"record MAC write", {"ATWriteVornaMac", "0257590010A4"}},
        {"boot MAC write", {"ATWriteBootMac", "0257590010B8"}},
    };
    auto wyci = [&](const std::vector<std::string> &words) {
        std::vector<char *> argv;
        const std::string prog = gw_.path("/userfs/bin/wyci");
        argv.push_back(const_cast<char *>(prog.c_str()));
        for (const std::string &w : words)
            argv.push_back(const_cast<char *>(w.c_str()));
        argv.push_back(nullptr);
        return quietly([&] {
            int st = 0;
            pid_t pid = fork();
            if (pid == 0) {
                execv(argv[0], argv.data());
                _exit(127);
            }
            waitpid(pid, &st, 0);
            return st;
        });
    };
    int cuts = 0;
    for (const Writer &w : writers) {
        // The image the write makes, from one uncut run.
        Bytes new_boot;
        new_log();
        ASSERT_EQ(wyci({"ATBT", "1"}), 0);
        ASSERT_EQ(wyci(w.words), 0);
        new_boot = gw_.flash(kBootAt, kBootSize);
        gw_.poke_flash(kBootAt, old_boot);
        ASSERT_NE(new_boot, old_boot) << w.name << "\n" << log();
        const std::vector<Row> rows = {
            {w.name, "before the erase", before_erase, kPrev, 0},
            {w.name, "right after the erase", after_erase, kPrev, 0},
            {w.name, "every 4 KiB", every_4k, kPrev, 0},
            {w.name, "last 16 bytes", last_16(0, 15), kPrev, 0},
            {w.name, "written, the tool not returned", nullptr, kPrev, 0},
        };
        uint32_t n = 0;
        cuts += sweep(rows, kBootSize, every_block, [&](const Row &row, const CutPoint &p) {
            const std::string what = std::string(w.name) + ", " + row.cut_class + ", " + describe(p);
            const std::string prev = config_text(n + 1);
            new_log();
            ASSERT_NO_FATAL_FAILURE(seed(config_text(n), prev, 2, n / 8 % 2 == 0));
            ASSERT_EQ(wyci({"ATBT", "1"}), 0);
            std::vector<std::string> words = w.words;
            ASSERT_TRUE(cut_during([&] { return wyci(words) == 0 ? 0 : 1; }, p)) << what << "\n" << log();
            ASSERT_NO_FATAL_FAILURE(power_cycle());
            EXPECT_TRUE(running() == prev) << what << ": " << label(running()) << " booted";
            Bytes want = old_boot;
            const uint32_t done = p.before_erase ? p.count * kBlock : p.count;
            const uint32_t erased_to = p.before_erase ? done : std::min(kBootSize, (done / kBlock + 1) * kBlock);
            std::copy(new_boot.begin(), new_boot.begin() + done, want.begin());
            std::fill(want.begin() + done, want.begin() + erased_to, 0xFF);
            EXPECT_TRUE(gw_.flash(kBootAt, kBootSize) == want) << what;
            three_saves(n + 3, what);
            gw_.poke_flash(kBootAt, old_boot);
            n += 8;
        });
    }
    report("manufacturing writes", cuts);
}
