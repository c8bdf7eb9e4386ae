/*
 * Creates, starts, stops and drives an emulated MIPS board kept in one directory. create writes
 * the flash image, a config with the kernel and initrd paths, and a labgrid environment; start
 * launches QEMU in the background with its serial console on a loopback TCP port and writes a
 * second environment naming that port; run and console hand work to a Python labgrid helper over
 * that console. A board counts as started only while qemu.pid names a QEMU using this directory's
 * flash image and console.yaml exists, so create must come before start, and start before run or
 * console.
 */
#include "board.h"

#include "hostproc.h"
#include "layout.h"
#include "newflash.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace gwsim {
namespace {

constexpr const char *kQemu = "/usr/bin/qemu-system-mips";
constexpr const char *kPython = "/usr/bin/python3";  // Debian's, which sees labgrid
constexpr const char *kMachine = "malta";
constexpr const char *kCpu = "24Kf";
constexpr const char *kMemory = "256M";
constexpr const char *kPrompt = "gateway# ";
constexpr const char *kFlashName = "wyflash";

struct BoardPaths {
    std::string dir;
    std::string flash() const { return dir + "/flash.bin"; }
    std::string conf() const { return dir + "/board.conf"; }
    std::string env() const { return dir + "/labgrid.yaml"; }
    std::string console_env() const { return dir + "/console.yaml"; }
    std::string console_log() const { return dir + "/console.log"; }
    std::string pidfile() const { return dir + "/qemu.pid"; }
};

void say(const std::string &msg) { std::fprintf(stderr, "gwsim: board: %s\n", msg.c_str()); }

// The kernel's command line: the console, and the flash disk as the
// device's MTD partitions.
std::string boot_args()
{
    // block2mtd turns the virtio disk /dev/vda into one MTD device named kFlashName with 64 KiB
    // erase blocks, and mtdparts splits that device into the layout's partitions.
    return std::string("console=ttyS0 block2mtd.block2mtd=/dev/vda,64Ki,") + kFlashName + " " +
           "mtdparts=" + mtdparts_text(kFlashName);
}

// What every start of the board passes QEMU beyond machine, processor,
// memory, kernel and console: no graphics or network card, the root file
// system, the flash image as a virtio disk.
std::vector<std::string> board_args(const BoardPaths &b, const std::string &initrd)
{
    // Shared by labgrid_env and board_start so both boot the same machine; the flash path in the
    // -drive option is also what board_pid looks for.
    return {"-vga", "none", "-nic", "none", "-initrd", initrd,
            "-drive", "if=none,format=raw,file=" + b.flash() + ",id=flash",
            "-device", "virtio-blk-pci,drive=flash"};
}

std::string joined(const std::vector<std::string> &args)
{
    std::string s;
    for (const auto &a : args)
        s += (s.empty() ? "" : " ") + a;
    return s;
}

// The labgrid environment whose target "main" boots this board.
std::string labgrid_env(const BoardPaths &b, const std::string &kernel, const std::string &initrd)
{
    // The target names its QEMU through the tools key qemu-mips and its kernel through the images
    // key kernel, so those keys must match the lines below.
    return "# The board in " + b.dir + " (gwsim board create).\n"
           "targets:\n"
           "  main:\n"
           "    drivers:\n"
           "      QEMUDriver:\n"
           "        qemu_bin: qemu-mips\n"
           "        machine: " + kMachine + "\n"
           "        cpu: " + kCpu + "\n"
           "        memory: " + kMemory + "\n"
           "        kernel: kernel\n"
           "        extra_args: \"" + joined(board_args(b, initrd)) + "\"\n"
           "        boot_args: \"" + boot_args() + "\"\n"
           "      ShellDriver:\n"
           "        prompt: '" + kPrompt + "'\n"
           "        login_prompt: ' login: '\n"
           "        username: root\n"
           "        login_timeout: 120\n"
           "      ShellStrategy: {}\n"
           "tools:\n"
           "  qemu-mips: " + kQemu + "\n"
           "images:\n"
           "  kernel: " + kernel + "\n";
}

// The environment of a started board: its console on a loopback port.
std::string console_env(int port)
{
    return "targets:\n"
           "  main:\n"
           "    resources:\n"
           "      NetworkSerialPort:\n"
           "        host: 127.0.0.1\n"
           "        port: " + std::to_string(port) + "\n"
           "        protocol: raw\n"
           "    drivers:\n"
           "      SerialDriver: {}\n"
           "      ShellDriver:\n"
           "        prompt: '" + kPrompt + "'\n"
           "        login_prompt: ' login: '\n"
           "        username: root\n"
           "        login_timeout: 120\n";
}

bool conf_value(const BoardPaths &b, const std::string &key, std::string &value)
{
    std::string text;
    if (!read_text(b.conf(), text)) {
        say(b.dir + " holds no board (run gwsim board create first)");
        return false;
    }
    // The first "key=" anywhere in the text wins; without a trailing newline end is npos and
    // substr keeps the rest of the text. A missing key fails with no message, unlike a missing
    // file.
    size_t at = text.find(key + "=");
    if (at == std::string::npos)
        return false;
    size_t end = text.find('\n', at);
    value = text.substr(at + key.size() + 1, end - at - key.size() - 1);
    return true;
}

// The QEMU this board started (guards against a reused pid).
pid_t board_pid(const BoardPaths &b)
{
    pid_t pid = read_pid_file(b.pidfile());
    // The pid counts only if that process's arguments contain this board's "file=<flash.bin>,"
    // drive option; otherwise 0 means no board is running.
    for (const auto &arg : process_args(pid))
        if (arg.find("file=" + b.flash() + ",") != std::string::npos)
            return pid;
    return 0;
}

// Runs argv and waits; its exit status (128 + signal).
int run_wait(const std::vector<std::string> &argv)
{
    // Returns 125 for a failed fork and 127 for a failed exec, so both read as failures; execv
    // does no PATH search, so argv[0] must be a full path, as kQemu and kPython are.
    pid_t pid = fork();
    if (pid < 0)
        return 125;
    if (pid == 0) {
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        std::fprintf(stderr, "gwsim: board: %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    int st = 0;
    // Retries on EINTR so a signal to this process does not leave the child unreaped and st unset.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// The labgrid helper with `verb` on the started board's console.
int console_helper(const BoardPaths &b, const char *verb, const std::vector<std::string> &rest)
{
    // Runs board.py from the install's share directory with the verb, the started board's
    // console.yaml, then any further arguments.
    std::vector<std::string> argv{kPython, self_dir() + "/../share/gwsim/board.py", verb,
                                  b.console_env()};
    argv.insert(argv.end(), rest.begin(), rest.end());
    return run_wait(argv);
}

bool started(const BoardPaths &b)
{
    struct stat st {};
    // Both are needed: console.yaml carries the port the helper connects to.
    if (board_pid(b) > 0 && stat(b.console_env().c_str(), &st) == 0)
        return true;
    say(b.dir + " is not started (gwsim board start)");
    return false;
}

bool path_or_default(std::string &path, const char *name)
{
    // An empty path defaults to the file under the install's board directory.
    if (path.empty())
        path = self_dir() + "/../board/" + name;
    path = device_dir(path);
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        say(std::string("no ") + name + " (platform/board/board-build.sh builds it)");
        return false;
    }
    return true;
}

} // namespace

int board_create(const std::string &dir, const BoardOptions &opt)
{
    BoardPaths b{dir};
    std::error_code ec;
    // Refuses an existing device so its flash contents are never replaced.
    if (fs::exists(b.flash(), ec)) {
        say(dir + " already holds a device (" + b.flash() + " exists)");
        return 1;
    }
    std::string kernel = opt.kernel, initrd = opt.initrd;
    NewFlash flash;
    if (!path_or_default(kernel, "vmlinux") || !path_or_default(initrd, "rootfs.cpio.gz") ||
        !prepare_flash(opt.flash, flash))
        return 1;
    fs::create_directories(dir, ec);
    std::string error;
    // The config is written as the key=value lines conf_value reads back.
    if (ec || !write_flash(flash, b.flash(), error) ||
        !write_text(b.conf(), "kernel=" + kernel + "\ninitrd=" + initrd + "\n") ||
        !write_text(b.env(), labgrid_env(b, kernel, initrd))) {
        say("cannot set up " + dir + (error.empty() ? "" : ": " + error));
        return 1;
    }
    return 0;
}

int board_start(const std::string &dir)
{
    BoardPaths b{dir};
    std::string kernel, initrd;
    if (!conf_value(b, "kernel", kernel) || !conf_value(b, "initrd", initrd))
        return 1;
    // A running board is left alone and counts as success, so start can be repeated.
    if (board_pid(b) > 0)
        return 0;
    int port = free_port("127.0.0.1");
    if (port == 0) {
        say("no free loopback port for the console");
        return 1;
    }
    std::vector<std::string> argv{kQemu, "-M", kMachine, "-cpu", kCpu, "-m", kMemory,
                                  "-kernel", kernel, "-append", boot_args()};
    for (const auto &a : board_args(b, initrd))
        argv.push_back(a);
    // -daemonize lets run_wait return once QEMU runs in the background, with its pid written to
    // the pid file.
    for (const char *a : {"-display", "none", "-monitor", "none", "-daemonize", "-serial",
                          "chardev:console", "-pidfile"})
        argv.push_back(a);
    argv.push_back(b.pidfile());
    argv.push_back("-chardev");
    // server=on,wait=off lets QEMU boot with no client on the port; logfile keeps what the console
    // prints for the message below.
    argv.push_back("socket,id=console,host=127.0.0.1,port=" + std::to_string(port) +
                   ",server=on,wait=off,logfile=" + b.console_log());
    // Removing the old console.yaml first leaves a failed launch not started.
    unlink(b.console_env().c_str());
    if (run_wait(argv) != 0 || !write_text(b.console_env(), console_env(port))) {
        say("QEMU did not start");
        return 1;
    }
    // Started when its shell answers on the console.
    if (console_helper(b, "wait", {}) != 0) {
        say("the board's shell did not answer; its console is in " + b.console_log());
        // Ends the QEMU that did launch, so a half-started board does not linger.
        board_stop(dir);
        return 1;
    }
    return 0;
}

int board_stop(const std::string &dir)
{
    BoardPaths b{dir};
    pid_t pid = board_pid(b);
    if (pid > 0) {
        kill(pid, SIGTERM);
        // Ten seconds for SIGTERM, then SIGKILL with five more.
        if (!wait_gone(pid, std::chrono::seconds(10))) {
            kill(pid, SIGKILL);
            wait_gone(pid, std::chrono::seconds(5));
        }
    }
    // The files go even when no QEMU was found, and stop always returns 0.
    unlink(b.console_env().c_str());
    unlink(b.pidfile().c_str());
    return 0;
}

int board_run(const std::string &dir, const std::vector<std::string> &argv)
{
    BoardPaths b{dir};
    if (!started(b))
        return kRunRefused;
    // "--" goes before the command so that the command's own arguments are not read as the
    // helper's options.
    std::vector<std::string> rest{"--"};
    rest.insert(rest.end(), argv.begin(), argv.end());
    return console_helper(b, "run", rest);
}

int board_console(const std::string &dir)
{
    BoardPaths b{dir};
    if (!started(b))
        return kRunRefused;
    return console_helper(b, "console", {});
}

} // namespace gwsim
