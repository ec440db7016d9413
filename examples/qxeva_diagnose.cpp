// A host for the command line: it runs one session on the given records and prints the diagnosis.
// It knows nothing of the engine but qxeva.h.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <qxeva.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kBadUsage = 2;
constexpr int kRecordsRefused = 3;
constexpr int kDescriptionIncomplete = 4;

constexpr char const* kUsage =
    "usage: qxeva-diagnose [--home DIR] [--language UK|DE|FR] [--session N] [--] RECORD...\n";

constexpr char const* kHelp = R"(
Analyses the COMTRADE records of one event, writes the reports and prints the diagnosis, with the paths of the text
report's copy in the home and of the HTML report's home page.

  RECORD           a .cfg or .dat file; give the records of both ends of a line to locate from both
  --home DIR       holds Diagnose.ini, which names the description of the power system, and
                   TalvenTextPool.txt, and receives the reports (default: QXEVA_HOME, or this program's directory)
  --language CODE  of the diagnosis, the messages and the reports (default: UK)
  --session N      the number in the names of the reports, from 0 to 999999, and to 99999 while the report folders
                   are Rep%05lu as shipped (default: see below)
  --               ends the options: each word after it is a record, even one that begins with "-"

Runs may go at once in one home, and in homes whose settings share a report folder. Without --session a run takes the
lowest number above the one that DiaSessions.txt in the home notes (1 in a new home) that no running run holds and
whose reports are not there, so that each run keeps its own reports. Past the largest number that the report names
hold, numbering goes on from 1; once every number has reports, each run writes over the reports of the number after
the last one taken. A run holds its number until it ends; one that asks for a number that a running one holds fails
with error 10009 and changes nothing of it. Error 10011 says that other processes have kept Diagnose.ini or the
home's numbers locked while a run waited 10 s for them in all, and 10012 that the home or its report folder cannot be
written. The home needs a local file system, or a share whose byte-range locks work; a program that locks its files
with flock rather than fcntl is not seen.

"distance_from: ..." names the station that the fault distance counts from. Each line "note: ..." says what the
diagnosis rests on where that is less than the records and the description hold: the part of a record that was
analysed, changes left out, channels that moved or that a record lacks, a contact that chatters, a current that
records nothing, a description cut short, a length assumed, a record too short for its phasors, a location held at
an end of the line.
Each record given is analysed, or named with its cause in a line "note: Left out: ..." and left out while the others
are analysed: one that cannot be read (a configuration that cannot be decoded, a data file or a name that is not
there), a second copy of a record given, and one that is read but cannot be analysed, such as one of a recorder that
the description lacks. The first record given is the one whose clock the others are placed on; where it cannot be
used, the next one takes its place, unless the home's Diagnose.ini sets TerminateIfPrimaryEntryIsLost=1 in
[PreProcessing] (it is shipped as 0): then such a first record ends the run with error 5303 and no diagnosis.
Messages go to standard error. The exit status is 0 with a diagnosis of all the records, 3 with a diagnosis of those
that could be analysed while others were left out, 4 with a diagnosis on a description one of whose files
was refused (a note names it), 1 on failure (such as a description that does not hold together, whose messages
name each defect with its file and line) and 2 on bad usage.
)";

struct Arguments {
    bool help = false;
    fs::path home;
    bool home_given = false;  ///< by --home
    std::string language = "UK";
    std::optional<std::int32_t> session;  ///< none: a new one
    std::vector<std::string> records;
};

std::nullopt_t refuse(std::string const& why) {
    std::fprintf(stderr, "qxeva-diagnose: %s\n%s", why.c_str(), kUsage);
    return std::nullopt;
}

bool parse_number(std::string_view text, std::int32_t& number) {
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

std::optional<Arguments> parse_arguments(std::span<char* const> words) {
    Arguments arguments;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string const word = words[i];
        if (word == "--") {
            auto const rest = words.subspan(i + 1);
            arguments.records.insert(arguments.records.end(), rest.begin(), rest.end());
            break;
        }
        if (!word.starts_with('-')) {
            arguments.records.push_back(word);
            continue;
        }
        if (word == "--help" || word == "-h") {
            arguments.help = true;
            return arguments;
        }
        if (word != "--home" && word != "--language" && word != "--session") return refuse("unknown option " + word);
        if (++i == words.size()) return refuse(word + " needs a value");

        std::string const value = words[i];
        if (word == "--home") {
            arguments.home = value;
            arguments.home_given = true;
        } else if (word == "--language") {
            if (value != "UK" && value != "DE" && value != "FR") return refuse("the language is UK, DE or FR");
            arguments.language = value;
        } else if (std::int32_t number = 0; parse_number(value, number)) {
            arguments.session = number;
        } else {
            return refuse("the session is a number from 0 to 999999");
        }
    }
    if (arguments.records.empty()) return refuse("no record given");
    return arguments;
}

