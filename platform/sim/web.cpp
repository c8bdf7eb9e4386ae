/*
 * Starts and stops a lighttpd server that serves a simulated gateway's web tree on a loopback
 * address only. start_web checks the address, port and device, then either reports a server
 * already recorded in the pid file, or writes a config, forks the server and polls /proc until it
 * listens. The resulting URL is saved to the url file and printed. is_our_server ties a pid to
 * this device's config file, so both start_web and stop_web ignore stale or reused pids. Every
 * runtime file (pid, config, url, key, logs) lives under web_dir.
 */
#include "web.h"

#include "device.h"
#include "hostproc.h"
#include "webuser.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gwsim {
namespace {

// Both paths are tried with no early exit, so when both are executable the later one is used.
constexpr const char *kLighttpd[] = {"/usr/sbin/lighttpd", "/usr/bin/lighttpd"};

void say(const std::string &msg) { std::fprintf(stderr, "gwsim: web: %s\n", msg.c_str()); }

std::string pidfile(const DevicePaths &d) { return web_dir(d) + "/lighttpd.pid"; }
std::string conffile(const DevicePaths &d) { return web_dir(d) + "/lighttpd.conf"; }
std::string urlfile(const DevicePaths &d) { return web_dir(d) + "/url"; }
std::string keyfile(const DevicePaths &d) { return web_dir(d) + "/key"; }

// The process is the server this device started (guards against a reused pid).
bool is_our_server(pid_t pid, const DevicePaths &d)
{
    std::string cmdline;
    if (!alive(pid) || !read_text("/proc/" + std::to_string(pid) + "/cmdline", cmdline))
        return false;
    // cmdline arguments are NUL-separated, so appending '\0' matches the config path as a whole
    // argument: a server run with ".../lighttpd.conf.bak" does not match.
    return cmdline.find("lighttpd") != std::string::npos &&
           cmdline.find(conffile(d) + '\0') != std::string::npos;
}

// Inodes of the sockets process `pid` holds open.
std::set<unsigned long> socket_inodes(pid_t pid)
{
    std::set<unsigned long> out;
    std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR *dp = opendir(dir.c_str());
    if (!dp)
        return out;
    while (dirent *e = readdir(dp)) {
        char link[64];
        // readlink writes no terminator, so one byte is kept free for it; socket links look like
        // "socket:[12345]" and fit. "." and ".." are not links, so readlink fails on them and they
        // are skipped.
        ssize_t n = readlink((dir + "/" + e->d_name).c_str(), link, sizeof link - 1);
        if (n <= 0)
            continue;
        link[n] = '\0';
        unsigned long inode = 0;
        if (std::sscanf(link, "socket:[%lu]", &inode) == 1)
            out.insert(inode);
    }
    closedir(dp);
    return out;
}

struct Listener {
    bool loopback;
    int port;
};

// The listening TCP sockets of process `pid`, from the kernel's tables.
std::vector<Listener> listeners(pid_t pid)
{
    std::vector<Listener> out;
    auto inodes = socket_inodes(pid);
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // heading
        while (std::getline(in, line)) {
            char local[64], remote[64];
            unsigned state = 0, port = 0;
            unsigned long inode = 0;
            // Fields are the slot, the local hex address:port, the remote address, the hex state,
            // then queues, timer, retransmits, uid, timeout and inode. 0x0A is TCP_LISTEN, and
            // only sockets whose inode this process holds count.
            if (std::sscanf(line.c_str(), " %*d: %63[0-9A-Fa-f]:%x %63s %x %*s %*s %*s %*d %*d %lu",
                            local, &port, remote, &state, &inode) != 5 ||
                state != 0x0A || !inodes.count(inode))
                continue;
            // Each 32-bit word is printed from the host's memory order.
            unsigned char addr[16] = {};
            size_t words = std::strlen(local) / 8;
            for (size_t w = 0; w < words && w < 4; ++w) {
                uint32_t v = static_cast<uint32_t>(std::strtoul(std::string(local + 8 * w, 8).c_str(), nullptr, 16));
                std::memcpy(addr + 4 * w, &v, 4);
            }
            static const unsigned char v6_loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0, 0, 0, 1};
            bool loop = words == 1 ? addr[0] == 127
                                   : std::memcmp(addr, v6_loopback, 16) == 0;
            out.push_back({loop, static_cast<int>(port)});
        }
    }
    return out;
}

// Declared ahead because config_text needs it; it is defined further down.
std::string url_for(const std::string &address, int port);

