// Whole-buffer positioned reads and writes, retried on EINTR and short counts.
#ifndef WY_PLATFORM_FDIO_H
#define WY_PLATFORM_FDIO_H

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

namespace gwsim {

// Calls op(done) (a transfer of what is left after `done` bytes) until all n
// bytes are through; false on an error or end of file.
template <typename Op>
inline bool transfer_all(size_t n, Op op)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = op(done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

inline bool pread_all(int fd, uint8_t *p, size_t n, off_t at)
{
    return transfer_all(n, [&](size_t done) { return pread(fd, p + done, n - done, at + off_t(done)); });
}

inline bool pwrite_all(int fd, const uint8_t *p, size_t n, off_t at)
{
    return transfer_all(n, [&](size_t done) { return pwrite(fd, p + done, n - done, at + off_t(done)); });
}

} // namespace gwsim

#endif
