// What a hostile user leaves in a shared temporary folder in place of a file a
// program writes or reads: a link to a file of someone else's, a dangling
// link, a FIFO nobody writes, a folder. Test code only.
#ifndef WYTEST_PLANT_H
#define WYTEST_PLANT_H

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace wytest {

enum class Plant { link, dangling, fifo, folder };

inline const char *plant_name(Plant k)
{
    switch (k) {
    case Plant::link: return "link";
    case Plant::dangling: return "dangling link";
    case Plant::fifo: return "FIFO";
    case Plant::folder: return "folder";
    }
    return "?";
}

// The victim a link points at holds this text; it must never change.
inline constexpr char kVictimText[] = "victim: not the program's file\n";

// Plants `kind` at `path` (its folder made first). Links point at `victim`,
// which is written with kVictimText (or, dangling, left absent).
inline void plant(Plant kind, const std::string &path, const std::string &victim)
{
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(path).parent_path());
    fs::remove_all(path);
    bool ok = true;
    switch (kind) {
    case Plant::link: {
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << kVictimText;
        ok = symlink(victim.c_str(), path.c_str()) == 0;
        break;
    }
    case Plant::dangling:
        fs::remove(victim);
        ok = symlink(victim.c_str(), path.c_str()) == 0;
        break;
    case Plant::fifo: ok = mkfifo(path.c_str(), 0666) == 0; break;
    case Plant::folder: ok = fs::create_directory(path); break;
    }
    if (!ok)
        throw std::runtime_error("cannot plant " + std::string(plant_name(kind)) + " at " + path);
}

// True when the victim is as planted: unchanged for a link, still absent for
// a dangling one.
inline bool victim_intact(Plant kind, const std::string &victim)
{
    namespace fs = std::filesystem;
    if (kind == Plant::dangling)
        return !fs::exists(fs::symlink_status(victim));
    std::ifstream in(victim, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return kind != Plant::link || text == kVictimText;
}

} // namespace wytest

#endif
