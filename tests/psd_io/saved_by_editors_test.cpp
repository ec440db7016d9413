// Description files as editors and spreadsheets save them: each line end and a byte order mark give the answer of the
// file with line feeds.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "frame/configuration.hpp"
#include "frame/option_loaders.hpp"
#include "platform/clock.hpp"
#include "platform/text_file.hpp"
#include "psd_io/batch/batch_file.hpp"
#include "psd_io/binary/binary_file.hpp"
#include "psd_io/kadel/kadel_import.hpp"
#include "psd_io/pelta/pelta_ini.hpp"
#include "psd_io/rename/rename_commands.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tables/table_reader.hpp"
#include "psd_io/tova/status_codes.hpp"
#include "psd_io/tova/tova_import.hpp"
#include "support/files.hpp"
#include "support/host.hpp"
#include "support/message_log.hpp"
#include "support/small_station.hpp"

namespace qxeva::test {
namespace {

/// A text with line feeds as another editor saves it.
struct Form {
    // Names the form in the output of a failed check.
    char const* name;
    char const* line_end;
    bool byte_order_mark;
    bool utf16 = false;  ///< as Notepad's "Unicode", little-endian behind its byte order mark
};
// CR CR LF arises when a text that already has CR LF is written through a conversion of line feeds
// once more. It must count as one line end: an extra empty line would shift the line numbers in
// the messages.
constexpr Form kForms[] = {{"CR LF", "\r\n", false},
                           {"CR", "\r", false},
                           {"CR CR LF", "\r\r\n", false},
                           {"byte order mark", "\n", true},
                           {"UTF-16", "\r\n", false, true}};
// Bound by position, so the UTF-16 form has to stay the fifth entry.
constexpr Form const& kUtf16 = kForms[4];

/// The text is Windows-1252.
std::string saved_as(std::string text, Form const& form) {
    // Whatever line ends the text came with, its line feeds alone mark the lines from here on.
    // "A\r\nB\n" in the form CR thus becomes "A\rB\r".
    std::erase(text, '\r');
    // These three bytes are the UTF-8 byte order mark, although the text behind them stays
    // Windows-1252.
    std::string saved = form.byte_order_mark ? "\xEF\xBB\xBF" : "";
    for (char const c : text) saved += c == '\n' ? std::string{form.line_end} : std::string{c};
    if (!form.utf16) return saved;
    std::string wide = "\xFF\xFE";
    for (char const c : saved) {
        // Without the cast a byte from 0x80 up would be negative where char is signed. The euro
        // sign, 0x80, becomes U+20AC and is written as the bytes AC 20, low byte first.
        char32_t const character = platform::windows_1252_character(static_cast<unsigned char>(c));
        // Two bytes are enough, because the characters of Windows-1252 lie below U+10000 and need
        // no surrogate pair.
        wide += {static_cast<char>(character & 0xFF), static_cast<char>(character >> 8)};
    }
    return wide;
}

/// What a reading gave: the description as its binary file holds it, and every message.
struct Reading {
    // Compared byte by byte, so a difference in any field that the binary file stores makes two
    // readings unequal.
    std::string description;
    std::string messages;
    bool operator==(Reading const&) const = default;
    // GoogleTest finds this function by its name when a comparison fails. It prints the size in
    // place of the binary description, and the messages in full.
    friend void PrintTo(Reading const& reading, std::ostream* out) {
        *out << reading.description.size() << " bytes of description, and\n" << reading.messages;
    }
};

// A function and not a value, so that it can be passed as the start of a reading in the same way
// as small_station.
Psd empty() { return {}; }

class SavedByEditors : public testing::Test {
protected:
    /// Writes each file of the sample as the form has it, always under the same names, and reads them.
    Reading read(std::vector<std::string> const& files, std::optional<Form> form,
                 std::function<Status(Psd&, std::string const&)> const& reader, Psd (*start)()) {
        // The path handed to the reader is that of the first file in the list. The others merely
        // have to lie beside it, where the reader finds them by name.
        std::string first;
        for (auto const& file : files) {
            std::string text = contents(source_path(file));
            // The reading without a form serves as the reference, so it must have bare line feeds
            // even if the source tree was checked out with CR LF.
            std::erase(text, '\r');
            std::string const written =
                directory.write(std::filesystem::path{file}.filename().string(), form ? saved_as(text, *form) : text);
            if (first.empty()) first = written;
        }
        // Cleared after the writing and right before the reading, so that what is collected
        // belongs to this reading.
        log.clear();
        Psd psd = start();
        Reading reading;
        // The status goes in front of the messages, so that two readings with different results
        // cannot compare equal.
        reading.messages = std::to_string(reader(psd, first)) + "\n";
        for (auto const& message : log.all)
            reading.messages += std::to_string(message.code) + " " + message.detail + "\n";
        // Saved after the messages are collected, so that anything the saving posts stays out of
        // the comparison.
        PsdSaveBinary(psd, directory.path("saved.bin"));
        reading.description = contents(directory.path("saved.bin"));
        return reading;
    }

