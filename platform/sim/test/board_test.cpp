// gwsim board without booting one: what create makes, what it refuses, and
// that run and console refuse a board that is not started.
#include "layout.h"
#include "simtest.h"

#include <gtest/gtest.h>

#include <wytest/run.h>
#include <wytest/temproot.h>

namespace {

// A gwsim runner for tests that need no started Gateway; it uses the same executable the fixture
// drives.
wytest::RunResult gwsim(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{simtest::Gateway::gwsim_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return wytest::run(argv);
}

// A work folder with a stand-in kernel and root file system (create only
// names them) and a manufacturing profile.
struct Work {
    // Paths given to put, get and exists are inside this temporary root. t.path maps them to host
    // paths for gwsim's arguments.
    wytest::TempRoot t;
    Work()
    {
        t.put("/vmlinux", "kernel");
        t.put("/rootfs.cpio.gz", "rootfs");
        t.put("/profile", "serial=ABC0123456789\nmac=001A2B3C4D5E\n");
    }
    // Arguments for `gwsim board create`; `profile` chooses which file of the root goes to
    // --profile.
    std::vector<std::string> create(const std::string &dir, const std::string &profile = "/profile") const
    {
        return {"board", "create", t.path(dir), "--kernel", t.path("/vmlinux"), "--initrd",
                t.path("/rootfs.cpio.gz"), "--profile", t.path(profile)};
    }
};

TEST(Board, FlashIsTheImageANewFuseDeviceGets)
{
    Work w;
    ASSERT_EQ(gwsim(w.create("/board")).status, 0);
    // A plain FUSE device created from the same profile must get a byte-identical flash.bin.
    ASSERT_EQ(gwsim({"create", w.t.path("/fuse"), "--profile", w.t.path("/profile")}).status, 0);
    const std::string flash = w.t.get("/board/flash.bin");
    EXPECT_EQ(flash.size(), gwsim::kFlashSize);
    EXPECT_TRUE(flash == w.t.get("/fuse/flash.bin"));
    // The profile's 13-character serial is expected 104 bytes after 0x1FF00, the same field offset
    // core_test checks in mrd_bytes.
    EXPECT_EQ(flash.substr(0x1FF00 + 104, 13), "ABC0123456789");
}

TEST(Board, EnvironmentBootsThisBoardWithTheLayoutsPartitions)
{
    Work w;
    ASSERT_EQ(gwsim(w.create("/board")).status, 0);
    const std::string env = w.t.get("/board/labgrid.yaml");
    // Each fragment must occur somewhere in labgrid.yaml. Streaming `want` names any fragment that
    // is missing.
    for (const std::string &want :
         {std::string("  main:\n"), std::string("QEMUDriver:"), std::string("machine: malta"),
          std::string("cpu: 24Kf"), "file=" + w.t.path("/board/flash.bin") + ",",
          "-initrd " + w.t.path("/rootfs.cpio.gz"), "kernel: " + w.t.path("/vmlinux"),
          std::string("-vga none -nic none"), std::string("ShellDriver:"),
          std::string("ShellStrategy:"), "mtdparts=" + gwsim::mtdparts_text("wyflash")})
        EXPECT_NE(env.find(want), std::string::npos) << want;
    // Every partition with its offset: ROM-D lies inside "wylinux".
    EXPECT_NE(env.find("64k@0x7e0000(romd)"), std::string::npos);
    // 7936k is 0x7C0000 bytes (7936 × 1024), wylinux's size in kPartitions.
    EXPECT_NE(env.find("7936k@0x30000(wylinux)"), std::string::npos);
}

TEST(Board, CreateRefusesAndLeavesNothingBehind)
{
    Work w;
    w.t.put("/bad-profile", "serial=TOO-SHORT\n");
    w.t.put("/taken/flash.bin", "mine");
    struct Case {
        const char *what;
        std::vector<std::string> args;
        const char *dir;
    };
    // Each case fails for one reason and must leave no directory behind. The blank case checks
    // that a path containing a space is refused.
    const std::vector<Case> cases = {
        {"bad profile", w.create("/a", "/bad-profile"), "/a"},
        {"no kernel", {"board", "create", w.t.path("/b"), "--kernel", w.t.path("/none"), "--initrd",
                       w.t.path("/rootfs.cpio.gz")}, "/b"},
        {"path with a blank", {"board", "create", w.t.path("/c d"), "--kernel", w.t.path("/vmlinux")}, "/c d"},
        {"unknown option", {"board", "create", w.t.path("/e"), "--flash", "x"}, "/e"},
    };
    for (const Case &c : cases) {
        wytest::RunResult r = gwsim(c.args);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_FALSE(w.t.exists(c.dir)) << c.what;
    }
    // A directory that already holds flash.bin makes create fail without touching that file.
    EXPECT_NE(gwsim(w.create("/taken")).status, 0);
    EXPECT_EQ(w.t.get("/taken/flash.bin"), "mine");
}

TEST(Board, RunAndConsoleRefuseABoardNotStarted)
{
    Work w;
    ASSERT_EQ(gwsim(w.create("/board")).status, 0);
    for (const std::string &dir : {w.t.path("/board"), w.t.path("/nothing")}) {
        // 125 both for a created but unstarted board and for a directory that does not exist.
        EXPECT_EQ(gwsim({"board", "run", dir, "--", "true"}).status, 125) << dir;
        EXPECT_EQ(gwsim({"board", "console", dir}).status, 125) << dir;
    }
    // Stopping a board that never started is harmless.
    EXPECT_EQ(gwsim({"board", "stop", w.t.path("/board")}).status, 0);
    // stop keeps the files create made.
    EXPECT_TRUE(w.t.exists("/board/flash.bin"));
}

} // namespace