bool is_utf8(std::string_view text) {
    int awaited = 0;
    for (unsigned char const c : text) {
        bool const continues = (c & 0xC0) == 0x80;
        if (continues != (awaited > 0)) return false;
        awaited = continues ? awaited - 1 : (c >= 0xC0) + (c >= 0xE0) + (c >= 0xF0);
    }
    return awaited == 0;
}

/// The characters of Windows-1252 at 0x80 to 0x9F, where ISO-8859-1 has control characters; 0xFFFD where it has none.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

void append_utf8(std::string& line, char32_t c) {
    if (c < 0x80) {
        line += static_cast<char>(c);
    } else if (c < 0x800) {
        line += static_cast<char>(0xC0 | c >> 6);
        line += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        line += static_cast<char>(0xE0 | c >> 12);
        line += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        line += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        line += static_cast<char>(0xF0 | c >> 18);
        line += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        line += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        line += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// The character of a numeric reference "&#N;" at the start of the text and the reference's length: the engine's
/// texts write so a character of a file name that ISO-8859-1 lacks.
std::optional<std::pair<char32_t, std::size_t>> character_reference(std::string_view text) {
    constexpr std::uint32_t kFirstPrintable = 32;
    constexpr std::uint32_t kLastCharacter = 0x10FFFF;
    constexpr std::size_t kMostDigits = 7;
    if (!text.starts_with("&#")) return std::nullopt;
    std::size_t const end = text.find_first_not_of("0123456789", 2);
    if (end == 2 || end == std::string_view::npos || end - 2 > kMostDigits || text[end] != ';') return std::nullopt;
    std::uint32_t code = 0;
    std::from_chars(text.data() + 2, text.data() + end, code);
    if (code < kFirstPrintable || code > kLastCharacter) return std::nullopt;
    return std::pair{static_cast<char32_t>(code), end + 1};
}

/// One line of UTF-8. The engine's texts are ISO-8859-1, and descriptions are written in Windows-1252, its superset
/// (the euro sign, dashes and quotes at 0x80 to 0x9F), with numeric references for the other characters of a name;
/// but a detail may be a path in the terminal's own encoding.
std::string for_terminal(std::string_view text) {
    constexpr unsigned char kFirstWindowsOnly = 0x80;
    constexpr unsigned char kLastWindowsOnly = 0x9F;
    bool const convert = !is_utf8(text);
    std::string line;
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto const c = static_cast<unsigned char>(text[at]);
        if (auto const reference = character_reference(text.substr(at))) {
            append_utf8(line, reference->first);
            at += reference->second - 1;
        } else if (convert && c >= kFirstWindowsOnly && c <= kLastWindowsOnly) {
            append_utf8(line, kWindows1252[c - kFirstWindowsOnly]);
        } else if (convert && c > kLastWindowsOnly) {
            append_utf8(line, c);
        } else {
            line += static_cast<char>(c < ' ' ? ' ' : c);
        }
    }
    return line;
}

/// Details are not translated, and some still have the markers of their phrases.
std::string without_markers(std::string text) {
    for (std::string_view const marker : {"{|", "|}"}) {
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
            text.erase(at, marker.size());
        }
    }
    return text;
}

int fatal_errors = 0;
int errors = 0;

void show_progress(char const* text) {
    static bool const is_terminal = ::isatty(STDERR_FILENO) != 0;
    if (is_terminal) std::fprintf(stderr, "\r\033[K%s", for_terminal(text).c_str());
}

std::int32_t on_message(SessionMessage const* message) {
    if (message->kind == QX_KIND_PROGRESS) show_progress(message->text);
    if (message->kind != QX_KIND_MESSAGE || message->severity == QX_SEVERITY_STATEMENT) return 0;
    if (message->severity == QX_SEVERITY_FATAL) ++fatal_errors;
    if (message->severity != QX_SEVERITY_WARNING) ++errors;

    std::string line = message->severity == QX_SEVERITY_WARNING ? "warning" : "error";
    if (message->code != 0) line += ' ' + std::to_string(static_cast<std::int32_t>(message->code));
    line += ": " + for_terminal(message->text);
    if (message->detail[0] != '\0') line += " (" + for_terminal(without_markers(message->detail)) + ')';
    show_progress("");
    std::fprintf(stderr, "%s\n", line.c_str());
    return 0;
}

