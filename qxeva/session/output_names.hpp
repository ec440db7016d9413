// The names of a session's directories and files.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxeva {

/// "Qx%06d" begins the name of each file of a session, and the event directory holds such a name in 8 characters.
inline constexpr std::int32_t kLargestSessionNumber = 999'999;

/// The pattern with "%%" as "%" and its first integer conversion, such as "%05lu", as the session number. All else is
/// copied: the pattern comes from a file and is no printf format. The name is kept whole, for a cut one would be
/// another folder.
std::string with_session_number(std::string_view pattern, std::int32_t session);

/// Why a session cannot have the number, or nothing: a name of its files or of its report folder would have to be cut,
/// or the number is negative, which an unsigned conversion such as "%05lu" spells with ten digits.
std::optional<std::string> session_number_refusal(std::string_view sub_directory_pattern, std::int32_t session);

/// with_session_number(), then the date in place of the first "yyyy" (or "yy"), "mm" and "dd"; at most 8 characters.
std::string sub_directory_name(std::string_view pattern, std::int32_t session, std::tm const& date);

/// The names that sub_directory_name() gives a pattern and date, read back: which number a name of the disk is of,
/// in any letter case, at the cost of a comparison rather than of making every number's name. It reads the names of
/// patterns that write the number in decimal, padded with zeros or not at all, with no digit behind it.
class FolderNames {
public:
    FolderNames(std::string_view pattern, std::tm const& date);

    /// Whether the pattern is of that form; else number_of() finds none.
    [[nodiscard]] bool readable() const { return readable_; }
    /// The number whose folder has the name, when it is one whose name is whole.
    [[nodiscard]] std::optional<std::int32_t> number_of(std::string_view name) const;

private:
    bool readable_ = false;
    std::string prefix_;  ///< before the number, dated, in upper case
    std::string suffix_;  ///< behind it, dated, in upper case
    std::size_t width_ = 0;
};

/// "Qx000042": how each file of the session begins.
std::string session_file_stem(std::int32_t session);

/// The endings of the session's journal and trace files behind its stem.
inline constexpr char const* kJournalFileEnding = "_msg.txt";
inline constexpr char const* kTraceFileEnding = "_info.txt";

/// The endings, behind the session's stem "Qx000042", of the files that show that it has run: its reports' and its
/// logs'. They come from the list of reports itself, so that a report of a new kind counts as soon as it is written.
std::vector<std::string> const& session_file_endings();

}  // namespace qxeva
