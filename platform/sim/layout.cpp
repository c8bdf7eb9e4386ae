/*
 * Renders the partition table kPartitions as /proc/mtd text and as an mtdparts kernel argument,
 * and looks a partition up by name in /proc/mtd-style text. The lookup reads the lines
 * proc_mtd_text writes and maps the index found back into kPartitions.
 */
#include "layout.h"

#include <cstdio>

namespace gwsim {

std::string proc_mtd_text()
{
    std::string text = "dev:    size   erasesize  name\n";
    for (size_t i = 0; i < kPartitions.size(); ++i) {
        char line[96];
        // Size and erase size are 8 hex digits: a size of 0x40000 prints as "00040000".
        std::snprintf(line, sizeof line, "mtd%zu: %08x %08x \"%s\"\n", i,
                      kPartitions[i].size, kEraseSize, kPartitions[i].name);
        text += line;
    }
    return text;
}

std::string mtdparts_text(std::string_view device)
{
    std::string text(device);
    for (size_t i = 0; i < kPartitions.size(); ++i) {
        char part[64];
        // Device "spi0" with a 262144-byte first partition at 0 named "boot" gives
        // "spi0:256k@0x0(boot)"; later parts follow after commas.
        std::snprintf(part, sizeof part, "%s%uk@0x%x(%s)", i ? "," : ":",
                      kPartitions[i].size / 1024, kPartitions[i].offset, kPartitions[i].name);
        text += part;
    }
    return text;
}

const Partition *partition_by_name(std::string_view proc_mtd, std::string_view name)
{
    while (!proc_mtd.empty()) {
        size_t nl = proc_mtd.find('\n');
        std::string_view line = proc_mtd.substr(0, nl);
        proc_mtd.remove_prefix(nl == std::string_view::npos ? proc_mtd.size() : nl + 1);
        // mtdN: SIZE ERASESIZE "NAME"
        if (line.substr(0, 3) != "mtd")
            continue;
        size_t n = 0, i = 3;
        // At most three index digits are read.
        while (i < line.size() && i < 6 && line[i] >= '0' && line[i] <= '9')
            n = n * 10 + static_cast<size_t>(line[i++] - '0');
        if (i == 3 || i >= line.size() || line[i] != ':')
            continue;
        size_t open = line.find('"', i);
        size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
        if (close == std::string_view::npos || line.substr(open + 1, close - open - 1) != name)
            continue;
        // The index written in the line picks the partition, not the line's position; an index
        // outside the table gives nullptr.
        return n < kPartitions.size() ? &kPartitions[n] : nullptr;
    }
    return nullptr;
}

} // namespace gwsim
