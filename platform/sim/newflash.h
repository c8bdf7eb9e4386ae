// The flash a new device gets, for both tiers: the FUSE device's flash.bin
// and the board's flash disk are the same image.
#ifndef WY_PLATFORM_SIM_NEWFLASH_H
#define WY_PLATFORM_SIM_NEWFLASH_H

#include <string>

#include "device.h"
#include "firmware.h"
#include "profile.h"

namespace gwsim {

struct NewFlash {
    Profile profile;
    FlashContents contents;
};

// Reads the profile and the contents `opt` names, before anything of the
// device is made. false with a message on stderr when one is refused.
bool prepare_flash(const CreateOptions &opt, NewFlash &out);

// Writes the image to `path`: erased, the bootloader block of the profile,
// then the contents.
bool write_flash(const NewFlash &flash, const std::string &path, std::string &error);

} // namespace gwsim

#endif
