#include "session/session_numbers.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"
#include "session/output_names.hpp"

namespace qxeva {
namespace {

/// Far behind any number that the note can hold, so that the guard locks none of its bytes.
constexpr std::int64_t kGuardByte = std::int64_t{1} << 40;
/// More than "999999" with blanks around it is no note of ours.
constexpr std::size_t kLongestNote = 64;

/// The files of a session, behind its stem "Qx000042", that show it has run.
constexpr std::array kSessionFileSuffixes{".txt", "_home.html", "_phasors.m", ".xml", ".ini", "_msg.txt", "_info.txt"};

}  // namespace

SessionNote::SessionNote(std::string path)
    : path_{std::move(path)}, file_{path_, platform::LockedFile::Open::kFileCreated} {}

SessionNote::Guard SessionNote::guard() {
    if (!file_.is_open()) return Guard::kUnguarded;
    if (file_.lock(kGuardByte, 1, platform::LockedFile::Kind::kExclusive, platform::kLongestLockWaitMs)) {
        return Guard::kGuarded;
    }
    return file_.was_held_by_other() ? Guard::kBusy : Guard::kUnguarded;
}

std::optional<std::int32_t> SessionNote::read() {
    if (platform::is_directory(path_)) {
        why_ = "it is a folder";
        return std::nullopt;
    }
    std::string text;
    if (file_.is_open()) {
        std::array<char, kLongestNote + 1> bytes{};
        ssize_t const size = ::pread(file_.descriptor(), bytes.data(), bytes.size(), 0);
        if (size < 0) {
            why_ = platform::why_unreadable(path_);
            return std::nullopt;
        }
        text.assign(bytes.data(), static_cast<std::size_t>(size));
    } else if (auto const contents = platform::read_file(path_)) {
        text = *contents;
    } else if (platform::file_size(path_)) {
        why_ = platform::why_unreadable(path_);
        return std::nullopt;
    }  // else there is no note yet
    std::string_view const noted = platform::trim(text, " \t\r\n");
    if (noted.empty()) return 0;
    std::int32_t number = 0;
    auto const [end, error] = std::from_chars(noted.data(), noted.data() + noted.size(), number);
    if (text.size() > kLongestNote || error != std::errc{} || end != noted.data() + noted.size() || number < 0) {
        why_ = "it holds no session number";
        return std::nullopt;
    }
    return number;
}

bool SessionNote::write(std::int32_t number) {
    if (!file_.is_open()) {
        why_ = platform::is_directory(path_) ? "it is a folder" : file_.error();
        return false;
    }
    std::string const text = std::to_string(number) + '\n';
    if (::pwrite(file_.descriptor(), text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
        ::ftruncate(file_.descriptor(), static_cast<off_t>(text.size())) == 0) {
        return true;
    }
    why_ = std::strerror(errno);
    return false;
}

ReportPlaces report_places(SessionOptions const& options, std::string_view home, std::int32_t number,
                           std::tm const& start) {
    ReportPlaces places;
    places.root = platform::absolute_path(with_session_number(options.OutputRootDirectory, number), home);
    places.sub_directory = sub_directory_name(options.OutputSubDirectory, number, start);
    places.directory =
        places.sub_directory.empty() ? places.root : platform::join_path(places.root, places.sub_directory);
    return places;
}

std::int32_t largest_usable_number(std::string_view sub_directory_pattern) {
    // A longer number never gives a shorter name.
    std::int32_t usable = -1;
    std::int32_t unusable = kLargestSessionNumber + 1;
    while (unusable - usable > 1) {
        std::int32_t const middle = usable + (unusable - usable) / 2;
        (session_number_refusal(sub_directory_pattern, middle) ? unusable : usable) = middle;
    }
    return usable;
}

bool has_folder_of_its_own(SessionOptions const& options, std::string_view home, std::int32_t number,
                           std::tm const& start) {
    return report_places(options, home, number, start).directory !=
           report_places(options, home, number + 1, start).directory;
}

bool reports_exist(SessionOptions const& options, std::string_view home, std::int32_t number, std::tm const& start) {
    ReportPlaces const places = report_places(options, home, number, start);
    if (!platform::is_directory(places.directory)) return false;
    // A folder of its own shows the number taken; in one that sessions share, its files do.
    if (has_folder_of_its_own(options, home, number, start)) return true;
    std::string const stem = session_file_stem(number);
    for (char const* const suffix : kSessionFileSuffixes) {
        if (platform::file_size(platform::join_path(places.directory, stem + suffix))) return true;
    }
    return false;
}

}  // namespace qxeva