bool fail(std::string const& why) {
    show_progress("");
    std::fprintf(stderr, "qxeva-diagnose: %s\n", why.c_str());
    return false;
}

bool succeeded(std::int32_t status) {
    if (status == QX_OK) return true;
    std::array<char, 256> text{};
    qx_get_error_text(status, text.data());
    return fail("failed with code " + std::to_string(status) + ": " + for_terminal(text.data()));
}

enum class Loaded { kRead, kRefused, kFailed };

/// The engine reports a record that it refuses and goes on without it, as the analysis of the others does here.
Loaded load_record(std::string const& path) {
    std::string const uid = fs::path{path}.stem();
    DataSetDescriptor data_set{};
    data_set.recordUid = uid.c_str();
    data_set.fileType = QX_FILE_COMTRADE;
    data_set.filePath = path.c_str();

    int const errors_before = errors;
    if (!succeeded(qx_load_input_data(1, &data_set))) return Loaded::kFailed;
    if (errors == errors_before) return Loaded::kRead;
    fail("the record " + path + " was refused");
    return Loaded::kRefused;
}

void print_text(char const* key, char const* text) {
    if (text != nullptr && *text != '\0') std::printf("%s: %s\n", key, for_terminal(text).c_str());
}

/// The value of a key in section [Session] of the home's settings, as the engine reads it: names in any letter case,
/// blanks and one pair of quotes around the value dropped.
std::optional<std::string> session_setting(fs::path const& home, std::string_view key) {
    auto const same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    auto const trimmed = [](std::string_view text) {
        auto const first = text.find_first_not_of(" \t\r");
        return first == std::string_view::npos ? std::string_view{}
                                               : text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
    };
    std::ifstream file{home / "Diagnose.ini"};
    bool in_session = false;
    for (std::string raw; std::getline(file, raw);) {
        std::string_view const line = trimmed(raw);
        if (line.starts_with('[')) {
            in_session = same(trimmed(line.substr(1, line.find(']') - 1)), "Session");
            continue;
        }
        auto const equals = line.find('=');
        if (!in_session || line.starts_with(';') || equals == std::string_view::npos) continue;
        if (!same(trimmed(line.substr(0, equals)), key)) continue;
        std::string_view value = trimmed(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == value.back() && (value[0] == '"' || value[0] == '\'')) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string{value};
    }
    return std::nullopt;
}

/// The pattern with its first integer conversion, such as "%05lu", replaced by the session number and "%%" by "%".
std::string with_session_number(std::string_view pattern, std::int32_t session) {
    static std::regex const kConversion{R"(^%([-+ #0]*[0-9]{0,3})l?([diuoxX]))"};
    std::string name;
    bool converted = false;
    while (!pattern.empty()) {
        std::match_results<std::string_view::const_iterator> match;
        if (!converted && std::regex_search(pattern.begin(), pattern.end(), match, kConversion)) {
            std::array<char, 64> number{};
            std::string const format = '%' + match.str(1) + match.str(2);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // one integer conversion, checked above
            std::snprintf(number.data(), number.size(), format.c_str(), session);
#pragma GCC diagnostic pop
            name += number.data();
            pattern.remove_prefix(static_cast<std::size_t>(match.length(0)));
            converted = true;
        } else {
            name += pattern.front();
            pattern.remove_prefix(pattern.starts_with("%%") ? 2 : 1);
        }
    }
    return name;
}

/// The first page of the HTML report, where the settings put the reports: in OutputRootDirectory (in the home unless
/// absolute) and in it OutputSubDirectory, of at most 8 characters, whose first yyyy or else yy, and mm and dd, stand
/// for the session's date.
fs::path html_home_page(fs::path const& home, std::int32_t session) {
    std::string const root_pattern = session_setting(home, "OutputRootDirectory").value_or("Output");
    // The engine refuses a longer name and keeps its default.
    constexpr char const* kDefaultSubDirectory = "Rep%05lu";
    constexpr std::size_t kLongestSubDirectory = 8;
    std::string sub_pattern = session_setting(home, "OutputSubDirectory").value_or(kDefaultSubDirectory);
    if (sub_pattern.size() > kLongestSubDirectory) sub_pattern = kDefaultSubDirectory;
    std::string sub = with_session_number(sub_pattern, session);
    std::time_t const now = std::time(nullptr);
    std::tm today{};
    ::localtime_r(&now, &today);
    auto const overwrite = [&sub](std::string_view placeholder, int value) {
        auto const at = sub.find(placeholder);
        if (at == std::string::npos) return false;
        std::array<char, 8> digits{};
        std::snprintf(digits.data(), digits.size(), "%0*d", static_cast<int>(placeholder.size()), value);
        sub.replace(at, placeholder.size(), digits.data());
        return true;
    };
    if (!overwrite("yyyy", today.tm_year + 1900)) overwrite("yy", (today.tm_year + 1900) % 100);
    overwrite("mm", today.tm_mon + 1);
    overwrite("dd", today.tm_mday);
    sub.resize(std::min(sub.size(), kLongestSubDirectory));

    std::string root = with_session_number(root_pattern, session);
    std::ranges::replace(root, '\\', '/');
    std::ranges::replace(sub, '\\', '/');
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "Qx%06d_home.html", static_cast<int>(session));
    return (home / root / sub / name.data()).lexically_normal();
}

