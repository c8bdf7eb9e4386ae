/*
 * Drives the gwsim executable as a test fixture. The constructor makes a temporary device
 * directory and runs gwsim create and start on it; the destructor stops the device and deletes the
 * tree. In between, most members read or write the device directory's files directly (flash.bin,
 * calls.log, cmdnode.log, cmdnode.refuse, root/) rather than asking gwsim. run forwards a command
 * through `gwsim run DIR --`. Every gwsim invocation uses the executable gwsim_path picks.
 */
#include "simtest.h"

#include "cmdlog.h"
#include "flashimg.h"
#include "layout.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace simtest {
namespace {

void remove_tree(const std::string &dir)
{
    // nftw visits children first (FTW_DEPTH), so each directory is already empty when rmdir sees
    // it as FTW_DP. Failures are ignored and the walk always goes on.
    auto rm = [](const char *path, const struct stat *, int type, struct FTW *) {
        if (type == FTW_DP)
            rmdir(path);
        else
            unlink(path);
        return 0;
    };
    // FTW_MOUNT: never walk into a mount that failed to go away.
    nftw(dir.c_str(), rm, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

void write_all(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    // flush() fails after either a failed open or a failed write, since both leave the stream in a
    // failed state.
    if (!f.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace

std::string Gateway::gwsim_path()
{
    // An empty WY_GWSIM counts as unset; WY_GWSIM_PATH is fixed when the tests are built.
    if (const char *env = std::getenv("WY_GWSIM"); env && *env)
        return env;
    return WY_GWSIM_PATH;
}

RunResult Gateway::gwsim(const std::vector<std::string> &args) const
{
    std::vector<std::string> argv{gwsim_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return wytest::run(argv, "");
}

Gateway::Gateway(const std::string &profile, const std::string &parent)
{
    std::string tmpl = parent + "/wysim.XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so tmpl itself becomes the directory's name.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp in " + parent + ": " + std::strerror(errno));
    dir_ = tmpl;
    // Marks the directory as ours: the daemon removes it if this process dies.
    write_all(dir_ + "/.temporary", "");
    write_all(dir_ + "/profile.txt", profile);
    const std::string gw = gwsim_path();
    RunResult c = wytest::run({gw, "create", dir_, "--profile", dir_ + "/profile.txt"}, "");
    RunResult s;
    // start runs only when create succeeded, and it names this process as the owner.
    if (c.status == 0)
        s = wytest::run({gw, "start", dir_, "--owner", std::to_string(getpid())}, "");
    // The message comes from the first step that failed. stop runs whichever step failed, and its
    // result is ignored, before the directory is removed. A throwing constructor never reaches the
    // destructor, so this is the only cleanup.
    if (c.status != 0 || s.status != 0) {
        std::string why = c.status != 0 ? "gwsim create: " + c.err : "gwsim start: " + s.err;
        wytest::run({gw, "stop", dir_}, "");
        remove_tree(dir_);
        throw std::runtime_error(why);
    }
}

Gateway::~Gateway()
{
    // Neither step reports failure: stop's status is dropped and remove_tree is silent.
    wytest::run({gwsim_path(), "stop", dir_}, "");
    remove_tree(dir_);
}

std::string Gateway::root() const { return dir_ + "/root"; }

std::string Gateway::path(const std::string &device_path) const { return root() + device_path; }

RunResult Gateway::run(const std::vector<std::string> &argv, const std::string &input) const
{
    std::vector<std::string> args{gwsim_path(), "run", dir_, "--"};
    args.insert(args.end(), argv.begin(), argv.end());
    return wytest::run(args, input);
}

std::vector<uint8_t> Gateway::flash(uint32_t offset, uint32_t length) const
{
    gwsim::FlashImage image;
    std::string error;
    if (!image.open(dir_ + "/flash.bin", false, error))
        throw std::runtime_error(error);
    // Written so that offset + length cannot overflow uint32_t. For example, offset 0x7FFFF0 with
    // length 0x20 throws, because 0x20 > 0x800000 - 0x7FFFF0 = 0x10.
    if (offset > gwsim::kFlashSize || length > gwsim::kFlashSize - offset)
        throw std::out_of_range("flash range outside the 8 MiB image");
    std::vector<uint8_t> bytes(length);
    long n = image.read(offset, bytes);
    // Any count other than the full length throws.
    if (n != static_cast<long>(length))
        throw std::runtime_error("short read of the flash image");
    return bytes;
}

void Gateway::poke_flash(uint32_t offset, const std::vector<uint8_t> &bytes) const
{
    gwsim::FlashImage image;
    std::string error;
    if (!image.open(dir_ + "/flash.bin", true, error) || !image.poke(offset, bytes, error))
        throw std::runtime_error(error);
}

std::vector<std::string> Gateway::calls() const
{
    std::vector<std::string> lines;
    std::ifstream in(dir_ + "/calls.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Gateway::cmd_lines() const
{
    std::ifstream in(dir_ + "/cmdnode.log", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> lines;
    // One malformed record rejects the whole log. A missing log file gives empty text here.
    if (!gwsim::cmdlog_parse(ss.str(), lines))
        throw std::runtime_error("malformed command node record in " + dir_);
    return lines;
}

void Gateway::cmd_node_refuses(const std::string &what) const
{
    const std::string flag = dir_ + "/cmdnode.refuse";
    if (what.empty()) {
        // Removing a flag that is not there is not an error.
        if (unlink(flag.c_str()) != 0 && errno != ENOENT)
            throw std::runtime_error("cannot remove " + flag);
        return;
    }
    // Any other word is refused here, even though cmd_refusal itself treats unknown text as
    // "open".
    if (what != "open" && what != "write")
        throw std::invalid_argument("the command node refuses \"open\" or \"write\"");
    write_all(flag, what);
}

std::string Gateway::read_file(const std::string &device_path) const
{
    std::ifstream in(path(device_path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path(device_path));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Gateway::write_file(const std::string &device_path, const std::string &bytes) const
{
    // Some entries of root/bin are links to the host's own tools: replace the
    // link, never write through it.
    const std::string p = path(device_path);
    struct stat st {};
    // lstat, not stat, so the link itself is seen. A missing or regular file is simply overwritten
    // by write_all.
    if (lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(p.c_str()) != 0)
        throw std::runtime_error("cannot replace link " + p);
    write_all(p, bytes);
}

bool Gateway::exists(const std::string &device_path) const
{
    struct stat st {};
    // lstat, so a dangling link still counts as existing.
    return lstat(path(device_path).c_str(), &st) == 0;
}

} // namespace simtest
