// gwsim: create, start, stop a simulated gateway and run commands inside it.
#include "board.h"
#include "device.h"
#include "web.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every bad command line ends here with status 2, the usage text going to stderr.
int usage()
{
    std::fputs("usage: gwsim create DIR [--profile FILE] [--fwroot DIR]... [--cmdtable FILE]\n"
               "                   [--firmware FILE] [--romfile FILE] [--second-romfile FILE]\n"
               "       gwsim start DIR [--owner PID]\n"
               "       gwsim stop DIR\n"
               "       gwsim run DIR -- CMD [ARG...]\n"
               "       gwsim shell DIR\n"
               "       gwsim web DIR [--port N] [--address 127.0.0.1|::1]\n"
               "       gwsim board create DIR [--profile FILE] [--firmware FILE] [--romfile FILE]\n"
               "                   [--second-romfile FILE] [--kernel FILE] [--initrd FILE]\n"
               "       gwsim board start|stop|console DIR\n"
               "       gwsim board run DIR -- CMD [ARG...]\n"
               "run and shell need a started device; otherwise they refuse with status 125.\n",
               stderr);
    return 2;
}

bool parse_pid(const char *s, pid_t &out)
{
    char *end = nullptr;
    long v = std::strtol(s, &end, 10);
    // The whole string must be decimal: "", "12x" and "0" are rejected, as is anything above
    // 0x3FFFFFFF.
    if (*s == '\0' || *end != '\0' || v <= 0 || v > 0x3FFFFFFF)
        return false;
    out = static_cast<pid_t>(v);
    return true;
}

// The create options both tiers take; false when argv[i] is none of them.
bool flash_option(const std::string &a, const char *value, gwsim::CreateOptions &opt)
{
    // Callers check that a value follows before calling, so value is always an argv entry.
    if (a == "--profile")
        opt.profile_file = value;
    else if (a == "--firmware")
        opt.firmware_file = value;
    else if (a == "--romfile")
        opt.romfile_file = value;
    else if (a == "--second-romfile")
        opt.second_romfile_file = value;
    else
        return false;
    return true;
}

int board_main(int argc, char **argv)
{
    if (argc < 4)
        return usage();
    // argv[1] is "board"; the verb is argv[2] and the directory argv[3].
    const std::string verb = argv[2];
    const std::string dir = gwsim::device_dir(argv[3]);
    // An empty directory ends with status 2 and no usage text.
    if (dir.empty())
        return 2;
    if (verb == "create") {
        gwsim::BoardOptions opt;
        // Options come in pairs; a flag without its value gives usage.
        for (int i = 4; i < argc; i += 2) {
            std::string a = argv[i];
            if (i + 1 >= argc)
                return usage();
            if (a == "--kernel")
                opt.kernel = argv[i + 1];
            else if (a == "--initrd")
                opt.initrd = argv[i + 1];
            else if (!flash_option(a, argv[i + 1], opt.flash))
                return usage();
        }
        return gwsim::board_create(dir, opt);
    }
    // run is checked before the argc test below because it carries the command after "--", which
    // needs at least one word.
    if (verb == "run" && argc >= 6 && std::strcmp(argv[4], "--") == 0)
        return gwsim::board_run(dir, std::vector<std::string>(argv + 5, argv + argc));
    // start, stop and console take nothing after the directory.
    if (argc != 4)
        return usage();
    if (verb == "start")
        return gwsim::board_start(dir);
    if (verb == "stop")
        return gwsim::board_stop(dir);
    if (verb == "console")
        return gwsim::board_console(dir);
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
    // board is dispatched before the argc check here; board_main does its own.
    if (argc >= 2 && std::strcmp(argv[1], "board") == 0)
        return board_main(argc, argv);
    if (argc < 3)
        return usage();
    const std::string verb = argv[1];
    // Every other path of the device is taken from d.
    gwsim::DevicePaths d{gwsim::device_dir(argv[2])};
    if (d.dir.empty())
        return 2;

    if (verb == "create") {
        gwsim::CreateOptions opt;
        // Each option takes its value through ++i; a flag in last place has none and gives usage.
        for (int i = 3; i < argc; ++i) {
            std::string a = argv[i];
            if (i + 1 >= argc)
                return usage();
            if (a == "--fwroot")
                opt.fwroots.push_back(argv[++i]);
            else if (a == "--cmdtable")
                opt.cmdtable_file = argv[++i];
            else if (!flash_option(a, argv[++i], opt))
                return usage();
        }
        return gwsim::create_device(d, opt);
    }
    // serve runs serve_device in this process and start hands over to start_device; both take the
    // same optional owner.
    if (verb == "start" || verb == "serve") {
        pid_t owner = 0;
        // --owner is accepted only as the sole option pair, so exactly 5 arguments.
        if (argc == 5 && std::strcmp(argv[3], "--owner") == 0) {
            if (!parse_pid(argv[4], owner))
                return usage();
        } else if (argc != 3) {
            return usage();
        }
        return verb == "start" ? gwsim::start_device(d, owner) : gwsim::serve_device(d, owner);
    }
    if (verb == "stop" && argc == 3)
        return gwsim::stop_device(d);
    if (verb == "run" && argc >= 5 && std::strcmp(argv[3], "--") == 0)
        return gwsim::run_in_device(d, std::vector<std::string>(argv + 4, argv + argc));
    if (verb == "web") {
        gwsim::WebOptions opt;
        for (int i = 3; i < argc; i += 2) {
            if (i + 1 >= argc)
                return usage();
            if (std::strcmp(argv[i], "--port") == 0) {
                char *end = nullptr;
                long v = std::strtol(argv[i + 1], &end, 10);
                // The port must be plain decimal within 0..65535; the value is handed to start_web
                // as given.
                if (*argv[i + 1] == '\0' || *end != '\0' || v < 0 || v > 65535)
                    return usage();
                opt.port = static_cast<int>(v);
            } else if (std::strcmp(argv[i], "--address") == 0) {
                opt.address = argv[i + 1];
            } else {
                return usage();
            }
        }
        return gwsim::start_web(d, opt);
    }
    // shell runs /bin/sh through the same path as run.
    if (verb == "shell" && argc == 3)
        return gwsim::run_in_device(d, {"/bin/sh"});
    return usage();
}
