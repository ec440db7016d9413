#include "session/session_numbers.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "frame/locked_reads.hpp"
#include "frame/strings.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"
#include "platform/text_file.hpp"
#include "session/output_names.hpp"
#include "session/status_codes.hpp"

namespace qxeva {
namespace {

using platform::LockedFile;
using platform::NumberHold;

/// Far behind any number that a note can hold or a lock file hold, so that the guard locks none of their bytes.
constexpr std::int64_t kGuardByte = std::int64_t{1} << 40;
/// More than "999999" with blanks around it is no note of ours.
constexpr std::size_t kLongestNote = 64;

constexpr std::string_view kIncompleteSuffix = ".part";

/// The numbers after the note that are looked at on the disk, one by one, before the report root is read once for
/// all of them: enough for a home that has not come round, where the first is free.
constexpr std::int32_t kLooksBeforeListing = 8;
/// Report folders that cannot be written, passed over in one session, after which it takes no number: a report root
/// of such folders is said at the cost of a few of them.
constexpr int kMostPassedOver = 16;

/// The home's guard. Its lock lies far behind the numbers of the home's own lock file, which is there whatever becomes
/// of the note, and so does the note's own guard, which every session of the home takes as well.
class HomeGuard {
public:
    HomeGuard(std::string const& home, SessionNote& note, platform::LockWait& wait)
        : path_{platform::join_path(home, NumberHold::kLockFileName)}, lock_{path_, LockedFile::Open::kFileCreated} {
        if (lock_.is_open() && !lock_.lock(kGuardByte, 1, LockedFile::Kind::kExclusive, wait) &&
            lock_.was_held_by_other()) {
            busy_ = kept_locked(path_, wait.last_wait_ms());
        } else if (note.guard(wait) == SessionNote::Guard::kBusy) {
            busy_ = kept_locked(note.path(), wait.last_wait_ms());
        }
    }

    /// What other processes kept locked all the while, in words, if they did.
    [[nodiscard]] std::optional<std::string> const& busy() const { return busy_; }
    /// Why the home's lock file cannot be opened, in words, when it cannot; the note's lock then guards alone.
    [[nodiscard]] std::optional<std::string> unopened() const {
        if (lock_.is_open()) return std::nullopt;
        return path_ + ": " + lock_.error() + "; new sessions of the home choose their numbers under the lock of " +
               kSessionNumbersFileName + " alone";
    }

private:
    std::string path_;
    LockedFile lock_;
    std::optional<std::string> busy_;
};

}  // namespace

/// What one reading of the report root shows of each number: its folder, and its mark beside it. It answers for the
/// numbers that a new session passes over; the one that it would take is looked at on the disk, under its hold.
class RootListing {
public:
    RootListing(std::string const& root, FolderNames const& names, std::int32_t largest)
        : shown_(static_cast<std::size_t>(largest) + 1, 0) {
        read_ = platform::visit_names(root, [&](std::string_view name) {
            // Most names are folders' names, which the last letter tells apart from marks.
            bool const mark =
                name.size() > kIncompleteSuffix.size() && platform::to_lower(name.back()) == kIncompleteSuffix.back() &&
                equals_ignoring_case(name.substr(name.size() - kIncompleteSuffix.size()), kIncompleteSuffix);
            if (mark) name.remove_suffix(kIncompleteSuffix.size());
            if (auto const number = names.number_of(name); number && *number <= largest) {
                shown_[static_cast<std::size_t>(*number)] |= mark ? kMark : kFolder;
            }
        });
    }

