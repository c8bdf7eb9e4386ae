/*
 * Host helpers that the process-starting parts of gwsim share: whole-file reads and writes, pid
 * files, liveness read from /proc/PID/stat, a process's arguments from /proc/PID/cmdline, and a
 * free loopback port found by binding port 0. wait_gone polls alive every 20 ms until the limit,
 * and process_args returns nothing once alive says the process is gone.
 */
#include "hostproc.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace gwsim {

bool read_text(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool write_text(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush result also reflects a failed open, since the stream then stays failed.
    return static_cast<bool>(out.flush());
}

pid_t read_pid_file(const std::string &path)
{
    std::string text;
    if (!read_text(path, text))
        return 0;
    // strtol stops at the first non-digit, so a trailing newline is fine; values at or below 0, or
    // at INT_MAX and above, give 0.
    long v = std::strtol(text.c_str(), nullptr, 10);
    return v > 0 && v < INT_MAX ? static_cast<pid_t>(v) : 0;
}

bool alive(pid_t pid)
{
    std::string stat;
    if (pid <= 0 || !read_text("/proc/" + std::to_string(pid) + "/stat", stat))
        return false;
    // The last ')' is used because the command name in parentheses may hold spaces or parentheses;
    // the state letter follows ") ", so "12 (a b) S ..." gives 'S'.
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z' &&
           stat[paren + 2] != 'X';
}

bool wait_gone(pid_t pid, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (alive(pid)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> process_args(pid_t pid)
{
    std::string cmdline;
    std::vector<std::string> args;
    if (!alive(pid) || !read_text("/proc/" + std::to_string(pid) + "/cmdline", cmdline))
        return args;
    std::string cur;
    for (char c : cmdline) {
        // Each argument ends with a NUL; text after the last NUL is dropped.
        if (c == '\0') {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return args;
}

bool is_v6(const std::string &address) { return address.find(':') != std::string::npos; }

int free_port(const std::string &address)
{
    int fd = socket(is_v6(address) ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_storage ss{};
    socklen_t len;
    if (is_v6(address)) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a;
    }
    int port = 0;
    // Binding port 0 lets the kernel pick a port, read back with getsockname; the socket is closed
    // before return, so another process may take the port before the caller uses it.
    if (bind(fd, reinterpret_cast<sockaddr *>(&ss), len) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&ss), &len) == 0)
        port = ntohs(is_v6(address) ? reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port
                                    : reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    close(fd);
    return port;
}

} // namespace gwsim
