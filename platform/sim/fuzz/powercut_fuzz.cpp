// The flash tool's cut file: whatever parses gives a kind, a count and a
// process group other than 0, and written out again parses to the same cut.
#include "flashimg.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    gwsim::PowerCut cut, again;
    if (!gwsim::parse_power_cut(std::string_view(reinterpret_cast<const char *>(data), size), cut))
        return 0;
    if (cut.kind == gwsim::PowerCut::none || cut.group == 0)
        __builtin_trap();
    const std::string text = std::string(cut.kind == gwsim::PowerCut::before_erase ? "erase " : "program ") +
                             std::to_string(cut.count) + " " + std::to_string(cut.group);
    if (!gwsim::parse_power_cut(text, again) || again.kind != cut.kind || again.count != cut.count ||
        again.group != cut.group)
        __builtin_trap();
    return 0;
}
