// Makes every write past `bytes` into a file fail with EFBIG for the life of
// the object (SIGXFSZ ignored meanwhile): a full disk, for the program under
// test, without a link that a program would rightly refuse to follow. Test
// code only.
#ifndef WYTEST_FSIZE_H
#define WYTEST_FSIZE_H

#include <signal.h>
#include <sys/resource.h>

namespace wytest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ign, &old_sig_);
        getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        sigaction(SIGXFSZ, &old_sig_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit old_ {};
    struct sigaction old_sig_ {};
};

} // namespace wytest

#endif