// `user`: drop to the web user (the server started by root).
std::string config_text(const DevicePaths &d, const std::string &address, int port, bool user)
{
    const std::string root = d.root();
    std::string origin = url_for(address, port);
    origin.pop_back();  // no trailing slash
    const std::string hostport = origin.substr(std::strlen("http://"));
    std::ostringstream c;
    c << "# Written by gwsim web for " << d.dir << "\n"
      << "server.document-root = \"" << web_docroot(d) << "\"\n"
      << "server.bind = \"" << (is_v6(address) ? "[" + address + "]" : address) << "\"\n"
      << "server.port = " << port << "\n"
      << "server.modules = (\"mod_rewrite\", \"mod_access\", \"mod_alias\", \"mod_setenv\", \"mod_cgi\")\n"
      // The web user opens the error log after the drop: it writes to the
      // standard error gwsim opened for it (lighttpd.log) instead.
      << (user ? "" : "server.errorlog = \"" + web_dir(d) + "/error.log\"\n")
      << "server.upload-dirs = (\"" << root << "/var/tmp\")\n"
      << "server.max-request-size = 64\n"
      << "index-file.names = (\"index.html\")\n"
      << "mimetype.assign = (\".html\" => \"text/html\", \".css\" => \"text/css\", "
         "\".js\" => \"text/javascript\", \".gif\" => \"image/gif\", "
         "\".png\" => \"image/png\", \".txt\" => \"text/plain\")\n"
      << "alias.url = (\"/cgi-bin/\" => \"" << root << "/userfs/cgi-bin/\")\n"
      // Each form page is served by the glue, which puts the page's token in.
      << "url.rewrite-once = (\"^/([a-z0-9_]+)_main\\.html$\" => \"/sim/webform?main=$1\")\n"
      // Only this server's own name: another one rebound to loopback gets nothing.
      << "$HTTP[\"host\"] != \"" << hostport << "\" {\n  url.access-deny = (\"\")\n}\n"
      // The action programs change the store: only the glue runs them.
      << "$HTTP[\"url\"] =~ \"^/cgi-bin/[a-z_]*_action\" {\n  url.access-deny = (\"\")\n}\n"
      << "setenv.add-response-header = (\"X-Frame-Options\" => \"SAMEORIGIN\", "
         "\"Content-Security-Policy\" => \"frame-ancestors 'self'\")\n"
      // Programs, never files, under the two program folders.
      << "$HTTP[\"url\"] =~ \"^/(cgi-bin|sim)/\" {\n  cgi.assign = (\"\" => \"\")\n}\n"
      << "setenv.add-environment = (\"WY_SYSROOT\" => \"" << root << "\", \"PATH\" => \"" << root
      << "/userfs/bin:" << root << "/sbin:" << root << "/bin:/usr/bin:/bin\", \"WY_WEB_ORIGIN\" => \""
      << origin << "\", \"WY_WEB_KEY\" => \"" << keyfile(d) << "\")\n";
    // Without the drop, the server keeps the caller's identity and logs to error.log itself.
    if (user)
        c << "server.username = \"" << kWebUser << "\"\nserver.groupname = \"" << kWebUser << "\"\n";
    return c.str();
}

// Starts lighttpd in the foreground of a new session; its pid, or 0.
pid_t spawn(const DevicePaths &d, const std::string &server)
{
    std::string log = web_dir(d) + "/lighttpd.log";
    std::string conf = conffile(d);
    pid_t pid = fork();
    // The parent returns here; a failed fork maps to 0, which start_web reports using errno.
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    // The child becomes a session leader with no controlling terminal, so it is not tied to the
    // caller's terminal.
    setsid();
    int null = open("/dev/null", O_RDONLY);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // A child that cannot set up its descriptors, or fails to exec, exits at once; the parent sees
    // this as Up::died.
    if (null < 0 || out < 0)
        _exit(126);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Only descriptors 0 to 2 reach the server after this.
    closefrom(3);
    // -D keeps lighttpd in the foreground, so the forked pid is the server's own pid. That is the
    // pid recorded in the pid file and polled by wait_listening.
    const char *argv[] = {server.c_str(), "-D", "-f", conf.c_str(), nullptr};
    execv(server.c_str(), const_cast<char **>(argv));
    _exit(127);
}

enum class Up { yes, died, timeout, wrong_bind };

// Waits until `pid` listens on `port`, and on nothing but loopback addresses.
Up wait_listening(pid_t pid, int port)
{
    // Polls every 20 ms for up to 20 seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // A waitpid result equal to pid means the child exited and has now been reaped.
        if (waitpid(pid, &status, WNOHANG) == pid || !alive(pid))
            return Up::died;
        auto ls = listeners(pid);
        bool ours = false;
        for (const auto &l : ls) {
            // Any non-loopback listener fails the start, even when the wanted port is also open.
            if (!l.loopback)
                return Up::wrong_bind;
            ours |= l.port == port;
        }
        if (ours)
            return Up::yes;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Up::timeout;
}

std::string url_for(const std::string &address, int port)
{
    return "http://" + (is_v6(address) ? "[" + address + "]" : address) + ":" +
           std::to_string(port) + "/";
}

} // namespace

