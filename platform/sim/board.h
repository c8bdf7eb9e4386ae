// The board: the simulator's second tier, QEMU's malta as a big-endian MIPS
// system booting the board's kernel and root file system, its flash an image
// on the host (the same image a new FUSE device gets). Its console is reached
// through labgrid only (platform/board/lg/board.py).
#ifndef WY_PLATFORM_SIM_BOARD_H
#define WY_PLATFORM_SIM_BOARD_H

#include "device.h"

#include <string>
#include <vector>

namespace gwsim {

struct BoardOptions {
    CreateOptions flash;     // profile and flash contents, as for gwsim create
    std::string kernel;      // empty: <gwsim>/../board/vmlinux
    std::string initrd;      // empty: <gwsim>/../board/rootfs.cpio.gz
};

int board_create(const std::string &dir, const BoardOptions &opt);
int board_start(const std::string &dir);
int board_stop(const std::string &dir);
// Runs a shell command line on the started board; its exit status.
int board_run(const std::string &dir, const std::vector<std::string> &argv);
int board_console(const std::string &dir);

} // namespace gwsim

#endif
