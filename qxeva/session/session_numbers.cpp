#include "session/session_numbers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"
#include "platform/text_file.hpp"
#include "session/output_names.hpp"

namespace qxeva {
namespace {

/// Far behind any number that the note can hold, so that the guard locks none of its bytes.
constexpr std::int64_t kGuardByte = std::int64_t{1} << 40;
/// More than "999999" with blanks around it is no note of ours.
constexpr std::size_t kLongestNote = 64;

/// Short, as each letter doubles the spellings that are looked for where a full report root lacks the mark.
constexpr char const* kIncompleteSuffix = ".part";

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
    std::optional<std::string> text;
    if (file_.is_open()) {
        text = file_.read(kLongestNote + 1);
    } else if (!platform::file_size(path_)) {
        return 0;  // there is no note yet
    } else {
        text = platform::read_file(path_);
    }
    if (!text) {
        why_ = platform::why_unreadable(path_);
        return std::nullopt;
    }
    // One number, with blanks and empty lines around it.
    platform::TextReader reader{*text};
    std::string_view noted;
    bool one = text->size() <= kLongestNote;
    while (auto const line = reader.next_line()) {
        std::string_view const words = platform::trim(*line);
        if (words.empty()) continue;
        one = one && noted.empty();
        noted = words;
    }
    if (noted.empty() && one) return 0;
    std::int32_t number = 0;
    auto const [end, error] = std::from_chars(noted.data(), noted.data() + noted.size(), number);
    if (!one || error != std::errc{} || end != noted.data() + noted.size() || number < 0) {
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
    if (file_.replace(std::to_string(number) + '\n')) return true;
    why_ = file_.error();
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

std::string incomplete_mark(SessionOptions const& options, std::string_view home, std::int32_t number,
                            std::tm const& start) {
    ReportPlaces const places = report_places(options, home, number, start);
    if (has_folder_of_its_own(options, home, number, start) && !places.sub_directory.empty()) {
        return platform::join_path(platform::first_spelling_on_disk(places.root),
                                   places.sub_directory + kIncompleteSuffix);
    }
    return platform::join_path(platform::first_spelling_on_disk(places.directory),
                               session_file_stem(number) + kIncompleteSuffix);
}

bool reports_exist(SessionOptions const& options, std::string_view home, std::int32_t number, std::tm const& start) {
    ReportPlaces const places = report_places(options, home, number, start);
    if (!platform::is_directory(places.directory)) return false;
    if (platform::file_identity(incomplete_mark(options, home, number, start))) return false;
    // A folder of its own shows the number taken; in one that sessions share, its files do.
    if (has_folder_of_its_own(options, home, number, start)) return true;
    std::string const stem = session_file_stem(number);
    for (char const* const suffix : kSessionFileSuffixes) {
        if (platform::file_size(platform::join_path(places.directory, stem + suffix))) return true;
    }
    return false;
}

ReportListing::ReportListing(SessionOptions const& options, std::string home, std::tm const& start)
    : options_{options},
      home_{std::move(home)},
      start_{start},
      one_root_{report_places(options, home_, 1, start).root == report_places(options, home_, 2, start).root},
      root_{report_places(options, home_, 1, start).root},
      largest_{largest_usable_number(options.OutputSubDirectory)} {
    if (!one_root_) return;
    shown_.resize(static_cast<std::size_t>(std::max(largest_, 0)) + 1, Shown::kNotYetLooked);
    root_names_ = &names_in(root_);
}

void ReportListing::look_on_from(std::int32_t noted) {
    for (std::int32_t const number : numbers_after(noted)) {
        if (!shows_reports(number)) return;
    }
}

std::vector<std::int32_t> ReportListing::numbers_after(std::int32_t noted) const {
    std::vector<std::int32_t> numbers;
    std::int32_t const after_noted = noted < largest_ ? noted : 0;
    for (std::int32_t step = 1; step <= largest_; ++step) numbers.push_back((after_noted + step - 1) % largest_ + 1);
    return numbers;
}

std::unordered_set<std::string> const& ReportListing::names_in(std::string const& directory) {
    auto [listing, is_new] = listings_.try_emplace(directory);
    if (is_new) {
        std::string const mark = platform::to_upper(kIncompleteSuffix);
        for (auto const& name : platform::entry_names(directory)) {
            std::string upper = platform::to_upper(name);
            any_mark_ = any_mark_ || upper.ends_with(mark);
            listing->second.insert(std::move(upper));
        }
    }
    return listing->second;
}

bool ReportListing::shows_reports(std::int32_t number) {
    if (!one_root_ || number < 0 || static_cast<std::size_t>(number) >= shown_.size()) {
        return reports_exist(options_, home_, number, start_);
    }
    Shown& shown = shown_[static_cast<std::size_t>(number)];
    if (shown == Shown::kNotYetLooked) shown = listed(number) ? Shown::kReports : Shown::kNone;
    return shown == Shown::kReports;
}

bool ReportListing::listed(std::int32_t number) {
    // As reports_exist() decides, from the names alone. Numbers are asked for in turn, so each name is made once.
    std::string_view const pattern = options_.OutputSubDirectory;
    std::string sub = next_.first == number ? std::move(next_.second) : sub_directory_name(pattern, number, start_);
    next_ = {number + 1, sub_directory_name(pattern, number + 1, start_)};
    if (sub != next_.second) {
        auto const& names = root_names_ != nullptr ? *root_names_ : names_in(root_);
        std::string const folder = platform::to_upper(sub);
        return names.contains(folder) && !(any_mark_ && names.contains(folder + platform::to_upper(kIncompleteSuffix)));
    }
    auto const& names = names_in(sub.empty() ? root_ : platform::join_path(root_, sub));
    std::string const stem = session_file_stem(number);
    if (names.contains(platform::to_upper(stem + kIncompleteSuffix))) return false;
    return std::ranges::any_of(kSessionFileSuffixes,
                               [&](char const* suffix) { return names.contains(platform::to_upper(stem + suffix)); });
}

}  // namespace qxeva
