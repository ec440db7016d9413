// The home's note of the session numbers, and where a number's reports go.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frame/options.hpp"
#include "platform/byte_locks.hpp"

namespace qxeva {

/// The note "DiaSessions.txt" of a home: the number that a new session of the home took last, or a higher one that a
/// session was given. It is a hint, from which new numbers count on; what the report folders hold decides. Its guard,
/// a lock on a byte far behind the text, keeps the numbering of the home to one session at a time.
class SessionNote {
public:
    enum class Guard { kGuarded, kBusy, kUnguarded };

    explicit SessionNote(std::string path);

    /// Waits at most platform::kLongestLockWaitMs for another process's guard. kUnguarded when the note cannot be
    /// opened for writing: then the holds alone keep the numbers apart.
    Guard guard();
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

/// The mark that a session's reports are not whole yet, which it keeps from the start until they are: beside its
/// report folder where it has one of its own ("Rep00042.part"), else beside its files ("Qx000042.part").
/// A mark that a killed run left makes its number free again. The mark is looked for as this system spells it.
std::string incomplete_mark(SessionOptions const& options, std::string_view home, std::int32_t number,
                            std::tm const& start);

/// Whether a session of the number has left whole reports where it would write its own.
bool reports_exist(SessionOptions const& options, std::string_view home, std::int32_t number, std::tm const& start);

/// Whether the number's reports go to a folder that no other number's reports share.
bool has_folder_of_its_own(SessionOptions const& options, std::string_view home, std::int32_t number,
                           std::tm const& start);

/// What the report folders held when it was made, for looking over many numbers at the cost of one listing of their
/// folder rather than of a look at the disk for each number, all done before the home's guard is taken. It is a hint,
/// as the folders may change meanwhile: the number chosen is looked for on the disk again.
class ReportListing {
public:
    ReportListing(SessionOptions const& options, std::string home, std::tm const& start);

    /// Looks over the numbers after the one noted, round through all that the names hold, up to the first without
    /// reports: before the home's guard, for what shows_reports() answers then.
    void look_on_from(std::int32_t noted);
    /// The numbers after the one noted in the order in which a new number is looked for.
    [[nodiscard]] std::vector<std::int32_t> numbers_after(std::int32_t noted) const;
    /// Whether the listing shows reports of the number. Where each number names a root of its own, the disk is asked.
    [[nodiscard]] bool shows_reports(std::int32_t number);
    [[nodiscard]] std::int32_t largest() const { return largest_; }

private:
    [[nodiscard]] bool listed(std::int32_t number);

    /// The names in a folder, in upper case.
    std::unordered_set<std::string> const& names_in(std::string const& directory);

    SessionOptions const& options_;
    std::string home_;
    std::tm start_;
    bool one_root_ = false;
    std::string root_;
    /// The name of the report folder of the number after the one asked for last.
    std::pair<std::int32_t, std::string> next_{-1, {}};
    std::unordered_map<std::string, std::unordered_set<std::string>> listings_;
    std::unordered_set<std::string> const* root_names_ = nullptr;  ///< in `listings_`, whose nodes stay in place
    bool any_mark_ = false;                                        ///< whether a name listed is an incomplete mark
    std::int32_t largest_ = -1;
    enum class Shown : std::uint8_t { kNotYetLooked, kReports, kNone };
    /// By number, where all share one root.
    std::vector<Shown> shown_;
};

}  // namespace qxeva
