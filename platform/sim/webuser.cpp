#include "webuser.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gwsim {
namespace {

bool step(bool ok, const std::string &what, std::string &error)
{
    if (!ok && error.empty())
        error = what + ": " + std::strerror(errno);
    return ok;
}

// The first folder above `dir` that others may not pass through, or "".
std::string closed_parent(const std::string &dir)
{
    std::string at = dir;
    while (at.size() > 1) {
        at = at.substr(0, at.find_last_of('/'));
        if (at.empty())
            at = "/";
        struct stat st;
        if (stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return at;
    }
    return "";
}

} // namespace

bool find_web_user(WebUser &u)
{
    const passwd *pw = getpwnam(kWebUser);
    if (!pw || pw->pw_uid == 0)
        return false;
    u = {pw->pw_uid, pw->pw_gid};
    return true;
}

bool open_to_web_user(const DevicePaths &d, const WebUser &u, std::string &error)
{
    const std::string root = d.root();
    // Folders above the device are not ours to open.
    const std::string closed = closed_parent(d.dir);
    if (!closed.empty()) {
        error = closed + " is closed to the web user " + std::string(kWebUser) +
                " (it needs o+x to reach the device's web tree)";
        return false;
    }
    bool ok = true;
    // The way in: the device folder may be a private mkdtemp one.
    ok = step(chmod(d.dir.c_str(), 0755) == 0, "chmod " + d.dir, error) && ok;
    // Shared temporary folders, as on the device: anyone writes, nobody
    // replaces another's file.
    for (const char *tmp : {"/tmp", "/var/tmp"})
        ok = step(chmod((root + tmp).c_str(), 01777) == 0, "chmod " + root + tmp, error) && ok;
    // The store's folder: the web interface changes the store.
    const std::string store = root + "/tmp/var";
    ok = step(chown(store.c_str(), u.uid, u.gid) == 0 && chmod(store.c_str(), 0755) == 0, "chown " + store,
              error) && ok;
    return ok;
}

bool write_web_key(const std::string &path, gid_t gid, std::string &error)
{
    unsigned char raw[32];
    int rnd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    bool got = rnd >= 0 && read(rnd, raw, sizeof raw) == ssize_t(sizeof raw);
    if (rnd >= 0)
        close(rnd);
    if (!step(got, "/dev/urandom", error))
        return false;
    char hex[2 * sizeof raw + 1];
    for (size_t i = 0; i < sizeof raw; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", raw[i]);
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = step(fd >= 0, path, error) && step(write(fd, hex, 64) == 64, path, error);
    if (ok && gid != gid_t(-1))
        ok = step(fchown(fd, 0, gid) == 0 && fchmod(fd, 0640) == 0, "chown " + path, error);
    if (fd >= 0)
        close(fd);
    return ok;
}

} // namespace gwsim
