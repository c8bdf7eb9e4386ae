// The firmware's ROM-D paths that the simulator plays: the store's upload of a
// configuration file into ROM-D, and the restore to the default configuration.
#include "fwpaths.h"

#include "flashlib.h"
#include "safefile.h"
#include "sysroot.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fwpath {
namespace {

// The block is staged at this path mapped through device(), while the flash tool's command line
// below names it unmapped.
constexpr char kBlockFile[] = "/tmp/romd_upload.bin";
// Limit handed to read_file for the uploaded file: 1 << 20 bytes, that is 1 MiB.
constexpr size_t kFileMax = 1 << 20;

// Succeeds only if a single write() takes all of data and close() then returns 0, so a short write
// or a failing close both give false.
bool write_file(const std::string &path, const Bytes &data)
{
    int fd = wy_create_fresh(path.c_str(), 0644);
    if (fd < 0)
        return false;
    bool ok = write(fd, data.data(), data.size()) == ssize_t(data.size());
    return close(fd) == 0 && ok;
}

} // namespace

// Returns a block of exactly erase bytes, all 0xFF except the trailer in its last
// ROMD_TRAILER_SIZE bytes and data right before it; an empty result means the data does not fit or
// is empty.
Bytes romd_block(const Bytes &data, uint32_t erase)
{
    // erase < ROMD_TRAILER_SIZE is tested before the subtraction so that the unsigned difference
    // cannot wrap and let oversized data through.
    if (data.empty() || data.size() > ROMD_MAX_LEN || erase < ROMD_TRAILER_SIZE ||
        data.size() > erase - ROMD_TRAILER_SIZE)
        return {};
    Bytes block(erase, 0xFF);
    // One byte longer because snprintf always writes a terminating NUL; only ROMD_TRAILER_SIZE
    // bytes are copied, and a shorter formatted text leaves zero bytes, not 0xFF, at the end.
    char trailer[ROMD_TRAILER_SIZE + 1] = {};
    std::snprintf(trailer, sizeof trailer, "%s%zu>", ROMD_TRAILER_TAG, data.size());
    std::memcpy(block.data() + erase - ROMD_TRAILER_SIZE, trailer, ROMD_TRAILER_SIZE);
    std::memcpy(block.data() + erase - ROMD_TRAILER_SIZE - data.size(), data.data(), data.size());
    return block;
}

// Reads the file, keeps its ROM text, compresses it, packs it into a block of the "romd"
// partition's size, stages and writes it with the flash tool, then checks ROM-D; returns 0 or
// fail()'s value.
int upload_romd(const char *file)
{
    // Command lines run through the system root arrive with it in front.
    const char *root = wy_sysroot();
    size_t root_len = root ? std::strlen(root) : 0;
    // The root is stripped only when a '/' follows it: with root "/sim", "/sim/var/x" becomes
    // "/var/x", but "/simx/y" is kept.
    if (root_len > 0 && std::strncmp(file, root, root_len) == 0 && file[root_len] == '/')
        file += root_len;
    std::string content;
    // Absolute paths are resolved through device(); relative ones are read as given.
    const std::string path = file[0] == '/' ? device(file) : file;
    if (!read_file(path, kFileMax, content))
        return fail(std::string("cannot read ") + file);
    // A length of 0 means no ROM text; any bytes after the reported length are dropped below.
    uint32_t text_len = vr_getRealRom(content.c_str(), uint32_t(content.size()));
    if (text_len == 0)
        return fail(std::string(file) + " holds no ROM text");
    const std::string text = content.substr(0, text_len);
    Bytes packed;
    if (!compressed_file(text, packed))
        return fail("cannot compress the configuration");
    int erase = vr_mtd_size("romd");
    // An unknown partition size (erase <= 0) gives an empty block and the same failure as a
    // configuration too large.
    Bytes block = erase > 0 ? romd_block(packed, uint32_t(erase)) : Bytes();
    if (block.empty())
        return fail("the configuration does not fit the ROM-D block");
    const std::string tmp = device(kBlockFile);
    if (!write_file(tmp, block))
        return fail(std::string("cannot write ") + kBlockFile);
    const std::string line = std::string("/userfs/bin/mtd -f write ") + kBlockFile + " romd";
    // Flushes buffered output so that it comes before anything the tool prints.
    std::fflush(stdout);
    wy_system(line.c_str()); // judged by reading ROM-D back
    // The staging file is removed whatever the tool did.
    unlink(tmp.c_str());
    // The comparison uses the CRC of the uncompressed text, not of the packed bytes.
    if (vr_getRomdChksum() != crc32buf(text.data(), text.size()))
        return fail("ROM-D does not hold the configuration uploaded");
    std::fprintf(stderr, "fwpath: configuration written to ROM-D\n");
    return 0;
}

// Returns ROM-D's text, decompressed if needed and cut to its ROM text; when there is no ROM-D or
// a step fails, or the text is empty, the firmware's default text instead.
std::string default_text()
{
    // ROM-D, where a unit carries one, is the default it is restored to.
    std::string text;
    if (isRomdExist()) {
        // The decoder wants a heap buffer of at least 64 KiB.
        char *buf = static_cast<char *>(std::calloc(ROMD_MAX_LEN, 1));
        uint32_t len = ROMD_MAX_LEN;
        bool ok = buf && vr_getRomdBuf(reinterpret_cast<unsigned char *>(buf));
        if (ok && isCompressedConfigFile(buf))
            ok = vr_configFileLzDecoder(&buf, &len) == 0;
        if (ok)
            text.assign(buf, vr_getRealRom(buf, len));
        std::free(buf);
    }
    if (text.empty())
        text = firmware_default_text();
    return text;
}

// Makes the default text the running configuration, ending with a newline; it does not call save()
// itself.
int restore()
{
    std::string text = default_text();
    if (text.empty())
        return fail("no default configuration to restore");
    // text is known to be non-empty here, so back() is valid.
    if (text.back() != '\n')
        text += '\n';
    if (!replace_running(text))
        return fail("cannot write the running configuration: " + std::string(std::strerror(errno)));
    std::fprintf(stderr, "fwpath: default configuration restored\n");
    return 0;
}

} // namespace fwpath
