/*
 * Turns a device's create options into its flash image in two calls. prepare_flash reads and
 * checks everything first and reports any refusal on stderr. Only after that does write_flash
 * write the file.
 */
#include "newflash.h"

#include "flashimg.h"
#include "hostproc.h"
#include "layout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gwsim {

bool prepare_flash(const CreateOptions &opt, NewFlash &out)
{
    // With no profile file, out.profile stays as the caller left it, and the contents are built
    // from that profile.
    if (!opt.profile_file.empty()) {
        std::string text, error;
        if (!read_text(opt.profile_file, text)) {
            std::fprintf(stderr, "gwsim: cannot read profile %s: %s\n", opt.profile_file.c_str(),
                         std::strerror(errno));
            return false;
        }
        if (!apply_profile(text, out.profile, error)) {
            std::fprintf(stderr, "gwsim: %s: %s\n", opt.profile_file.c_str(), error.c_str());
            return false;
        }
    }
    std::string error;
    if (!flash_contents(out.profile, opt, out.contents, error)) {
        std::fprintf(stderr, "gwsim: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool write_flash(const NewFlash &flash, const std::string &path, std::string &error)
{
    FlashImage image;
    auto boot = bootloader_image(flash.profile);
    // The && chain stops at the first failing step, which leaves its message in error. The
    // bootloader goes to offset 0 of a freshly erased image, and only then does fill_flash add the
    // contents.
    return create_erased_image(path, error) && image.open(path, true, error) &&
           image.poke(kPartitions[0].offset, boot, error) &&
           fill_flash(image, flash.contents, error);
}

} // namespace gwsim
