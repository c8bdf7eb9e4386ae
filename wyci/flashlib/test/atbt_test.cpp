/*
 * Tests atbt_get and atbt_set against the file /tmp/vorna_atbt under RootTest's temporary root.
 * atbt_get returns the file's first byte as an int. When the file is missing it returns 0 and
 * prints an error text, while an empty file gives 0 silently. atbt_set replaces the file with a
 * single byte and returns 0 with a printed message when either the open or the write fails.
 */
#include <gtest/gtest.h>

#include "wytest/capture.h"

#include "flashlib.h"
#include "wytest/fsize.h"
#include "wytest/temproot.h"

using wytest::CaptureStdout;
using wytest::GetCapturedStdout;

class ArmFlag : public wytest::RootTest {};

TEST_F(ArmFlag, ReadsFileByte)
{
    struct Case {
        const char *what;
        bool present;
        std::string bytes;
        int value;
        const char *printed;
    };
    // Any byte value comes back unchanged (2 and 255 included), and bytes after the first are
    // ignored.
    const Case cases[] = {
        {"missing", false, "", 0, "Open file error!!\n\nERROR\n"},
        {"empty", true, "", 0, ""},
        {"zero", true, std::string(1, '\0'), 0, ""},
        {"one", true, "\x01", 1, ""},
        {"two counts as armed", true, "\x02", 2, ""},
        {"high byte", true, "\xff", 255, ""},
        {"only the first byte", true, "\x01\x00", 1, ""},
    };
    for (const Case &c : cases) {
        // Removing the file first keeps one case's file from leaking into the next one, above all
        // into "missing".
        std::filesystem::remove(path("/tmp/vorna_atbt"));
        if (c.present)
            put("/tmp/vorna_atbt", c.bytes);
        CaptureStdout();
        int v = atbt_get();
        EXPECT_EQ(GetCapturedStdout(), c.printed) << c.what;
        EXPECT_EQ(v, c.value) << c.what;
    }
}

TEST_F(ArmFlag, SetStoresOneByteAndRoundTrips)
{
    // A longer stale file proves that set truncates rather than overwriting only the first byte.
    put("/tmp/vorna_atbt", "stale contents");
    EXPECT_EQ(atbt_set(1), 1);
    EXPECT_EQ(get("/tmp/vorna_atbt"), std::string("\x01", 1));
    EXPECT_EQ(atbt_get(), 1);
    EXPECT_EQ(atbt_set(0), 1);
    EXPECT_EQ(get("/tmp/vorna_atbt"), std::string(1, '\0'));
    EXPECT_EQ(atbt_get(), 0);
}

TEST_F(ArmFlag, SetFailuresAreReported)
{
    // With /tmp gone the open itself fails.
    std::filesystem::remove_all(path("/tmp"));
    CaptureStdout();
    EXPECT_EQ(atbt_set(0), 0);
    EXPECT_EQ(GetCapturedStdout(), "Open file error!!\n\nERROR\n");

    // Opens fine, but the byte never lands: a disarm must not pass for done.
    std::filesystem::create_directories(path("/tmp"));
    CaptureStdout();
    {
        // A size limit of 0 lets the open succeed but makes the one-byte write fail; the limit
        // lasts only for this scope.
        wytest::FileSizeLimit full(0);
        EXPECT_EQ(atbt_set(0), 0);
    }
    EXPECT_EQ(GetCapturedStdout(), "Write file error!!\n\nERROR\n");
}
