// Files the programs write or read under the shared temporary folders, with a
// link, a dangling link or a FIFO planted in their place first: a written file
// is made fresh (the planted thing removed, never written through), a read one
// is refused with the program's usual failure message, the file a link points
// at never changes or shows, and nothing waits on a FIFO.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../certsubj/test/certgen.h"
#include "simtest.h"
#include "wy_target_test.h"
#include "wytest/plant.h"

namespace {

using wytest::Plant;

enum class Use { write, read };

struct Row {
    const char *program;           // for messages
    std::vector<std::string> argv; // run inside the device, under a deadline
    const char *path;              // the device path planted
    Use use;
    const char *shows;             // in the output: success (write) or the usual failure (read)
    std::string setup;             // shell run first, or ""
    bool romd = false;             // reads ROM-D, which needs MEMGETINFO (not under qemu-user)
};

const std::string kArm = "wyci ATBT 1 >/dev/null && exec ";

std::vector<Row> rows()
{
    const std::string pem = certgen::pem_cert(certgen::simple({{certgen::kCN, "Planted CA"}}));
    const std::string put_pem = "mkdir -p $WY_SYSROOT/tmp/Certificates && printf '%s' '" + pem +
                                "' > $WY_SYSROOT/tmp/Certificates/CA1.pem";
    return {
        {"wyci ATBT", {"wyci", "ATBT", "1"}, "/tmp/vorna_atbt", Use::write, "\nOK\n", ""},
        {"wyci ATSeriesNumber", {"wyci", "ATSeriesNumber", "WY16A0001234Z"}, "/tmp/vorna_atbt", Use::read,
         "Open file error!!\n", ""},
        {"wyci ATButtonTest", {"wyci", "ATButtonTest", "1"}, "/tmp/hw_debug", Use::write, "\nOK\n", ""},
        {"wyci ATLedTest", {"wyci", "ATLedTest"}, "/tmp/led_debug", Use::write, "\nOK\n", ""},
        {"wyci ATSeriesNumber", {"sh", "-c", kArm + "wyci ATSeriesNumber WY16A0001234Z"}, "/tmp/boot.bin",
         Use::write, "Serial Number : WY16A0001234Z\n", ""},
        {"wyci ATWriteBootMac", {"sh", "-c", kArm + "wyci ATWriteBootMac 025759000002"}, "/tmp/boot.bin",
         Use::write, "new mac addr", ""},
        {"wyci copy romt romd", {"wyci", "copy", "romt", "romd"}, "/var/tmp/up_romfile.cfg", Use::write,
         "\nOK\n", ""},
        {"wyci romd show xml", {"wyci", "romd", "show", "xml"}, "/tmp/romd.cfg", Use::write,
         "Please see /tmp/romd.cfg for ROM-D content.\n", "wyci copy romt romd >/dev/null", true},
        {"wyapi commit (save)", {"sh", "-c", "wyapi commit Firewall_Common && echo saved"}, "/tmp/tmp_compress",
         Use::write, "saved", ""},
        {"wyapi get (the store)", {"sh", "-c", "wyapi get Firewall_Common ServiceNum; echo status $?"},
         "/tmp/var/romfile.cfg", Use::read, "status 1", ""},
        {"adsl_diag delt show", {"adsl_diag", "delt", "show"}, "/tmp/adslFileDiag", Use::read,
         "\r\nopen file error!", ""},
        {"certsubj",
         {"sh", "-c", "certsubj index 1; test -e $WY_SYSROOT/tmp/Certificates/CA1.subject || echo no subject"},
         "/tmp/Certificates/CA1.pem", Use::read, "no subject", "mkdir -p $WY_SYSROOT/tmp/Certificates"},
        {"certsubj", {"sh", "-c", "certsubj index 1 && cat $WY_SYSROOT/tmp/Certificates/CA1.subject"},
         "/tmp/Certificates/CA1.subject", Use::write, "Planted CA", put_pem},
    };
}

bool is_plain_or_gone(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

TEST(PlantedFiles, NeitherFollowedNorWaitedOn)
{
    for (const Row &row : rows()) {
        for (Plant kind : {Plant::link, Plant::dangling, Plant::fifo}) {
            const std::string what = std::string(row.program) + ", " + row.path + " a planted " +
                                     wytest::plant_name(kind);
            simtest::Gateway gw;
            if (row.romd) {
                if (const char *why = wytarget::memgetinfo_unavailable(gw.path("/dev/mtd2"))) {
                    std::printf("skipped under emulation: %s (%s)\n", what.c_str(), why);
                    continue;
                }
            }
            if (!row.setup.empty()) {
                ASSERT_EQ(gw.run({"sh", "-c", row.setup}).status, 0) << what;
            }
            const std::string victim = gw.dir() + "/victim";
            wytest::plant(kind, gw.path(row.path), victim);
            std::vector<std::string> argv = {"timeout", "60"};
            argv.insert(argv.end(), row.argv.begin(), row.argv.end());
            auto r = gw.run(argv);
            ASSERT_NE(r.status, 124) << what << ": waited on the planted file";
            EXPECT_NE(r.out.find(row.shows), std::string::npos) << what << "\n" << r.out << r.err;
            EXPECT_TRUE(wytest::victim_intact(kind, victim)) << what << ": written through";
            EXPECT_EQ(r.out.find(wytest::kVictimText), std::string::npos) << what << ": read through";
            if (row.use == Use::write) {
                EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << what << "\n" << r.out;
                EXPECT_TRUE(is_plain_or_gone(gw.path(row.path))) << what << ": left in place";
            }
        }
    }
}

// The certificate folder itself a link to someone else's folder: nothing is
// written into it, read from it or removed from it, by the extractor or the
// page that runs it.
TEST(PlantedFiles, CertificateFolderLinkIsNotEntered)
{
    simtest::Gateway gw;
    const std::string elsewhere = gw.dir() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::string pem = certgen::pem_cert(certgen::simple({{certgen::kCN, "Planted CA"}}));
    gw.write_file("/../elsewhere/CA1.pem", pem);
    gw.write_file("/../elsewhere/CA2.subject", "CN=Someone else's\n");
    std::filesystem::create_symlink(elsewhere, gw.path("/tmp/Certificates"));
    ASSERT_EQ(gw.run({"wyapi", "set", "SslCA_Entry1", "Frag0", "x"}).status, 0);

    auto r = gw.run({"timeout", "60", "certsubj", "index", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto page = gw.run({"timeout", "60", gw.path("/userfs/cgi-bin/trustedca_list")});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.out.find("Someone else"), std::string::npos) << page.out;
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/CA1.subject"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere + "/CA2.subject")) << "removed through the link";
    EXPECT_TRUE(std::filesystem::exists(elsewhere + "/CA1.pem"));
}

} // namespace
