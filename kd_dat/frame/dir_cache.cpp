/*
 * Saves a Dir to a file and restores it once. writeDirCache puts down the build mark, the element
 * size, the count, the elements and the filter, and decode reads them in that same order, so the
 * two must change together.
 */
#include "kd_dat/frame/dir_cache.hpp"

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/trace.hpp"
#include "platform/bytes.hpp"
#include "platform/files.hpp"
#include "platform/installation.hpp"

namespace kd_dat {
namespace {

// The two texts and their terminators make 11 + 1 + 8 + 1 = 21 bytes. The view below needs its
// explicit length, or it would end at the first terminator and lose the time.
constexpr char kBuildDateAndTime[] = __DATE__ "\0" __TIME__;
constexpr std::string_view kBuildMark{kBuildDateAndTime, sizeof kBuildDateAndTime};

bool decode(std::string_view bytes, Dir& dir, char const* path) {
    platform::ByteReader file{bytes};
    if (file.bytes(kBuildMark.size()) != kBuildMark) {
        trace_line("Couldn't read old or wrong Dir from %s.", path);
        return false;
    }
    auto const element_size = file.read<std::int16_t>();
    auto const count = file.read<std::int16_t>();
    // The caller's element size decides, not the file's. setSize refuses a negative count and
    // allocates the block that is filled below.
    if (element_size != dir.elementSize || setSize(&dir, element_size, count) == 0) {
        trace_line("Couldn't read cache from %s. Wrong size of element.", path);
        return false;
    }
    std::span<char> const memory = bytes_of(dir.data);
    if (memory.empty()) {
        trace_line("Couldn't read cache from %s. No data.", path);
        return false;
    }
    // The rest must match exactly, so a file that is cut short or has extra bytes is refused
    // before anything is copied.
    if (file.remaining() != memory.size() + sizeof dir.filter) return false;
    file.bytes(memory.size()).copy(memory.data(), memory.size());
    file.bytes(sizeof dir.filter).copy(reinterpret_cast<char*>(&dir.filter), sizeof dir.filter);
    trace_line("Dir from %s successfully read.", path);
    return true;
}

}  // namespace

bool readDirCache(Dir& dir, std::string const& path) {
    if (path.empty()) return false;
    auto const bytes = platform::read_file(path);
    if (!bytes) trace_line("Couldn't read cache from %s.", path.c_str());
    // Deleted before decoding, so that a file that fails to decode is not tried again.
    platform::remove_file(path);
    if (bytes && decode(*bytes, dir, path.c_str())) return true;
    // Frees what decode may have allocated before it gave up. This clears the element size as
    // well, whereas an empty path leaves the Dir untouched.
    removeAll(&dir);
    return false;
}

bool writeDirCache(Dir const& dir, std::string const& path) {
    platform::remove_file(path);
    auto const memory = leading_bytes(dir.data, std::int64_t{dir.count} * dir.elementSize);
    if (!memory || dir.count < 1 || dir.elementSize < 1) return false;

    platform::ByteWriter file;
    file.append(kBuildMark);
    file.write(dir.elementSize);
    file.write(dir.count);
    file.append({memory->data(), memory->size()});
    file.append({reinterpret_cast<char const*>(&dir.filter), sizeof dir.filter});
    // Private, because device records hold passwords.
    if (!platform::create_private_file(path) || !platform::write_file(path, file.bytes())) return false;
    trace_line("Dir to %s successfully written.", path.c_str());
    return true;
}

}  // namespace kd_dat