    [[nodiscard]] bool read() const { return read_; }
    /// A folder without a mark holds reports as far as names tell.
    [[nodiscard]] bool shows_reports(std::int32_t number) const {
        return shown_[static_cast<std::size_t>(number)] == kFolder;
    }

private:
    static constexpr std::uint8_t kFolder = 1;
    static constexpr std::uint8_t kMark = 2;
    std::vector<std::uint8_t> shown_;
    bool read_ = false;
};

SessionNote::SessionNote(std::string path)
    : path_{std::move(path)}, file_{path_, platform::LockedFile::Open::kFileCreated} {}

SessionNote::Guard SessionNote::guard(platform::LockWait& wait) {
    if (!file_.is_open()) return Guard::kUnguarded;
    if (file_.lock(kGuardByte, 1, platform::LockedFile::Kind::kExclusive, wait)) return Guard::kGuarded;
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

void SessionNumber::take(SessionOptions const& options, std::string const& home, std::tm const& start,
                         std::optional<std::int32_t> asked) {
    options_ = &options;
    home_ = home;
    start_ = start;
    if (asked) {
        if (auto refusal = session_number_refusal(options.OutputSubDirectory, *asked)) {
            throw NumberRefused{kSessionNumberUnusable, std::move(*refusal)};
        }
    }
    SessionNote note{platform::join_path(home, kSessionNumbersFileName)};
    // Read before the guard, so that a full report root keeps other sessions waiting no longer than an empty one. It
    // is a hint, as the note is meanwhile; each number that it does not pass over is looked at under the guard.
    std::optional<RootListing> listing;
    if (!asked) listing = listing_past(note.read().value_or(0));
    HomeGuard const guard{home, note, lock_wait_};
    if (guard.busy()) throw NumberRefused{kHomeBusy, *guard.busy()};
    if (auto unopened = guard.unopened()) warnings_.push_back({kHomeNotWritable, std::move(*unopened)});
    std::optional<std::int32_t> const noted = note.read();
    if (!noted) warnings_.push_back({kSessionNoteUnreadable, note.path() + ": " + note.why()});

    if (asked) {
        try_number(*asked, false, true);
    } else {
        choose_new(noted.value_or(0), listing);
    }
    bool const raises = !noted || number() > *noted;
    if ((!asked || raises) && !note.write(number()) && noted) {
        warnings_.push_back({kHomeNotWritable, note.path() + ": " + note.why()});  // else said already
    }
}

SessionNumber::Numbering SessionNumber::numbering(std::int32_t noted) const {
    Numbering numbering;
    numbering.largest = largest_usable_number(options_->OutputSubDirectory);
    numbering.after_noted = noted < numbering.largest ? noted : 0;
    numbering.root = report_places(*options_, home_, 1, start_).root;
    numbering.listable = numbering.root == report_places(*options_, home_, 2, start_).root &&
                         FolderNames{options_->OutputSubDirectory, start_}.readable();
    return numbering;
}

std::optional<RootListing> SessionNumber::listing_past(std::int32_t noted) const {
    Numbering const numbering = this->numbering(noted);
    if (!numbering.listable || numbering.largest < kLooksBeforeListing) return std::nullopt;
    for (std::int32_t step = 1; step <= kLooksBeforeListing; ++step) {
        if (!has_reports(numbering.nth(step))) return std::nullopt;
    }
    return RootListing{numbering.root, FolderNames{options_->OutputSubDirectory, start_}, numbering.largest};
}

/// First to a number without reports, then to any that no running session holds. The numbers next after the note are
/// looked at on the disk, and those behind them in one listing of the report root, where their folders' names can be
/// read back. The number held is looked at again, for the session that held it last may have made its reports whole
/// meanwhile.
void SessionNumber::choose_new(std::int32_t noted, std::optional<RootListing>& listing) {
    Numbering const numbering = this->numbering(noted);
    if (numbering.largest < 1) {
        throw NumberRefused{kSessionNumberUnusable, *session_number_refusal(options_->OutputSubDirectory, 1)};
    }
    for (std::int32_t step = 1; step <= numbering.largest; ++step) {
        std::int32_t const number = numbering.nth(step);
        bool const listed = step > kLooksBeforeListing && numbering.listable;
        if (listed && !listing) {
            listing.emplace(numbering.root, FolderNames{options_->OutputSubDirectory, start_}, numbering.largest);
        }
        bool const shown = listed && listing->read() ? listing->shows_reports(number) : has_reports(number);
        if (!shown && try_number(number, true, false) == Taken::kTaken) return;
    }
    for (std::int32_t step = 1; step <= numbering.largest; ++step) {
        if (try_number(numbering.nth(step), false, false) == Taken::kTaken) return;
    }
    throw NumberRefused{kSessionNumberHeld, str_printf("every session number is running in %s", home_.c_str())};
}

SessionNumber::Taken SessionNumber::try_number(std::int32_t number, bool keep_reports, bool asked) {
    ReportPlaces const places = report_places(*options_, home_, number, start_);
    if (auto const why_not = make_folder(places.root)) {
        throw NumberRefused{kHomeNotWritable, places.root + ": " + *why_not + "; the session takes no number"};
    }
    switch (hold_.hold(places.root, number, lock_wait_)) {
        case NumberHold::Outcome::kHeld: say_unopened_lock_file(places.root); break;
        case NumberHold::Outcome::kHeldByAnother:
            if (!asked) return Taken::kNotFree;
            throw NumberRefused{kSessionNumberHeld,
                                str_printf("session %d is running in %s, with its reports in %s; give another "
                                           "number, or none",
                                           number, home_.c_str(), places.root.c_str())};
        case NumberHold::Outcome::kBusy:
            throw NumberRefused{kHomeBusy, kept_locked(platform::join_path(places.root, NumberHold::kLockFileName),
                                                       lock_wait_.last_wait_ms())};
        case NumberHold::Outcome::kNoFolder:
            throw NumberRefused{kHomeNotWritable, str_printf("%s: %s; the session number is held in this folder",
                                                             places.root.c_str(), hold_.error().c_str())};
    }
    if (keep_reports && has_reports(number)) {
        hold_.release();
        return Taken::kNotFree;
    }
    set_places(number);
    auto const why_not = prepare_folder();
    if (!why_not) return Taken::kTaken;
    hold_.release();
    if (asked || ++passed_over_ >= kMostPassedOver) {
        throw NumberRefused{kHomeNotWritable, *why_not + "; the session takes no number"};
    }
    warnings_.push_back({kHomeNotWritable, str_printf("%s; session %d is passed over", why_not->c_str(), number)});
    return Taken::kNotFree;
}

/// Once for each report root: another machine that shares the root sees no lock of its folder.
void SessionNumber::say_unopened_lock_file(std::string const& root) {
    if (hold_.lock_file_error().empty() || std::ranges::find(unopened_roots_, root) != unopened_roots_.end()) return;
    unopened_roots_.push_back(root);
    warnings_.push_back(
        {kHomeNotWritable,
         str_printf("%s: %s; the session number is held by the lock of its folder alone, which runs on "
                    "other machines that share the folder do not see",
                    platform::join_path(root, NumberHold::kLockFileName).c_str(), hold_.lock_file_error().c_str())});
}

void SessionNumber::set_places(std::int32_t number) {
    places_ = report_places(*options_, home_, number, start_);
    own_folder_ = folder_of_its_own(number);
    mark_ = mark_of(places_, number, own_folder_);
}

bool SessionNumber::folder_of_its_own(std::int32_t number) const {
    return report_places(*options_, home_, number, start_).directory !=
           report_places(*options_, home_, number + 1, start_).directory;
}

/// Beside the folder where it is the number's alone and not the root, so that the mark is there before the folder is.
std::string SessionNumber::mark_of(ReportPlaces const& places, std::int32_t number, bool own_folder) const {
    if (own_folder && !places.sub_directory.empty()) {
        return platform::join_path(platform::first_spelling_on_disk(places.root),
                                   places.sub_directory + std::string{kIncompleteSuffix});
    }
    return platform::join_path(platform::first_spelling_on_disk(places.directory),
                               session_file_stem(number) + std::string{kIncompleteSuffix});
}

/// A folder of its own holds reports when it holds anything but the hold's lock file; one that sessions share, when it
/// holds a file of the session's.
bool SessionNumber::has_reports(std::int32_t number) const {
    ReportPlaces const places = report_places(*options_, home_, number, start_);
    if (!platform::is_directory(places.directory)) return false;
    bool const own_folder = folder_of_its_own(number);
    std::string const mark = mark_of(places, number, own_folder);
    if (platform::file_identity(mark)) return false;
    if (own_folder) {
        return std::ranges::any_of(platform::entry_names(places.directory), [](std::string const& name) {
            return !equals_ignoring_case(name, NumberHold::kLockFileName);
        });
    }
    std::string const stem = session_file_stem(number);
    return std::ranges::any_of(session_file_endings(), [&](std::string const& ending) {
        return platform::file_size(platform::join_path(places.directory, stem + ending)).has_value();
    });
}

/// The mark comes first, so that a run killed at any step after it leaves the number free. What the folder held goes
/// whole: a folder of its own is emptied, in one that sessions share the session's files go.
std::optional<std::string> SessionNumber::prepare_folder() {
    bool const mark_beside = own_folder_ && !places_.sub_directory.empty();
    bool const had_mark = platform::file_identity(mark_).has_value();
    auto const set_mark = [&]() -> std::optional<std::string> {
        if (had_mark) return std::nullopt;
        auto why_not = platform::make_empty_file(mark_);
        if (why_not) return mark_ + ": " + *why_not;
        return why_not;
    };
    if (mark_beside) {
        if (auto why_not = set_mark()) return why_not;
    }
    if (auto const why_not = make_folder(places_.directory)) {
        if (mark_beside && !had_mark) platform::remove_file(mark_);
        return places_.directory + ": " + *why_not;
    }
    if (!mark_beside) {
        if (auto why_not = set_mark()) return why_not;
    }
    // Once emptying has begun the mark stays, for what is left is no whole report.
    std::string const stem = session_file_stem(number());
    std::string const mark_name = platform::file_name(mark_);
    for (auto const& name : platform::entry_names(places_.directory)) {
        bool const ours = name != mark_name && !equals_ignoring_case(name, NumberHold::kLockFileName) &&
                          (own_folder_ || starts_with_ignoring_case(name, stem));
        if (!ours) continue;
        if (auto why_not = platform::remove_tree(platform::join_path(places_.directory, name))) return why_not;
    }
    return std::nullopt;
}

std::optional<std::string> SessionNumber::make_folder(std::string const& path) {
    bool made = false;
    auto why_not = platform::make_writable_directory(path, made);
    if (made) made_.push_back(path);
    return why_not;
}

std::optional<std::string> SessionNumber::mark_whole() {
    if (mark_.empty()) return std::nullopt;
    if (!platform::remove_file(mark_) && errno != ENOENT) return mark_ + ": " + std::strerror(errno);
    mark_.clear();
    return std::nullopt;
}

void SessionNumber::finish(bool reports_begun) {
    if (!hold_.holds()) return;
    SessionNote note{platform::join_path(home_, kSessionNumbersFileName)};
    HomeGuard const guard{home_, note, lock_wait_};
    bool const may_remove = !guard.busy() && !others_hold();
    bool const mark_beside = own_folder_ && !places_.sub_directory.empty();
    // Reports that were begun and not finished keep their mark; so does a folder of its own that stays empty, whose
    // number is then free again.
    if (!reports_begun && !mark_beside) mark_whole();
    if (may_remove && std::ranges::find(made_, places_.directory) != made_.end()) {
        platform::remove_empty_directory(places_.directory);
    }
    if (!reports_begun && mark_beside &&
        (!platform::is_directory(places_.directory) || !platform::entry_names(places_.directory).empty())) {
        mark_whole();
    }
    if (may_remove) {
        if (std::ranges::find(made_, places_.root) != made_.end()) {
            platform::remove_file(platform::join_path(places_.root, NumberHold::kLockFileName));
        }
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) platform::remove_empty_directory(*it);
    }
    hold_.release();
}

}  // namespace qxeva
