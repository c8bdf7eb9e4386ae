// The test-mode flag files: one byte in a fresh file, and a byte that never
// lands (a full disk) reported, never taken for stored.
#include <gtest/gtest.h>

#include "ci.h"
#include "wytest/capture.h"
#include "wytest/fsize.h"
#include "wytest/temproot.h"

using wytest::CaptureStdout;
using wytest::GetCapturedStdout;

class FlagFile : public wytest::RootTest {};

TEST_F(FlagFile, StoresOneByteOrSaysWhyNot)
{
    put("/tmp/hw_debug", "stale, longer than a flag");
    CaptureStdout();
    EXPECT_TRUE(ci_write_flag("/tmp/hw_debug", 1));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(get("/tmp/hw_debug"), std::string(1, '\1'));

    CaptureStdout();
    {
        wytest::FileSizeLimit full(0);
        EXPECT_FALSE(ci_write_flag("/tmp/led_debug", 1));
    }
    EXPECT_EQ(GetCapturedStdout(), "Write file error!!\n");
}