    // With a fake clock, the real time of a run cannot get into a description and make two
    // readings differ.
    platform::FakeClock clock{1'000'000'000};
    TempDirectory directory;
    MessageLog log;
};

TEST_F(SavedByEditors, EveryDescriptionFormatReadsEachLineEndAndAByteOrderMarkAlike) {
    // The batch file must come first, since read passes the first file to the reader. The order in
    // which the folder lists the tables is unspecified and does not matter.
    std::vector<std::string> demo{"examples/demo/description/load.txt"};
    for (auto const& entry : std::filesystem::directory_iterator{source_path("examples/demo/description")}) {
        if (entry.path().filename() != "load.txt")
            demo.push_back("examples/demo/description/" + entry.path().filename().string());
    }
    struct Case {
        char const* format;
        std::vector<std::string> files;
        std::function<Status(Psd&, std::string const&)> reader;
        Psd (*start)();
    };
    // Readers that add to or rename an existing description start from small_station, as the
    // topology database needs a feeder to complete. The batch file and the viewer's INI file bring
    // their own objects and start from nothing.
    std::vector<Case> const cases{
        {"tables through the batch file", demo,
         [](Psd& psd, std::string const& path) { return PsdProcessBatchFile(psd, path); }, empty},
        {"recorder-system export",
         {"fuzz/corpus/kadel_export/recorders.txt"},
         [](Psd& psd, std::string const& path) { return PsdImportKadel(psd, path, "plant", true); },
         small_station},
        {"topology database", {"fuzz/corpus/tova_database/feeder.txt"}, import_tova, small_station},
        {"viewer INI", {"fuzz/corpus/pelta_ini/line.ini"}, PsdLoadPeltaIni, empty},
        {"rename commands", {"fuzz/corpus/rename_commands/commands.txt"}, RenamePSDObjects, small_station},
    };
    for (auto const& [format, files, reader, start] : cases) {
        Reading const with_line_feeds = read(files, std::nullopt, reader, start);
        // Without this check, a reader that gave nothing for any form would pass the comparison
        // below.
        EXPECT_THAT(with_line_feeds.description, testing::Not(testing::IsEmpty())) << format;
        for (Form const& form : kForms) {
            EXPECT_EQ(read(files, form, reader, start), with_line_feeds) << format << " with " << form.name;
        }
    }
}

// In the label, "\xFC" and "d" are separate literals because a hexadecimal escape takes in all the
// hexadecimal digits that follow, and "\xFCd" would be one escape. Through UTF-16 the dash 0x96
// travels as U+2013 and has to come back as the byte 0x96.
TEST_F(SavedByEditors, Windows1252IsReadAsItStandsAndAlikeFromUtf16) {
    // A dash, an umlaut and the euro sign: the first and the last are characters of Windows-1252 alone.
    std::string const label =
        "Nord\x96S\xFC"
        "d \x80";
    std::string const table =
        "PSD:2.0:STATIONS\n{Station,Name,String,ADD}\t{Station,Label,String}\n\nA\t" + label + "\n";
    // The empty optional stands for the table exactly as written above, in Windows-1252 with line
    // feeds.
    for (std::optional<Form> const form : {std::optional<Form>{}, std::optional{kUtf16}}) {
        log.clear();
        Psd psd;
        ASSERT_EQ(PsdImportText(psd, directory.write("stations.txt", form ? saved_as(table, *form) : table), ""), kOk);
        ASSERT_EQ(psd.stations.size(), 1);
        EXPECT_EQ(psd.stations[0].label, label) << (form ? form->name : "Windows-1252");
        EXPECT_THAT(log.codes(), testing::ElementsAre(kPsdImportingTable)) << "not taken for UTF-8";
    }
}

TEST_F(SavedByEditors, SettingsReadEachLineEndAByteOrderMarkAndUtf16Alike) {
    std::string const text = contents(source_path("data/Diagnose.ini"));
    // Returns the options that a saved text gives, starting from the defaults, so that a setting
    // missing from the file has the same value in every comparison. No message may be posted
    // either: a byte order mark taken for part of the first line could otherwise go unnoticed.
    auto const loaded = [&](std::string const& saved) {
        log.clear();
        Options options;
        SetDefaultOptions(options);
        EXPECT_EQ(LoadConfiguration(Configuration{directory.write("Diagnose.ini", saved)}, options), kOk);
        EXPECT_THAT(log.codes(), testing::ElementsAre());
        return options;
    };
    Options const with_line_feeds = loaded(text);
    for (Form const& form : kForms) EXPECT_TRUE(loaded(saved_as(text, form)) == with_line_feeds) << form.name;
}

// The folder is filled step by step, and the same lower-case name is asked for after each step.
// The test needs a file system that tells Named.txt from NAMED.txt.
TEST_F(SavedByEditors, EveryDescriptionFileIsFoundInItsOnlyOtherLetterCaseAndNoneOfSeveral) {
    struct Case {
        char const* format;
        char const* sample;
        std::function<Status(Psd&, std::string const&)> reader;
        Status not_opened;
        Psd (*start)();
    };
    std::vector<Case> const cases{
        {"table", "examples/demo/description/stations.txt",
         [](Psd& psd, std::string const& path) { return PsdImportText(psd, path, ""); }, kPsdCannotOpenTable,
         small_station},
        {"topology database", "fuzz/corpus/tova_database/feeder.txt", import_tova, kTovaCannotOpen, small_station},
        {"recorder-system export", "fuzz/corpus/kadel_export/recorders.txt",
         [](Psd& psd, std::string const& path) { return PsdImportKadel(psd, path, "plant", true); },
         kPsdCannotOpenImport, small_station},
        {"viewer INI", "fuzz/corpus/pelta_ini/line.ini", PsdLoadPeltaIni, kPsdCannotOpenImport, empty},
    };
    // A decoy that no reader takes for its format.
    constexpr std::string_view kDecoy = "[Global]\nversion=0\n";
    for (auto const& [format, sample, reader, not_opened, start] : cases) {
        TempDirectory const folder;
        std::string const text = contents(source_path(sample));
        // The structured bindings are captured under explicit initialisers, which turn them into
        // ordinary captures; C++17 does not let a lambda capture them directly, and compilers were
        // slow to allow it.
        auto const read = [&, &reader = reader, start = start](char const* named) {
            Psd psd = start();
            log.clear();
            return reader(psd, folder.path(named));
        };
        folder.copy_in("Named.txt", text);
        EXPECT_EQ(read("named.txt"), kOk) << format << ": the only other spelling";

        // Now two spellings differ from the one asked for. The first still holds the good text, so
        // picking it would give kOk where the status for an unopened file is expected.
        folder.copy_in("NAMED.txt", kDecoy);
        EXPECT_EQ(read("named.txt"), not_opened) << format << ": of two other spellings, neither";
        EXPECT_THAT(log.lines(),
                    testing::HasSubstr(folder.path("named.txt") + ": it is there only in several other "
                                                                  "letter cases, and none is taken for it"))
            << format;

        // An exact match decides the matter, however many other spellings lie beside it.
        folder.copy_in("named.txt", text);
        EXPECT_EQ(read("named.txt"), kOk) << format << ": the name as spelled";
    }
}

}  // namespace
}  // namespace qxeva::test
