// Files, pid files and processes: the helpers every part of gwsim that starts
// something (the FUSE daemon, the web server, the board) shares.
#ifndef WY_PLATFORM_HOSTPROC_H
#define WY_PLATFORM_HOSTPROC_H

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace gwsim {

bool read_text(const std::string &path, std::string &text);
bool write_text(const std::string &path, const std::string &text);

// The pid a pid file holds; 0 when it is missing or holds none.
pid_t read_pid_file(const std::string &path);
// Alive and not a zombie (a container's init may not reap).
bool alive(pid_t pid);
// Waits up to `limit` for the process to be gone.
bool wait_gone(pid_t pid, std::chrono::milliseconds limit);
// The command line of a live process, one entry per argument; empty when gone.
std::vector<std::string> process_args(pid_t pid);

bool is_v6(const std::string &address);
// A loopback port of `address`'s family nobody listens on at the moment; 0
// when none can be had.
int free_port(const std::string &address);

} // namespace gwsim

#endif