/// When the page was last written, if it exists.
std::optional<fs::file_time_type> written_at(fs::path const& page) {
    std::error_code error;
    auto const time = fs::last_write_time(page, error);
    if (error) return std::nullopt;
    return time;
}

/// The station that the fault distance counts from, which the notes name on their first line.
std::string distance_origin(char const* notes) {
    std::string_view const first = notes != nullptr ? std::string_view{notes}.substr(0, std::strcspn(notes, "\n")) : "";
    return first.starts_with(QX_NOTE_DISTANCE_FROM) ? std::string{first.substr(std::strlen(QX_NOTE_DISTANCE_FROM))}
                                                    : std::string{};
}

void print_results(DiagnosticResults const& results, std::optional<fs::path> const& html_page) {
    show_progress("");
    print_text("conclusion", results.conclusion);
    print_text("summary", results.simplifiedConclusion);
    auto const& time = results.eventTime;
    std::printf("time: %04d-%02d-%02d %02d:%02d:%02d.%03d\n", time.year + 1900, time.month + 1, time.day, time.hour,
                time.minute, time.second, results.milliseconds);
    if (results.phases != 0) {
        auto const named = [&](std::uint32_t bit, char const* name) { return (results.phases & bit) != 0 ? name : ""; };
        std::printf("phases:%s%s%s%s\n", named(QX_PHASE_L1, " L1"), named(QX_PHASE_L2, " L2"),
                    named(QX_PHASE_L3, " L3"), named(QX_PHASE_EARTH, " E"));
    }
    if (results.faultDistance != -1) {
        std::printf("distance_km: %.3f\n", results.faultDistance);
        print_text("distance_from", distance_origin(results.notes).c_str());
        if (results.faultDistanceUncertainty >= 0)
            std::printf("uncertainty_km: %.3f\n", results.faultDistanceUncertainty);
        if (results.faultResistance != -1) std::printf("resistance_ohm: %.2f\n", results.faultResistance);
    }
    // What the answer rests on, where that is less than the records and the description hold.
    for (std::string_view notes = results.notes != nullptr ? results.notes : ""; !notes.empty();) {
        auto const end = std::min(notes.find('\n'), notes.size());
        std::string_view const line = notes.substr(0, end);
        if (!line.starts_with(QX_NOTE_DISTANCE_FROM)) print_text("note", std::string{line}.c_str());
        notes.remove_prefix(std::min(end + 1, notes.size()));
    }
    print_text("report", results.textReportCopy);
    if (html_page) print_text("html_report", html_page->c_str());
}

/// Whether the session gave a diagnosis, the records that it left out, and whether its description lacks a file.
struct Outcome {
    bool diagnosed = false;
    std::vector<std::string> refused;
    bool description_incomplete = false;
};

/// What follows the prefix on each line of the notes that begins with it.
std::vector<std::string_view> notes_behind(char const* notes, std::string_view prefix) {
    std::vector<std::string_view> found;
    for (std::string_view rest = notes != nullptr ? notes : ""; !rest.empty();) {
        std::string_view const line = rest.substr(0, std::min(rest.find('\n'), rest.size()));
        if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    }
    return found;
}

/// Whether the path ends with the parts of `name`, a path's end that the engine names a record by.
bool ends_with_parts(std::string_view path, std::string_view name) {
    return path == name || (path.ends_with(name) && path[path.size() - name.size() - 1] == '/');
}