bool loopback_address(const std::string &address)
{
    return address == "127.0.0.1" || address == "::1";
}

std::string web_dir(const DevicePaths &d) { return d.dir + "/web"; }
std::string web_docroot(const DevicePaths &d) { return d.root() + "/userfs/www"; }

int start_web(const DevicePaths &d, const WebOptions &opt)
{
    // Bad arguments return 2; problems with the device or the host return 1.
    if (!loopback_address(opt.address)) {
        say("refusing to bind \"" + opt.address +
            "\": the web interface listens on a loopback address only (127.0.0.1 or ::1)");
        return 2;
    }
    if (opt.port < 0 || opt.port > 65535) {
        say("port " + std::to_string(opt.port) + " is not 0 (any free one) or 1..65535");
        return 2;
    }
    if (!device_running(d)) {
        say(d.dir + " is not a running gateway (gwsim create and gwsim start first)");
        return 1;
    }
    std::string text;
    // If this device's server is already running, its saved URL is printed and nothing is
    // rewritten; the requested address and port are not compared with it.
    if (is_our_server(read_pid_file(pidfile(d)), d)) {
        if (read_text(urlfile(d), text))
            std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::string server;
    for (const char *p : kLighttpd)
        if (access(p, X_OK) == 0)
            server = p;
    if (server.empty()) {
        say("lighttpd is not installed (scripts/setup.sh installs it)");
        return 1;
    }
    struct stat st {};
    if (stat(web_docroot(d).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        say("the device has no web tree " + web_docroot(d));
        return 1;
    }
    mkdir(web_dir(d).c_str(), 0755);
    // Started by root: the server and what it runs become the web user.
    WebUser user{};
    // The server drops to the web user only when started with an effective uid of 0.
    const bool drop = geteuid() == 0;
    std::string error;
    if (drop && !find_web_user(user)) {
        say(std::string("no user \"") + kWebUser + "\" to run the web interface as (scripts/setup.sh adds it)");
        return 1;
    }
    if ((drop && !open_to_web_user(d, user, error)) ||
        !write_web_key(keyfile(d), drop ? user.gid : gid_t(-1), error)) {
        say(error);
        return 1;
    }

    // A free port can be taken by someone else before the server binds it:
    // try a few.
    for (int attempt = 0; attempt < (opt.port == 0 ? 5 : 1); ++attempt) {
        int port = opt.port != 0 ? opt.port : free_port(opt.address);
        if (port == 0) {
            say("no free port on " + opt.address);
            return 1;
        }
        if (!write_text(conffile(d), config_text(d, opt.address, port, drop))) {
            say("cannot write " + conffile(d));
            return 1;
        }
        pid_t pid = spawn(d, server);
        if (pid == 0) {
            say(std::string("fork: ") + std::strerror(errno));
            return 1;
        }
        write_text(pidfile(d), std::to_string(pid) + "\n");
        Up up = wait_listening(pid, port);
        if (up == Up::yes) {
            std::string url = url_for(opt.address, port) + "\n";
            write_text(urlfile(d), url);
            std::fputs(url.c_str(), stdout);
            return 0;
        }
        // The failed server is killed and reaped, and its pid file removed, so a later start or
        // stop never sees it.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        unlink(pidfile(d).c_str());
        if (up == Up::wrong_bind) {
            say("the server listened on a non-loopback address; stopped it");
            return 1;
        }
        // Only a server that died on an automatically chosen port is retried. For example, if
        // attempt 0 dies because another process took the port, attempt 1 calls free_port again.
        if (up == Up::timeout || opt.port != 0)
            break;
    }
    // Both logs are shown because with the drop, lighttpd's errors go to lighttpd.log; without it,
    // they go to error.log.
    read_text(web_dir(d) + "/lighttpd.log", text);
    std::string errors;
    read_text(web_dir(d) + "/error.log", errors);
    say("the server did not come up; its messages:\n" + text + errors);
    return 1;
}

int stop_web(const DevicePaths &d)
{
    // With no matching server (missing or stale pid file), nothing is signalled, but the pid and
    // url files are still removed and the result is 0.
    pid_t pid = read_pid_file(pidfile(d));
    if (is_our_server(pid, d)) {
        kill(pid, SIGTERM);
        // SIGTERM gets five seconds; after that SIGKILL gets three more before giving up with 1,
        // leaving both files in place.
        if (!wait_gone(pid, std::chrono::seconds(5))) {
            kill(pid, SIGKILL);
            if (!wait_gone(pid, std::chrono::seconds(3))) {
                say("server " + std::to_string(pid) + " does not end");
                return 1;
            }
        }
    }
    unlink(pidfile(d).c_str());
    unlink(urlfile(d).c_str());
    return 0;
}

} // namespace gwsim
