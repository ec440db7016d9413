/*
 * Runs a batch file line by line against one description. Each line is split into its parts, its
 * first two words select a row of the command table, and the row's function does the work and
 * returns a status. A failure is posted and the next line runs, on whatever the description then
 * holds. The order of lines therefore matters: a binary load that gets past the header check first
 * frees what earlier lines loaded.
 */
#include "psd_io/batch/batch_file.hpp"

#include <algorithm>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/text_file.hpp"
#include "psd/check.hpp"
#include "psd/keywords.hpp"
#include "psd_io/batch/batch_line.hpp"
#include "psd_io/binary/binary_file.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/kadel/kadel_import.hpp"
#include "psd_io/rename/rename_commands.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tables/table_reader.hpp"
#include "psd_io/tables/table_writer.hpp"
#include "psd_io/tova/tova_import.hpp"
#include "psd_io/xml/config_tool_export.hpp"
#include "psd_io/xml/rights_export.hpp"
#include "psd_io/xml/xml_v2_export.hpp"

namespace qxeva {
namespace {

/// A command that works on a file. In its texts "$file" and "$table" stand for the arguments.
struct FileCommand {
    std::string_view command;
    std::string_view format;
    char const* context;
    std::string_view announcement;
    std::string_view failure;
    Status (*run)(Psd&, BatchLine const&);
    // When set, a line without the word after the file is not run.
    bool needs_table = false;
};

// Fits an operation that takes just the description and a path to the signature of `run`.
// Operations with further arguments have adapters of their own below.
template <auto operation>
Status on_file(Psd& psd, BatchLine const& line) {
    return operation(psd, line.file);
}

// With `true`, memory is accounted for each table's whole capacity: a table of capacity 500 with
// 20 records in the file counts as 500. The number of records read stays the same.
Status load_binary(Psd& psd, BatchLine const& line) { return PsdLoadBinary(psd, line.file, true); }
Status load_text(Psd& psd, BatchLine const& line) { return PsdImportText(psd, line.file, line.extra); }
Status load_kadel(Psd& psd, BatchLine const& line) { return PsdImportKadel(psd, line.file, line.extra, false); }
Status save_text(Psd& psd, BatchLine const& line) {
    return PsdSaveText(psd, line.file, PsdParseImportTable(line.extra));
}

// Command and format are matched together, since "text" and "binary" occur under both load and
// save. The first matching row is used.
constexpr FileCommand kFileCommands[] = {
    {"load", "binary", "PsdLoadBinary", "Loading PSD binary file ($file)", "Loading PSD objects from binary file $file",
     load_binary},
    {"load", "text", "PsdImportText", "Loading PSD text file ($file)", "Loading PSD objects from text file $file",
     load_text},
    {"load", "tova", "PsdImportTova", "Importing TOVA text file ($file)", "Importing PSD objects from TOVA file $file",
     on_file<import_tova>},
    {"load", "kadel", "PsdImportKadel", "Importing KADEL text file ($file)",
     "Importing PSD objects from KADEL TXT file $file", load_kadel},
    {"save", "binary", "PsdSaveBinary", "Saving PSD binary file ($file)", "Saving PSD objects to binary file $file",
     on_file<PsdSaveBinary>},
    {"save", "text", "PsdSaveText", "Saving PSD text file ($file), table $table",
     "Saving PSD $table to text file $file", save_text, true},
    {"save", "xml_v2", "PsdExportXmlV2", "Exporting PSD to XML file ($file)",
     "Exporting PSD objects to V2 XML file $file", on_file<PsdExportXmlV2>},
    {"save", "rights", "PsdRights", "Exporting PSD to XML file ($file)", "Exporting PSD Rights to XML file $file",
     on_file<PsdExportRights>},
    {"save", "xml", "PsdExportXmlTalvenConfig", "Exporting PSD to XML file ($file)",
     "Exporting PSD objects to XML file $file for TalvenConfig", on_file<PsdExportXmlTalvenConfig>},
    {"rename", "ini", "RenamePSDObjects", "Rename PSD objects ($file)", "Rename PSD objects from INI file $file",
     on_file<RenamePSDObjects>},
};

// Every "$" in a text must begin "$file" or "$table", because one that is not "$file" is taken for
// "$table". In "Saving PSD $table to text file $file" the first mark is at 11, so 11 + 6
// characters are dropped once the table name is appended. Inserted arguments are not searched
// again, so a "$" in a file name stays as it is.
std::string filled_in(std::string_view text, BatchLine const& line) {
    constexpr std::string_view kFile = "$file";
    constexpr std::string_view kTable = "$table";
    std::string filled;
    for (std::size_t mark = text.find('$'); mark != std::string_view::npos; mark = text.find('$')) {
        bool const is_file = text.substr(mark).starts_with(kFile);
        filled.append(text.substr(0, mark)).append(is_file ? line.file : line.extra);
        text.remove_prefix(mark + (is_file ? kFile : kTable).size());
    }
    return filled.append(text);
}

// Asked only for lines that are not run. A blank line has an empty command and counts as a
// comment; testing that first keeps `front` off an empty string.
bool is_comment(BatchLine const& line) {
    return line.command.empty() || std::string_view{";%!"}.find(line.command.front()) != std::string_view::npos;
}

/// A line that is no complete command does nothing: a comment in silence, any other with a warning, since what it was
/// meant to load or write is missing.
void run_line(Psd& psd, BatchLine const& line, std::string_view text, std::string const& where) {
    // Handled ahead of the table because it needs neither format nor file, and the test for an
    // empty file below would turn it away.
    if (equals_ignoring_case(line.command, "check")) {
        CheckPsd(psd);
        return;
    }
    auto const* const command = std::ranges::find_if(kFileCommands, [&](FileCommand const& known) {
        return equals_ignoring_case(known.command, line.command) && equals_ignoring_case(known.format, line.format);
    });
    // The end of the table is tested first, since `needs_table` can only be read from a row that
    // was found. In "save text a.txt nodes" with plain blanks the file is "a.txt nodes" and no
    // table is left, so the line is not run; a tab or a closing quote must end the file name.
    if (command == std::end(kFileCommands) || line.file.empty() || (command->needs_table && line.extra.empty())) {
        if (!is_comment(line)) {
            msg_number(kPsdBatchLineNotRun, MsgLevel::kWarning, where + ": " + std::string{on_one_line(text)});
        }
        return;
    }

    // A named variable, so that it lives through both the command and the message about its
    // failure.
    MessageContext const context{command->context};
    // The text is passed as an argument, not as the format, because a file name may hold a percent
    // sign.
    QX_TRACE(3, "%s\n", filled_in(command->announcement, line).c_str());
    if (Status const status = command->run(psd, line); status != kOk) {
        msg_number(status, MsgLevel::kError,
                   filled_in(command->failure, line) + why_binary_not_opened(status, line.file));
        // Only failed loads are recorded, under the name as the line gives it; a failed save or
        // rename is just posted.
        if (equals_ignoring_case(line.command, "load")) psd.files_refused.push_back(line.file);
    }
}

}  // namespace

Status PsdProcessBatchFile(Psd& psd, std::string const& path) {
    std::string const on_disk = platform::named_path_on_disk(path);
    // Opened before the directory changes: a relative "jobs/run.txt" would otherwise be sought
    // inside "jobs".
    auto reader = platform::TextReader::open(on_disk);
    std::string const directory = platform::parent_directory(on_disk.empty() ? path : on_disk);
    // Relative file names in the commands are resolved from here on against the batch file's
    // directory. A path without a directory leaves the current one in place.
    if (!directory.empty()) platform::set_current_directory(directory);
    if (!reader) {
        platform::PathParts const parts = platform::split_path(path);
        msg_number_printf(kPsdCannotOpenBatchFile, MsgLevel::kError,
                          "Processing PSD batch file '%s' from directory '%s': %s",
                          (parts.name + parts.extension).c_str(), (parts.drive + parts.directory).c_str(),
                          platform::why_unreadable(path));
        return kPsdCannotOpenBatchFile;
    }
    // Whole lines: a file name cut at a length would be another file, and the rest of the line another command.
    while (auto const line = reader->next_line()) {
        run_line(psd, parse_batch_line(*line), *line, path + " / line " + std::to_string(reader->line_number()));
    }
    // By now the lines that could be read have been run, so a file cut short does not change the
    // result.
    post_if_cut_short(*reader, path);
    return kOk;
}

}  // namespace qxeva
