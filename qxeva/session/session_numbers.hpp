// The home's session numbers: which one a session takes, its hold, its report folder and the mark on it.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/options.hpp"
#include "frame/status.hpp"
#include "platform/byte_locks.hpp"
#include "platform/number_holds.hpp"

namespace qxeva {

/// The note "DiaSessions.txt" of a home: the number that a new session of the home took last, or a higher one that a
/// session was given. It is a hint, from which new numbers count on; what the report folders hold decides.
class SessionNote {
public:
    enum class Guard { kGuarded, kBusy, kUnguarded };

    explicit SessionNote(std::string path);

    /// A lock on a byte far behind the text, waited for within the time of `wait`. kUnguarded when the note cannot be
    /// opened for writing.
    Guard guard(platform::LockWait& wait);
    Guard guard() {
        platform::LockWait wait;
        return guard(wait);
    }
    /// The number noted; 0 when there is no note yet or it is blank. Nothing when it notes none that can be read, and
    /// why() then says why.
    std::optional<std::int32_t> read();
    /// False when it cannot be written, and why() then says why.
    bool write(std::int32_t number);

    [[nodiscard]] std::string const& path() const { return path_; }
    [[nodiscard]] std::string const& why() const { return why_; }

private:
    std::string path_;
    platform::LockedFile file_;
    std::string why_;
};

/// The home's note of the number that new sessions count on.
inline constexpr char const* kSessionNumbersFileName = "DiaSessions.txt";

/// Where the reports of a session go, by its settings.
struct ReportPlaces {
    std::string root;
    std::string sub_directory;
    std::string directory;
};

ReportPlaces report_places(SessionOptions const& options, std::string_view home, std::int32_t number,
                           std::tm const& start);

/// The largest number whose names its report folder and files can hold whole; -1 when there is none.
std::int32_t largest_usable_number(std::string_view sub_directory_pattern);

/// Why a session cannot have a number, as it is said to the host.
struct NumberRefused {
    Status code;
    std::string detail;
};

class RootListing;

/// What the numbering of a session has to say that stops nothing.
struct NumberWarning {
    Status code;
    std::string detail;
};

/// A session's number, from its choice to the end of the session: held in its report root against every other
/// session, with the report folder made and the mark that its reports are not whole yet set. The mark lies beside a
/// folder of the session's own ("Rep00042.part"), else beside its files ("Qx000042.part"), as this system spells it;
/// a number whose folder has the mark, or is empty, has no reports, so that what a killed run left is taken again.
class SessionNumber {
public:
    /// The number asked for, else a new one: counting on from the note, round through all that the names hold, to the
    /// first that no running session holds and, while there are such, that has no reports. It is chosen, held and
    /// checked under the home's guard, whatever the note says or whether it can be read. What a folder taken holds
    /// goes first, whole. A new number whose folder cannot be written is passed over with a warning. Throws
    /// NumberRefused.
    void take(SessionOptions const& options, std::string const& home, std::tm const& start,
              std::optional<std::int32_t> asked);

    [[nodiscard]] std::int32_t number() const { return hold_.number(); }
    [[nodiscard]] ReportPlaces const& places() const { return places_; }
    /// Whether the report folder is the number's alone.
    [[nodiscard]] bool own_folder() const { return own_folder_; }
    [[nodiscard]] std::vector<NumberWarning> const& warnings() const { return warnings_; }
    /// Whether another session of the report root holds a number.
    [[nodiscard]] bool others_hold() const { return hold_.others_hold(); }
    /// The time for which the session waits for other processes' locks on the files of its home, its report root and
    /// its settings, in all: a program that keeps them locked one after another holds the session up once.
    [[nodiscard]] platform::LockWait& lock_wait() { return lock_wait_; }

    /// Removes the mark, once the reports are whole. Nothing, or why it stays.
    std::optional<std::string> mark_whole();
    /// At the session's end: the folders that the session made and left empty go, under the home's guard and while no
    /// other session of the report root runs, which may be about to write into them; an empty report folder that
    /// stays keeps its mark, and so does a folder whose reports were begun. The hold is given back.
    void finish(bool reports_begun);

private:
    enum class Taken { kTaken, kNotFree };

    Taken try_number(std::int32_t number, bool keep_reports, bool asked);
    /// Nothing when the folder is made and marked and what it held has gone, else why not.
    std::optional<std::string> prepare_folder();
    [[nodiscard]] bool has_reports(std::int32_t number) const;
    /// The order in which new numbers are looked at, after the one noted.
    struct Numbering {
        std::int32_t largest = 0;
        std::int32_t after_noted = 0;
        std::string root;
        bool listable = false;  ///< whether all numbers share the root and their folders' names can be read back
        [[nodiscard]] std::int32_t nth(std::int32_t step) const { return (after_noted + step - 1) % largest + 1; }
    };
    [[nodiscard]] Numbering numbering(std::int32_t noted) const;
    /// The report root read once, where the numbers next after the note all have reports.
    [[nodiscard]] std::optional<RootListing> listing_past(std::int32_t noted) const;
    void choose_new(std::int32_t noted, std::optional<RootListing>& listing);
    void say_unopened_lock_file(std::string const& root);
    void set_places(std::int32_t number);
    [[nodiscard]] std::string mark_of(ReportPlaces const& places, std::int32_t number, bool own_folder) const;
    [[nodiscard]] bool folder_of_its_own(std::int32_t number) const;
    /// Nothing when the folder is there and can be written, else why not.
    [[nodiscard]] std::optional<std::string> make_folder(std::string const& path);

    SessionOptions const* options_ = nullptr;
    std::string home_;
    std::tm start_{};
    platform::LockWait lock_wait_;
    platform::NumberHold hold_;
    ReportPlaces places_;
    bool own_folder_ = false;
    std::string mark_;  ///< empty once the reports are whole
    /// The folders that this session made, outermost first.
    std::vector<std::string> made_;
    std::vector<NumberWarning> warnings_;
    int passed_over_ = 0;
    std::vector<std::string> unopened_roots_;
};

}  // namespace qxeva
