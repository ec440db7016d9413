/*
 * Gives tests their paths, whole-file reads, a throwaway directory and a way to measure lock
 * waits. A TempDirectory notes the current directory before it makes its own, and its destructor
 * goes back there before it deletes the tree. Both of its ways to create a file resolve the name
 * with path(), make the parent directories first and throw when the bytes cannot be written.
 */
#include "support/files.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "frame/locked_reads.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace qxeva::test {

std::string source_path(std::string_view relative) { return platform::join_path(QXEVA_SOURCE_DIR, relative); }

std::string support_path(std::string_view name) { return platform::join_path(QXEVA_SUPPORT_DIR, name); }

std::string contents(std::string_view path) { return platform::read_file(path).value_or(""); }

// A shell that cannot find xmllint gives a non-zero status too, so a missing tool reads as a file
// that is not well formed.
bool is_well_formed_xml(std::string const& path) {
    return std::system(("xmllint --noout --nonet '" + path + "'").c_str()) == 0;
}

TempDirectory::TempDirectory()
    : path_{std::filesystem::temp_directory_path() / "qxeva-XXXXXX"},
      previous_directory_{platform::current_directory()} {
    // mkdtemp puts the real name over the six X in place, so path_ is right from here on.
    if (::mkdtemp(path_.data()) == nullptr) throw std::runtime_error{"cannot create " + path_};
}

TempDirectory::~TempDirectory() {
    platform::set_current_directory(previous_directory_);
    // A destructor that throws ends the program, so a failed removal goes into this code instead.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDirectory::path(std::string_view name) const { return platform::join_path(path_, name); }

std::string TempDirectory::write(std::string_view name, std::string_view bytes) const {
    std::string file = path(name);
    std::filesystem::create_directories(platform::parent_directory(file));
    if (!platform::write_file(file, bytes)) throw std::runtime_error{"cannot write " + file};
    return file;
}

std::string TempDirectory::copy_in(std::string_view name, std::string_view bytes) const {
    std::string file = path(name);
    std::filesystem::create_directories(platform::parent_directory(file));
    if (!(std::ofstream{file, std::ios::binary} << bytes)) throw std::runtime_error{"cannot write " + file};
    return file;
}

std::int64_t ms_waited_while_locked(std::string const& path, ForeignLock const& lock,
                                    std::function<void()> const& steps) {
    platform::LockedFile other{path, platform::LockedFile::Open::kFileCreated};
    if (!other.try_lock(0, 0, lock.kind)) throw std::runtime_error{"cannot lock " + path};
    platform::FakeClock const clock{1'000'000'000};
    renew_lock_waits();
    // Read after the foreign lock is taken, so that only the waits of the steps are counted.
    std::int64_t const start = platform::now_ms();
    steps();
    return platform::now_ms() - start;
}

}  // namespace qxeva::test
