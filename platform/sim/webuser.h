// The user the web interface runs as when gwsim web is started by root: the
// server drops to it, and so do the pages and the glue it runs, so a fault in
// a page is not root on the workstation. It may write the device's writable
// tree (its /tmp, /var/tmp and the store's folder) and nothing else: the
// programs, the web tree, the flash image and the server's own files stay
// root's, and the FUSE mounts, made by root without allow_other, are closed
// to it (the pages need neither flash nor command node).
#ifndef WY_PLATFORM_WEBUSER_H
#define WY_PLATFORM_WEBUSER_H

#include "layout.h"

#include <string>
#include <sys/types.h>

namespace gwsim {

inline constexpr char kWebUser[] = "wyweb";

struct WebUser {
    uid_t uid;
    gid_t gid;
};

// The web user, when it exists (scripts/setup.sh adds it).
bool find_web_user(WebUser &u);

// Opens the device to the web user as described above; false, `error` set,
// when a step fails.
bool open_to_web_user(const DevicePaths &d, const WebUser &u, std::string &error);

// Writes a new secret for the forms' tokens to `path`, readable by root and
// the group `gid` only (by this user only when `gid` is -1).
bool write_web_key(const std::string &path, gid_t gid, std::string &error);

} // namespace gwsim

#endif
