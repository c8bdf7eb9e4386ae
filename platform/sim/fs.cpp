// The simulated kernel's files: root/proc/wysoc (the command node and the ADSL
// information file) and root/dev (the MTD character devices over the flash
// image). One daemon process, one FUSE session per mount, each on its thread.
#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>

#include "cmdlog.h"
#include "cmdtable.h"
#include "device.h"
#include "flashimg.h"
#include "hostproc.h"
#include "layout.h"
#include "web.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/ioctl.h>
#include <mtd/mtd-user.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sstream>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace gwsim {
namespace {

// Bounds the text one open file may collect across all its writes, not each single write;
// proc_write checks the running total.
constexpr size_t kMaxLine = 4096;       // a command node write beyond this is refused
// The adslinfo answer is cut to this many bytes when it is read at open; anything beyond is
// dropped.
constexpr size_t kMaxAdslInfo = 65536;

// ---- /proc/wysoc ------------------------------------------------------------

struct ProcState {
    // Parsed once when the daemon starts; proc_read maps the last written line to a slot through
    // it.
    CmdTable table;
    // The three paths are read at each use (adslinfo and refuse at every open, cmdlog at every
    // flush and release), so a test can change those files while the daemon runs.
    std::string adslinfo_path;
    std::string cmdlog_path;
    std::string refuse_path;
    // Holds the whole text one handle has written so far, so a line sent in several chunks counts
    // as one line.
    std::string last_line;  // the line last written, by any writer
};

// none marks a path that is neither node; getattr and open answer it with ENOENT.
enum class ProcNode { none, cmd, adslinfo };

// One per open file: made in proc_open, its pointer kept in fi->fh, deleted in proc_release.
struct NodeHandle {
    ProcNode node;
    std::string written;  // what this open file wrote so far
    std::string answer;   // what reads of this open file return
    // Set at open for the adslinfo node; the command node leaves it false until its first read
    // fills answer.
    bool answered = false;
    // Set when the refuse file asks to refuse writes: open and reads still work, each write fails
    // with EIO.
    bool refuse_write = false;
    // Lets flush and release both call record_line without repeats. The whole of `written` is
    // appended each time it has grown: after a flush at 10 bytes and 5 more written, the record
    // gets a second entry with all 15 bytes.
    size_t recorded = 0;  // how much of `written` the record holds
};

// private_data is the state given to fuse_new and handed back by keep_private; each mount has its
// own, and the proc callbacks rely on it being a ProcState.
ProcState &proc_state() { return *static_cast<ProcState *>(fuse_get_context()->private_data); }

// Exact matches only; FUSE passes paths relative to the mount root, starting with "/".
ProcNode proc_node(const char *path)
{
    if (std::strcmp(path, "/wyci_cmd") == 0)
        return ProcNode::cmd;
    if (std::strcmp(path, "/wysupport_adslinfo") == 0)
        return ProcNode::adslinfo;
    return ProcNode::none;
}

// Valid from proc_open until proc_release deletes it.
NodeHandle *node_handle(fuse_file_info *fi) { return reinterpret_cast<NodeHandle *>(fi->fh); }

// The daemon's own user and group, so the files look like the running user's.
void fill_common(struct stat *st)
{
    st->st_uid = getuid();
    st->st_gid = getgid();
    st->st_nlink = 1;
}

// Sizes stay 0: answers are made per read with direct_io, so readers read to EOF rather than trust
// st_size.
int proc_getattr(const char *path, struct stat *st, fuse_file_info *)
{
    *st = {};
    fill_common(st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0555;
        st->st_nlink = 2;
        return 0;
    }
    switch (proc_node(path)) {
    case ProcNode::cmd:
        st->st_mode = S_IFREG | 0666;
        return 0;
    case ProcNode::adslinfo:
        st->st_mode = S_IFREG | 0444;
        return 0;
    default:
        return -ENOENT;
    }
}

// The root is the only directory, so any other path is not one.
int proc_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *,
                 fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOTDIR;
    for (const char *name : {".", "..", "wyci_cmd", "wysupport_adslinfo"})
        fill(buf, name, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

// What a test asked the command node to refuse, looked up at every open.
CmdRefusal current_refusal()
{
    std::string text;
    // A missing or unreadable refuse file means no refusal.
    if (!read_text(proc_state().refuse_path, text))
        return CmdRefusal::none;
    return cmd_refusal(text);
}

// Appends what this open file wrote to the record, once it is closed.
void record_line(NodeHandle *h)
{
    // Only the command node records, and only when its text has grown since the last record; a
    // handle that never wrote adds nothing.
    if (h->node != ProcNode::cmd || h->written.size() == h->recorded)
        return;
    h->recorded = h->written.size();
    // One escaped, newline-ended entry per open file and record.
    std::string rec = cmdlog_escape(h->written) + "\n";
    // Opened and closed for each entry, in append mode, so each entry lands after those already
    // there.
    FILE *f = std::fopen(proc_state().cmdlog_path.c_str(), "ab");
    bool ok = f && std::fwrite(rec.data(), 1, rec.size(), f) == rec.size();
    if (f && std::fclose(f) != 0)
        ok = false;
    // A failed record is only reported; flush and release still return 0, so the writer's close
    // does not fail.
    if (!ok)
        std::fprintf(stderr, "gwsim: cannot record to %s\n", proc_state().cmdlog_path.c_str());
}

int proc_open(const char *path, fuse_file_info *fi)
{
    ProcNode node = proc_node(path);
    if (node == ProcNode::none)
        return -ENOENT;
    // adslinfo is read-only: O_WRONLY or O_RDWR opens get EACCES.
    if (node == ProcNode::adslinfo && (fi->flags & O_ACCMODE) != O_RDONLY)
        return -EACCES;
    // The refuse file is consulted only for the command node.
    CmdRefusal refusal = node == ProcNode::cmd ? current_refusal() : CmdRefusal::none;
    // An open refusal turns away every open of the node, reading ones as well.
    if (refusal == CmdRefusal::open)
        return -EACCES;
    auto h = std::make_unique<NodeHandle>();
    h->node = node;
    h->refuse_write = refusal == CmdRefusal::write;
    if (node == ProcNode::adslinfo) {
        // The file is read whole at open, so all reads through one open file see one snapshot even
        // if the file changes meanwhile.
        std::ifstream in(proc_state().adslinfo_path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        h->answer = ss.str().substr(0, kMaxAdslInfo);
        h->answered = true;
    }
    // Answers are made per read, not cached by the kernel: sizes here are 0.
    fi->direct_io = 1;
    // Ownership passes to FUSE through fh; proc_release deletes it.
    fi->fh = reinterpret_cast<uint64_t>(h.release());
    return 0;
}

int proc_read(const char *, char *buf, size_t size, off_t off, fuse_file_info *fi)
{
    NodeHandle *h = node_handle(fi);
    // The first read fixes the answer; later reads of the same handle return the same text even
    // after other writers change last_line.
    if (!h->answered) {
        // The slot belongs to the line last written before this file's first read.
        ProcState &s = proc_state();
        // The slot is printed in decimal with a newline: slot 3 becomes "3\n".
        h->answer = std::to_string(slot_for_line(s.table, s.last_line)) + "\n";
        h->answered = true;
    }
    // Reads at or past the end return 0 (EOF), so a reader reading in pieces stops after the
    // answer.
    if (off < 0 || static_cast<size_t>(off) >= h->answer.size())
        return 0;
    // With answer "3\n" (2 bytes), off 1 and size 4096, n is 1.
    size_t n = std::min(size, h->answer.size() - static_cast<size_t>(off));
    std::memcpy(buf, h->answer.data() + off, n);
    return static_cast<int>(n);
}

// The offset is ignored: every write appends to this handle's text.
int proc_write(const char *, const char *buf, size_t size, off_t, fuse_file_info *fi)
{
    NodeHandle *h = node_handle(fi);
    // Only reachable for adslinfo if it were opened for writing, which proc_open refuses.
    if (h->node != ProcNode::cmd)
        return -EACCES;
    if (h->refuse_write)
        return -EIO;
    // written never exceeds kMaxLine, so the subtraction cannot wrap; with 4000 bytes written, a
    // 100-byte write fails with EFBIG and nothing is appended.
    if (size > kMaxLine - h->written.size())
        return -EFBIG;
    h->written.append(buf, size);
    // Any handle's write replaces last_line, so a read answers for whichever handle wrote last
    // before that read.
    proc_state().last_line = h->written;
    return static_cast<int>(size);
}

// adslinfo and unknown paths refuse truncation with EACCES.
int proc_truncate(const char *path, off_t, fuse_file_info *)
{
    // fopen(.., "w") truncates; the node has no contents to lose.
    return proc_node(path) == ProcNode::cmd ? 0 : -EACCES;
}

// Sent on every close() before it returns, so the record is complete when
// the writer's fclose() is.
int proc_flush(const char *, fuse_file_info *fi)
{
    // Flush may come more than once per open file (one per close of a dup'ed descriptor); recorded
    // keeps repeats from adding entries unless more was written.
    record_line(node_handle(fi));
    return 0;
}

int proc_release(const char *, fuse_file_info *fi)
{
    // Release comes once per open file, after the last close; it records whatever no flush
    // recorded before freeing the handle.
    record_line(node_handle(fi));
    delete node_handle(fi);
    return 0;
}

// ---- /dev ------------------------------------------------------------------

struct DevState {
    // Opened read-only in serve_device; the dev callbacks only read it.
    FlashImage image;
};

DevState &dev_state() { return *static_cast<DevState *>(fuse_get_context()->private_data); }

// Lies beyond every partition index (dev_node accepts one digit, so at most 9), so fh can hold
// either an index or this marker.
constexpr uint64_t kNullHandle = 1000;

// /mtdN -> N, /null -> kNullHandle, else -1.
long dev_node(const char *path)
{
    if (std::strcmp(path, "/null") == 0)
        return kNullHandle;
    // One digit only, below the partition count: with 3 partitions "/mtd3" and "/mtd01" both give
    // -1.
    if (std::strncmp(path, "/mtd", 4) == 0 && path[4] >= '0' && path[4] <= '9' && path[5] == '\0' &&
        static_cast<size_t>(path[4] - '0') < kPartitions.size())
        return path[4] - '0';
    return -1;
}

// The mtd nodes are regular read-only files sized to their partition, so tools can take the size
// from stat; null is writable with size 0.
int dev_getattr(const char *path, struct stat *st, fuse_file_info *)
{
    *st = {};
    fill_common(st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    long n = dev_node(path);
    if (n < 0)
        return -ENOENT;
    if (n == static_cast<long>(kNullHandle)) {
        st->st_mode = S_IFREG | 0666;
        return 0;
    }
    st->st_mode = S_IFREG | 0444;
    st->st_size = kPartitions[n].size;
    return 0;
}

int dev_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *,
                fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOTDIR;
    fill(buf, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buf, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (size_t i = 0; i < kPartitions.size(); ++i)
        fill(buf, ("mtd" + std::to_string(i)).c_str(), nullptr, 0, fuse_fill_dir_flags{});
    fill(buf, "null", nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int dev_open(const char *path, fuse_file_info *fi)
{
    long n = dev_node(path);
    if (n < 0)
        return -ENOENT;
    // Flash is written only by the flash tool.
    if (n != static_cast<long>(kNullHandle) && (fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    // No page cache: a read right after the flash tool returns sees its work.
    fi->direct_io = 1;
    fi->keep_cache = 0;
    // fh holds the partition index or kNullHandle; dev_read and dev_ioctl index kPartitions with
    // it without checking again.
    fi->fh = static_cast<uint64_t>(n);
    return 0;
}

int dev_read(const char *, char *buf, size_t size, off_t off, fuse_file_info *fi)
{
    // null reads as empty.
    if (fi->fh == kNullHandle)
        return 0;
    const Partition &p = kPartitions[fi->fh];
    // The offset is relative to the partition; reads at or past its end return 0.
    if (off < 0 || static_cast<uint64_t>(off) >= p.size)
        return 0;
    // Clamped so a read never runs into the next partition: size 0x10000, off 0xFF00 and a
    // 4096-byte request give n = 0x100.
    size_t n = std::min<size_t>(size, p.size - static_cast<uint32_t>(off));
    // Adding the partition offset gives the image offset; the byte count or -errno from
    // FlashImage::read goes back to FUSE as it is.
    long r = dev_state().image.read(p.offset + static_cast<uint32_t>(off),
                                    {reinterpret_cast<uint8_t *>(buf), n});
    return static_cast<int>(r);
}

int dev_write(const char *, const char *, size_t size, off_t, fuse_file_info *fi)
{
    // null swallows writes and reports them all done; mtd nodes answer EROFS, as dev_open already
    // does for write access.
    return fi->fh == kNullHandle ? static_cast<int>(size) : -EROFS;
}

int dev_truncate(const char *path, off_t, fuse_file_info *)
{
    // Truncation is accepted only for null, so an open of it with O_TRUNC (as a shell redirection
    // does) succeeds.
    return dev_node(path) == static_cast<long>(kNullHandle) ? 0 : -EROFS;
}

int dev_ioctl(const char *, unsigned int cmd, void *, fuse_file_info *fi, unsigned int flags,
              void *data)
{
    // 32-bit compat ioctls are refused.
    if (flags & FUSE_IOCTL_COMPAT)
        return -ENOSYS;
    // Only MEMGETINFO on an mtd node is answered; anything else is "not a typewriter", as for a
    // file without that ioctl.
    if (fi->fh == kNullHandle || cmd != MEMGETINFO)
        return -ENOTTY;
    const Partition &p = kPartitions[fi->fh];
    // Described as NOR with a one-byte write unit and no OOB, matching the image's NOR rules, with
    // the partition's size and kEraseSize.
    mtd_info_user info{};
    info.type = MTD_NORFLASH;
    info.flags = MTD_CAP_NORFLASH;
    info.size = p.size;
    info.erasesize = kEraseSize;
    info.writesize = 1;
    info.oobsize = 0;
    // MEMGETINFO encodes sizeof(mtd_info_user) as its size, so data holds exactly that many bytes.
    std::memcpy(data, &info, sizeof info);
    return 0;
}

// The MEMGETINFO answer as text, for callers that cannot issue the ioctl
// (qemu-user does not translate MTD requests): "type=3 flags=3072 ...".
constexpr const char *kMtdInfoXattr = "user.gwsim.mtdinfo";

// The same fields as dev_ioctl fills, as text; a 65536-byte partition gives "size=65536".
std::string mtd_info_text(const Partition &p)
{
    char text[128];
    std::snprintf(text, sizeof text, "type=%u flags=%u size=%u erasesize=%u writesize=1 oobsize=0",
                  static_cast<unsigned>(MTD_NORFLASH), static_cast<unsigned>(MTD_CAP_NORFLASH),
                  p.size, kEraseSize);
    return text;
}

// The usual xattr protocol: size 0 asks for the length, too small gives ERANGE, otherwise the
// value is copied without a terminating NUL; for a 60-byte value, size 0 gives 60 and size 32
// gives -ERANGE.
int reply_xattr(const std::string &value, char *out, size_t size)
{
    if (size == 0)
        return static_cast<int>(value.size());
    if (size < value.size())
        return -ERANGE;
    std::memcpy(out, value.data(), value.size());
    return static_cast<int>(value.size());
}

int dev_getxattr(const char *path, const char *name, char *value, size_t size)
{
    long n = dev_node(path);
    if (n < 0)
        return -ENOENT;
    // Only this one name exists, and only on mtd nodes; anything else is ENODATA.
    if (n == static_cast<long>(kNullHandle) || std::strcmp(name, kMtdInfoXattr) != 0)
        return -ENODATA;
    return reply_xattr(mtd_info_text(kPartitions[n]), value, size);
}

int dev_listxattr(const char *path, char *list, size_t size)
{
    long n = dev_node(path);
    if (n < 0)
        return -ENOENT;
    if (n == static_cast<long>(kNullHandle))
        return 0;
    // A list is NUL-separated names, so the single name keeps its NUL and the length counts it.
    return reply_xattr(std::string(kMtdInfoXattr) + '\0', list, size);
}

// ---- the daemon --------------------------------------------------------------

void *keep_private(fuse_conn_info *, fuse_config *cfg)
{
    // Turns off kernel caching for the whole mount as well as per open.
    cfg->kernel_cache = 0;
    cfg->direct_io = 1;
    // FUSE stores what init returns as private_data for later callbacks, so the state passed to
    // fuse_new must be handed back here.
    return fuse_get_context()->private_data;
}

fuse_operations proc_ops()
{
    // Operations left unset are null, and FUSE answers them with its defaults.
    fuse_operations ops{};
    ops.init = keep_private;
    ops.getattr = proc_getattr;
    ops.readdir = proc_readdir;
    ops.open = proc_open;
    ops.read = proc_read;
    ops.write = proc_write;
    ops.truncate = proc_truncate;
    ops.flush = proc_flush;
    ops.release = proc_release;
    return ops;
}

fuse_operations dev_ops()
{
    fuse_operations ops{};
    ops.init = keep_private;
    ops.getattr = dev_getattr;
    ops.readdir = dev_readdir;
    ops.open = dev_open;
    ops.read = dev_read;
    ops.write = dev_write;
    ops.truncate = dev_truncate;
    ops.ioctl = dev_ioctl;
    ops.getxattr = dev_getxattr;
    ops.listxattr = dev_listxattr;
    return ops;
}

// mounted records that fuse_mount succeeded, so teardown knows what to undo; f is freed at the end
// of serve_device.
struct Mount {
    fuse *f = nullptr;
    std::string mountpoint;
    bool mounted = false;
};

bool mount_one(Mount &m, const fuse_operations &ops, void *state, const char *fsname)
{
    // fsname and subtype name the mount in the system's mount table.
    std::string opts = std::string("fsname=") + fsname + ",subtype=gwsim";
    const char *argv[] = {"gwsim", "-o", opts.c_str()};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char **>(argv));
    m.f = fuse_new(&args, &ops, sizeof ops, state);
    fuse_opt_free_args(&args);
    if (!m.f) {
        std::fprintf(stderr, "gwsim: fuse_new failed for %s\n", m.mountpoint.c_str());
        return false;
    }
    // On failure m.f stays set, so serve_device still destroys it.
    if (fuse_mount(m.f, m.mountpoint.c_str()) != 0) {
        std::fprintf(stderr, "gwsim: cannot mount %s\n", m.mountpoint.c_str());
        return false;
    }
    m.mounted = true;
    return true;
}

// A pidfd polls readable once its process exits, which lets the serve loop notice the owner's
// exit; no owner gives -1 and the poll leaves that slot out.
int open_owner(pid_t owner)
{
    if (owner <= 0)
        return -1;
    return static_cast<int>(syscall(SYS_pidfd_open, owner, 0));
}

} // namespace

// The command table and the image are loaded before anything mounts, so a device with bad files
// never mounts. Signals are blocked before the loop threads start; then both mounts come up, the
// main thread polls for a signal, a loop ending or the owner's exit, and tears everything down.
// Returns 0 when both mounts came up, 1 otherwise.
int serve_device(const DevicePaths &d, pid_t owner)
{
    ProcState proc;
    DevState dev;
    std::string text, error;
    proc.adslinfo_path = d.adslinfo();
    proc.cmdlog_path = d.cmdlog();
    proc.refuse_path = d.cmd_refuse();
    // An empty error means read_text failed, so errno from that open is printed.
    if (!read_text(d.cmdtable(), text) || !parse_cmdtable(text, proc.table, error)) {
        std::fprintf(stderr, "gwsim: command table %s: %s\n", d.cmdtable().c_str(),
                     error.empty() ? std::strerror(errno) : error.c_str());
        return 1;
    }
    // Read-only: the daemon never changes flash.
    if (!dev.image.open(d.flash(), false, error)) {
        std::fprintf(stderr, "gwsim: %s\n", error.c_str());
        return 1;
    }

    // Signals are taken through a signalfd; the FUSE threads never see them.
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, sig);
    // Blocked before any thread exists, so the loop threads inherit the mask and these signals
    // reach only the signalfd.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    int sfd = signalfd(-1, &set, SFD_CLOEXEC);
    // Each loop thread writes one byte into done when fuse_loop returns; the main loop wakes on
    // the first, teardown counts them all.
    int done[2];
    if (sfd < 0 || pipe2(done, O_CLOEXEC) != 0) {
        std::perror("gwsim: signalfd/pipe");
        return 1;
    }
    int owner_fd = open_owner(owner);
    // An owner was named but no pidfd could be had, so it has already exited; nothing is mounted.
    if (owner > 0 && owner_fd < 0) {
        std::fprintf(stderr, "gwsim: owner %d is gone\n", static_cast<int>(owner));
        return 1;
    }

    Mount mounts[2];
    mounts[0].mountpoint = d.proc_mount();
    mounts[1].mountpoint = d.dev_mount();
    // The second mount is tried only when the first succeeded; if either fails, up is false and
    // teardown unmounts whatever did mount.
    bool up = mount_one(mounts[0], proc_ops(), &proc, "wysoc") &&
              mount_one(mounts[1], dev_ops(), &dev, "wydev");
    std::thread loops[2];
    int running = 0;
    if (up) {
        for (int i = 0; i < 2; ++i) {
            // m refers into mounts, which outlives the threads: they are joined before return, or
            // the process ends through _exit.
            loops[i] = std::thread([&m = mounts[i], fd = done[1]] {
                fuse_loop(m.f);
                char c = 'x';
                (void)!write(fd, &c, 1);
            });
            // running counts the bytes teardown still waits for.
            ++running;
        }
        std::fprintf(stderr, "gwsim: serving %s (pid %d)\n", d.dir.c_str(), getpid());
    }

    bool owner_gone = false;
    while (up) {
        pollfd fds[3] = {{sfd, POLLIN, 0}, {done[0], POLLIN, 0}, {owner_fd, POLLIN, 0}};
        // Without an owner, the pidfd slot is left out of the count.
        if (poll(fds, owner_fd >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents) {
            signalfd_siginfo si{};
            (void)!read(sfd, &si, sizeof si);
            std::fprintf(stderr, "gwsim: signal %u, stopping\n", si.ssi_signo);
            break;
        }
        if (fds[2].revents) {
            owner_gone = true;
            std::fprintf(stderr, "gwsim: owner %d exited, stopping\n", static_cast<int>(owner));
            break;
        }
        if (fds[1].revents)
            break;  // one mount went away: take the other down too
    }

    stop_web(d);  // no web interface outlives its gateway
    // is_mounted skips a mount the kernel has already dropped, such as one unmounted from outside.
    for (auto &m : mounts)
        if (m.mounted && is_mounted(m.mountpoint))
            unmount(m.mountpoint);
    // A lazily detached mount may keep a loop busy; do not wait for ever.
    bool all_done = true;
    // Each byte is awaited up to 2000 ms; one that never comes leaves all_done false.
    while (running > 0) {
        pollfd p{done[0], POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) {
            all_done = false;
            break;
        }
        char c;
        if (read(done[0], &c, 1) == 1)
            --running;
    }
    // The device directory is removed only when the owner exited and the directory carries the
    // temporary mark; a stop by signal keeps it.
    if (owner_gone && access(d.temporary_mark().c_str(), F_OK) == 0)
        remove_tree(d.dir);
    if (!all_done) {
        std::fprintf(stderr, "gwsim: a mount is still busy; exiting without waiting\n");
        std::fflush(stderr);
        // _exit skips joining threads still inside fuse_loop; a joinable std::thread being
        // destroyed would call std::terminate, and join would block.
        _exit(0);
    }
    for (int i = 0; i < 2; ++i)
        if (loops[i].joinable())
            loops[i].join();
    for (auto &m : mounts) {
        if (!m.f)
            continue;
        // Already unmounted: this only closes the session (the kernel reports it
        // gone) and frees what fuse_mount kept.
        if (m.mounted)
            fuse_unmount(m.f);
        fuse_destroy(m.f);
    }
    std::fprintf(stderr, "gwsim: stopped\n");
    // Even when mounting failed, the teardown above ran before this status 1.
    return up ? 0 : 1;
}

} // namespace gwsim
