#include "safefile.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "owners.h"
#include "wytest/plant.h"
#include "wytest/temproot.h"

namespace {

using wytest::Plant;

constexpr Plant kAll[] = {Plant::link, Plant::dangling, Plant::fifo, Plant::folder};

// A planted link, FIFO or folder is replaced by a new empty file of ours,
// except a folder, which stops the create; the victim never changes and
// nothing waits.
TEST(SafeFile, CreateFreshReplacesWhatWasPlanted)
{
    for (Plant k : kAll) {
        wytest::TempRoot root({"/tmp"});
        const std::string path = root.path("/tmp/file"), victim = root.path("/victim");
        wytest::plant(k, path, victim);
        wy::Fd fd(wy_create_fresh(path.c_str(), 0600));
        if (k == Plant::folder) {
            EXPECT_FALSE(fd.ok()) << wytest::plant_name(k);
            continue;
        }
        ASSERT_TRUE(fd.ok()) << wytest::plant_name(k) << ": " << strerror(errno);
        ASSERT_EQ(write(fd.get(), "ours", 4), 4);
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << wytest::plant_name(k);
        EXPECT_EQ(st.st_size, 4);
        EXPECT_TRUE(wytest::victim_intact(k, victim)) << wytest::plant_name(k);
    }
}

TEST(SafeFile, CreateFreshEmptiesAnOldFile)
{
    wytest::TempRoot root({"/tmp"});
    root.put("/tmp/file", "old contents");
    wy::Fd fd(wy_create_fresh(root.path("/tmp/file").c_str(), 0644));
    ASSERT_TRUE(fd.ok());
    fd.reset();
    EXPECT_EQ(root.get("/tmp/file"), "");
}

// Reading: only a regular file itself opens, for reading or for both; a FIFO
// nobody writes is refused at once instead of waiting.
TEST(SafeFile, OpenRegularRefusesAllButARegularFile)
{
    for (Plant k : kAll) {
        wytest::TempRoot root({"/tmp"});
        const std::string path = root.path("/tmp/file"), victim = root.path("/victim");
        wytest::plant(k, path, victim);
        for (int flags : {O_RDONLY, O_RDWR}) {
            errno = 0;
            wy::Fd fd(wy_open_regular(path.c_str(), flags));
            EXPECT_FALSE(fd.ok()) << wytest::plant_name(k);
            EXPECT_NE(errno, 0);
        }
        wy::File f(wy_fopen_regular(path.c_str()));
        EXPECT_FALSE(f) << wytest::plant_name(k);
        EXPECT_TRUE(wytest::victim_intact(k, victim));
    }
    wytest::TempRoot root({"/tmp"});
    root.put("/tmp/file", "text");
    wy::Fd fd(wy_open_regular(root.path("/tmp/file").c_str(), O_RDWR));
    ASSERT_TRUE(fd.ok());
    // Blocking again: the caller's reads behave as on any file.
    EXPECT_EQ(fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(fcntl(fd.get(), F_GETFL) & O_ACCMODE, O_RDWR);
    char buf[8] = {};
    EXPECT_EQ(read(fd.get(), buf, sizeof buf), 4);
    EXPECT_FALSE(wy::Fd(wy_open_regular(root.path("/tmp/none").c_str(), O_RDONLY)).ok());
}

TEST(SafeFile, OwnDirIsAFolderOfOursNotALink)
{
    wytest::TempRoot root({"/tmp/Certificates", "/elsewhere"});
    EXPECT_TRUE(wy_own_dir(root.path("/tmp/Certificates").c_str()));
    std::filesystem::remove(root.path("/tmp/Certificates"));
    ASSERT_EQ(symlink(root.path("/elsewhere").c_str(), root.path("/tmp/Certificates").c_str()), 0);
    EXPECT_FALSE(wy_own_dir(root.path("/tmp/Certificates").c_str()));
    EXPECT_FALSE(wy_own_dir(root.path("/tmp/none").c_str()));
    root.put("/tmp/plain", "x");
    EXPECT_FALSE(wy_own_dir(root.path("/tmp/plain").c_str()));
}

} // namespace