bool run_session(Arguments const& arguments, Outcome& outcome) {
    std::vector<std::string>& refused = outcome.refused;
    std::int32_t session = arguments.session.value_or(0);
    if (!succeeded(arguments.session ? qx_start_session(session) : qx_start_new_session(&session))) return false;
    if (fatal_errors > 0) return fail("cannot start a session in " + arguments.home.string());
    for (auto const& record : arguments.records) {
        Loaded const loaded = load_record(record);
        if (loaded == Loaded::kFailed) return false;
        if (loaded == Loaded::kRefused) refused.push_back(record);
    }
    if (refused.size() == arguments.records.size()) return fail("no record could be read");
    if (!succeeded(qx_run_diagnostic())) {
        // Settings that the caller did not choose may be another installation's.
        if (arguments.home_given) return false;
        return fail("the settings came from " + (arguments.home / "Diagnose.ini").string() +
                    "; --home DIR takes those of another home");
    }
    // A page of an earlier session with the same number may lie there; only one that these reports wrote is named.
    fs::path const html_page = html_home_page(arguments.home, session);
    auto const html_page_before = written_at(html_page);
    if (!succeeded(qx_produce_diagnostic_reports(arguments.home.c_str()))) return false;
    auto const html_page_now = written_at(html_page);
    bool const html_written = html_page_now && html_page_now != html_page_before;

    DiagnosticResults results;
    if (!succeeded(qx_get_diagnostic_results(&results))) return false;
    if (results.valid != 0) print_results(results, html_written ? std::optional{html_page} : std::nullopt);
    // A record that was left out of the analysis counts as refused, once: the notes name those refused while they
    // were loaded as well, by as much of the end of the path given as tells them apart.
    for (std::string_view const named : notes_behind(results.notes, QX_NOTE_LEFT_OUT)) {
        std::string const name = for_terminal(named.substr(0, named.find(": ")));
        auto const is_named = [&name](std::string const& path) { return ends_with_parts(path, name); };
        auto const given = std::ranges::find_if(arguments.records, is_named);
        std::string const record = given != arguments.records.end() ? *given : name;
        if (std::ranges::find(refused, record) == refused.end()) refused.push_back(record);
    }
    outcome.description_incomplete = !notes_behind(results.notes, QX_NOTE_DESCRIPTION_INCOMPLETE).empty();
    for (char* const text : {results.conclusion, results.simplifiedConclusion, results.notes, results.textReportCopy,
                             results.recordUids}) {
        std::free(text);
    }
    return results.valid != 0 || fail("the analysis drew no conclusion");
}

fs::path default_home() {
    char const* const home = std::getenv("QXEVA_HOME");
    return home != nullptr && *home != '\0' ? fs::path{home} : fs::read_symlink("/proc/self/exe").parent_path();
}

Outcome diagnose(Arguments arguments) {
    Outcome outcome;
    arguments.home = fs::absolute(arguments.home.empty() ? default_home() : arguments.home);
    if (!fs::is_directory(arguments.home)) {
        fail("the home " + arguments.home.string() + " is no directory");
        return outcome;
    }
    ::setenv("QXEVA_HOME", arguments.home.c_str(), 1);

    std::array<char, 256> machine{};
    ::gethostname(machine.data(), machine.size() - 1);
    InitOptions options{};
    arguments.language.copy(options.language, sizeof options.language - 1);
    if (!succeeded(qx_init(machine.data(), on_message, &options))) return outcome;

    bool const diagnosed = run_session(arguments, outcome);
    qx_end_session();
    qx_quit();
    outcome.diagnosed = diagnosed && (std::fflush(stdout) == 0 || fail("cannot write the diagnosis"));
    return outcome;
}

/// A diagnosis that rests on fewer records than were given says so at its end, where it is seen.
int exit_status(Outcome const& outcome) {
    if (!outcome.diagnosed) return EXIT_FAILURE;
    for (std::string const& record : outcome.refused) fail("the diagnosis leaves out the record " + record);
    if (!outcome.refused.empty()) return kRecordsRefused;
    if (!outcome.description_incomplete) return EXIT_SUCCESS;
    fail("the diagnosis rests on a description that lacks a refused file");
    return kDescriptionIncomplete;
}

/// Memory can run out so early that not even the exception that says so can be made, and the runtime then terminates
/// the process. It ends as any failure does.
[[noreturn]] void end_unreported() noexcept {
    constexpr std::string_view kText = "qxeva-diagnose: memory ran out, or an error could not be reported\n";
    [[maybe_unused]] auto const written = ::write(STDERR_FILENO, kText.data(), kText.size());
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv) try {
    std::set_terminate(end_unreported);
    auto const arguments = parse_arguments({argv + 1, argv + argc});
    if (!arguments) return kBadUsage;
    if (arguments->help) {
        std::printf("%s%s", kUsage, kHelp);
        return EXIT_SUCCESS;
    }
    return exit_status(diagnose(*arguments));
} catch (std::exception const& error) {
    std::fprintf(stderr, "qxeva-diagnose: %s\n", error.what());
    return EXIT_FAILURE;
}
