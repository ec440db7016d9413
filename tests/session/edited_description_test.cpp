// The demo's description and settings as people edit them in an editor or a spreadsheet: each edit gives the demo's
// answer, or is said with the file and the line where it stands.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include <gmock/gmock.h>

#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "preproc/status_codes.hpp"
#include "psd/status_codes.hpp"
#include "psd_io/status_codes.hpp"
#include "session/status_codes.hpp"
#include "support/host.hpp"
#include "support/programs.hpp"

namespace qxeva {
namespace {

using test::contents;
using test::Host;
using testing::HasSubstr;

using Change = std::function<std::string(std::string)>;

// Changes the first occurrence only. A text that does not hold `from` throws, so a case whose
// pattern no longer stands in the demo's file fails instead of quietly testing an unedited file.
Change replace(std::string from, std::string to) {
    return [from = std::move(from), to = std::move(to)](std::string text) {
        auto const at = text.find(from);
        if (at == std::string::npos) throw std::logic_error{"no " + from};
        return text.replace(at, from.size(), to);
    };
}

Change replace_all(std::string from, std::string to) {
    return [from = std::move(from), to = std::move(to)](std::string text) {
        // The search goes on behind the inserted text. Some replacements contain what they
        // replace, such as "  \r\n" for "\r\n", and would be found again without end if it resumed
        // at `at`. `from` must not be empty, as an empty string is found at every position. Unlike
        // in replace(), a text without a match passes unchanged.
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
}

/// A column added behind the others, with its cell in the first row: for the one row of the demo's line table.
Change with_column(std::string descriptor, std::string cell) {
    // Relies on the layout of the demo's tables: index 1 is the line of column descriptors, index
    // 2 is blank and index 3 is the first row. In a table with more rows only the first would get
    // the new cell, and the others would be one cell short.
    return [descriptor = std::move(descriptor), cell = std::move(cell)](std::string const& text) {
        std::vector<std::string> lines;
        for (std::string_view const line : split(text, '\n')) lines.emplace_back(line);
        lines.at(1).insert(lines[1].size() - 1, "\t" + descriptor);  // before the CR
        lines.at(3).insert(lines[3].size() - 1, "\t" + cell);
        std::string edited = lines.front();
        for (std::size_t i = 1; i < lines.size(); ++i) edited += '\n' + lines[i];
        return edited;
    };
}

/// As Notepad saves "Unicode": UTF-16, little-endian, behind its byte order mark.
std::string utf16(std::u16string const& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t const c : text) {
        // The low byte goes first: U+5357 becomes 0x57 0x53. Code units are written one by one, so
        // a surrogate pair would pass through as its two units.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string utf16_of(std::string const& latin1) {
    // Each char is widened by value. Where char is signed, a byte above 0x7F would turn negative
    // and give a code unit such as 0xFFF6 for 0xF6, so the text must be ASCII.
    return utf16(std::u16string(latin1.begin(), latin1.end()));  // the demo's texts are ASCII
}

/// A file of the demo's description ("*": every one, the batch file included), or "Diagnose.ini".
struct Edit {
    // Compared with the name the file has at that moment: once an edit has renamed the file, later
    // edits in the list must use the new name. "*" does not reach the settings.
    std::string file;
    Change change;
    std::string renamed = {};  ///< the name under which the file is saved
};

struct Case {
    char const* what;
    std::vector<Edit> edits;
    // With kOk the case demands the demo's whole answer and the same message codes as the unedited
    // run. Any other code demands a message of that code that contains `where`, and for a refused
    // setting the demo's conclusion and distance besides.
    Status said = kOk;                  ///< the code that says the edit; without one the answer is the demo's
    std::string where = {};             ///< in its detail: the file and the line
    std::string origin = "Northfield";  ///< of the demo's answer
};

// Each prepare() starts again from the demo's files and from settings_, so the cases of one test
// can share a host without one edit leaking into the next. A test calls prepare() first and
// host_.diagnose() after it.
class EditedDescription : public testing::Test {
protected:
    /// The demo's description, with the edits of the case made, in a folder of its own; the settings edited likewise.
    void prepare(std::vector<Edit> const& edits) {
        // The folder is a member because the host is given only the path of load.txt and reads the
        // files later, in diagnose(). A new folder for each call keeps a file renamed by an
        // earlier case from standing beside the others.
        folder_ = std::make_unique<test::TempDirectory>();
        // The settings go back to their first state before describe() is called below, so that
        // neither earlier edits nor an earlier description stay in them.
        host_.home.write("Diagnose.ini", settings_);
        for (auto const& entry : std::filesystem::directory_iterator{test::source_path("examples/demo/description")}) {
            std::string name = entry.path().filename().string();
            std::string text = contents(entry.path().string());
            // A file named by several edits gets them in list order, each working on the text that
            // the one before it left. An edit of "Diagnose.ini" matches no file of the description
            // and is made further down.
            for (auto const& [file, change, renamed] : edits) {
                if (file != name && file != "*") continue;
                text = change(text);
                if (!renamed.empty()) name = renamed;
            }
            folder_->write(name, text);
        }
        // The path is always that of load.txt, so an edit may change the batch file's text but
        // must not rename it.
        host_.describe(folder_->path("load.txt"));
        // Read again after describe(), not taken from settings_, so that what describe() has set
        // there survives the edit.
        std::string ini = contents(host_.home.path("Diagnose.ini"));
        for (auto const& [file, change, renamed] : edits) {
            if (file == "Diagnose.ini") ini = change(ini);
        }
        host_.home.write("Diagnose.ini", ini);
    }

    Host host_;
    // Read once, while the fixture is built and before any describe(). It must stay declared after
    // host_, because members are initialised in the order of their declaration and this one reads
    // from the host's home.
    std::string const settings_ = contents(host_.home.path("Diagnose.ini"));
    std::unique_ptr<test::TempDirectory> folder_;
};

TEST_F(EditedDescription, GivesTheDemosAnswerOrSaysTheEditWithItsFileAndLine) {
    prepare({});
    test::Diagnosis const demo = host_.diagnose(test::demo_records());
    ASSERT_TRUE(demo.valid) << host_.messages.lines();
    // Ties the yardstick to a known result: the cases below are compared with this run, and a demo
    // whose own answer had shifted would otherwise still pass as the measure.
    ASSERT_NEAR(demo.distance, 18.127, 0.0005);
    std::vector<Status> const demo_codes = host_.messages.codes();

    std::string const first_rows = "3P\r\nN220\tB";
    Case const cases[] = {
        {"a blank line between two rows", {{"feeders.txt", replace(first_rows, "3P\r\n\r\nN220\tB")}}},
        {"a line of blanks and a tab between two rows",
         {{"feeders.txt", replace(first_rows, "3P\r\n \t \r\nN220\tB")}}},
        {"a second blank line under the header",
         {{"transients_analog_channels.txt", replace("\r\n\r\nREC_A", "\r\n\r\n\r\nREC_A")}}},
        {"CR CR LF behind every line of every file", {{"*", replace_all("\r\n", "\r\r\n")}}},
        {"two blanks behind every line of every file, the table names of line 1 included",
         {{"*", replace_all("\r\n", "  \r\n")}}},
        {"a blank behind a name in one table of two", {{"feeders.txt", replace("A_L1", "A_L1 ")}}},
        {"every file saved as UTF-16", {{"*", utf16_of}}},
        {"a table whose name the batch file gives in Windows-1252 and the disk in UTF-8",
         {{"load.txt", replace("stations.txt", "stationen_nordh\xF6he.txt")},
          {"stations.txt", [](std::string text) { return text; }, "stationen_nordh\xC3\xB6he.txt"}}},
        {"a label quoted by a spreadsheet",
         {{"stations.txt", replace("Northfield", "\"North \"\"field\"\"\"")}},
         kOk,
         {},
         "North \"field\""},
        {"a label in Windows-1252",
         {{"stations.txt", replace("Northfield",
                                   "Nord\x96S\xFC"
                                   "d \x80")}},
         kOk,
         {},
         "Nord\x96S\xFC"
         "d \x80"},

        {"a table that a spreadsheet saved with semicolons between its cells",
         {{"feeders.txt", replace_all("\t", ";")},
          {"feeders.txt", replace("FEEDERS\r\n", "FEEDERS;;;;;;\r\n")},
          {"line_sections.txt", replace_all("\t", ";")},
          {"line_sections.txt",
           [](std::string text) {  // decimal commas in the rows
               // Starts at the blank line under the header, so just the rows get decimal commas.
               // With semicolons between the cells by then, a comma is free to serve as the
               // decimal sign.
               std::replace(text.begin() + static_cast<std::ptrdiff_t>(text.find("\r\n\r\n")), text.end(), '.', ',');
               return text;
           }}}},
        {"blanks and tabs between the words of the batch file",
         {{"load.txt", replace_all("load text ", "load  text \t  ")}}},
        {"a tab inside a quoted label", {{"feeders.txt", replace("\tto Southgate\t", "\t\"to\tSouthgate\"\t")}}},
        {"signals in capitals", {{"transients_analog_channels.txt", replace_all("\tuL", "\tUL")}}},
        {"a second recorder that measures a voltage of A_L1 as well",
         {{"devices.txt",
           [](std::string text) {
               // Recorder C has to be described here as well, or its channel would name an unknown
               // device. It measures uL1 of A_L1, as a channel of recorder A does. Between two
               // recorders this is accepted, whereas two channels of one recorder with the same
               // signal are refused as kPsdSignalRepeated.
               return text + "A\tREC_C\tRecorder C\tRECORDER\tCOMTRADE_REC_DEV_ID\tREC_C\tyes\r\n";
           }},
          {"transients_analog_channels.txt",
           [](std::string text) { return text + "REC_C\tCOMTRADE_A_CH_NBR\t1\tC U1\tFEEDER\tA_L1\tuL1\r\n"; }}}},
        {"a length behind which a spreadsheet pasted a no-break space",
         {{"line_sections.txt", replace("\t100\t", "\t100\xA0\t")}}},
        {"a no-break space in UTF-8 before a length",
         {{"line_sections.txt", replace("\t100\t",
                                        "\t\xC2\xA0"
                                        "100\t")}}},

        {"the third line deleted",
         {{"feeders.txt", replace("\r\n\r\nN220", "\r\nN220")}},
         kPsdBadTableHead,
         "feeders.txt / line 3)"},
        {"a signal that is none",
         {{"transients_analog_channels.txt", replace("\tuL1", "\tuL")}},
         kPsdValueReplaced,
         "transients_analog_channels.txt / line 4, column 7)"},
        {"a feeder type misspelt",
         {{"feeders.txt", replace("TRANSMISSION", "TRANSMISION")}},
         kPsdValueReplaced,
         "feeders.txt / line 4, column 5)"},
        {"a monitored object misspelt",
         {{"transients_analog_channels.txt", replace("\tFEEDER\t", "\tFEEDR\t")}},
         kPsdValueReplaced,
         "transients_analog_channels.txt / line 4, column 5)"},
        {"a voltage with its unit",
         {{"networks.txt", replace("220000", "220 kV")}},
         kPsdValueNotRead,
         "networks.txt / line 4, column 3)"},
        {"a voltage with a blank between its thousands",
         {{"networks.txt", replace("220000", "220 000")}},
         kPsdValueNotRead,
         "networks.txt / line 4, column 3)"},
        {"a voltage with an apostrophe between its thousands",
         {{"networks.txt", replace("220000", "220'000")}},
         kPsdValueNotRead,
         "networks.txt / line 4, column 3)"},
        {"a current with a letter in it",
         {{"feeders.txt", replace("\t1200\t", "\t12x0\t")}},
         kPsdValueNotRead,
         "feeders.txt / line 4, column 6)"},
        {"an x1 with the letter O for a zero",
         {{"line_sections.txt", replace("\t0.4\t", "\tO.4\t")}},
         kPsdValueNotRead,
         "line_sections.txt / line 4, column 11)"},
        {"a row cut inside a field at the end of the file",
         {{"line_sections.txt", replace("1.2\t6.0\t1200\r\n", "1.")}},
         kPsdFileCutShort,
         "line_sections.txt ends inside its line 4"},
        {"a line section that names a feeder's node with a letter changed",
         {{"line_sections.txt", replace("\tA_L1\t", "\tA_LI\t")}},
         kPsdFeederWithoutLine,
         "feeders.txt / line 4"},
        {"a recorder described as none",
         {{"devices.txt", replace("\tREC_B\tyes", "\tREC_B\tno")}},
         kDeviceIsNoRecorder,
         "devices.txt / line 5"},
        {"the batch file's last command without its line end",
         {{"load.txt", [](std::string text) { return text.substr(0, text.find_last_not_of("\r\n") + 1); }}},
         kPsdFileCutShort,
         "load.txt ends inside its line 10"},
        {"a table refused for its name",
         {{"feeders.txt", replace("FEEDERS", "FEEDRS")}},
         kPsdUnknownTable,
         "on line 1 in file"},
        {"a table in UTF-16 with a character that Windows-1252 lacks",
         {{"feeders.txt",
           [](std::string const& text) {
               // 9 is the length of "Southgate". The two characters put in its place have no
               // Windows-1252 counterpart, so the text cannot be converted and the table counts as
               // one that cannot be opened. The name is replaced after the widening, as a narrow
               // string could not hold these characters.
               std::u16string wide(text.begin(), text.end());
               return utf16(wide.replace(wide.find(u"Southgate"), 9, u"\u5357\u95E8"));
           }}},
         kPsdCannotOpenTable,
         "it is UTF-16 text with a character that Windows-1252 lacks"},

        {"[General] in other letter cases, with blanks around \"=\"",
         {{"Diagnose.ini", replace("[General]", "[general]")}, {"Diagnose.ini", replace("Contents=", "contents = ")}}},
        {"the settings saved as UTF-16", {{"Diagnose.ini", utf16_of}}},
        {"a word of the settings in lower case", {{"Diagnose.ini", replace("=Powell", "=powell")}}},
        {"a setting outside its range",
         {{"Diagnose.ini", replace("MinimumFaultLocationQuality=0.3", "MinimumFaultLocationQuality=30")}},
         kOptionRefused,
         "[Reports] MinimumFaultLocationQuality=30 is out of range [0 .. 1]; 0.3 is kept"},
        {"a negative number of states",
         {{"Diagnose.ini", replace("MaxNbStates=20", "MaxNbStates=-5")}},
         kOptionRefused,
         "[TransientMonitor] MaxNbStates=-5 is out of range [2 .. 1000]; 20 is kept"},
        {"whitening filters that are none",
         {{"Diagnose.ini", replace("TmMode=2", "TmMode=5")}},
         kOptionRefused,
         "[TransientMonitor] TmMode=5 is out of range [1 .. 3]; 2 is kept"},
        {"a debug level that is none",
         {{"Diagnose.ini", replace("ForcedDebugLevel=-1", "ForcedDebugLevel=9")}},
         kOptionRefused,
         "[Debug] ForcedDebugLevel=9 is out of range [-1 .. 4]; -1 is kept"},
        {"a weight impedance far above the nominal one",
         {{"Diagnose.ini", replace("ZWeightToZn=0.0", "ZWeightToZn=100")}},
         kOptionRefused,
         "[Zep] ZWeightToZn=100 is out of range [0.2 .. 5] or 0; 0 is kept"},
        {"a negative weight impedance",
         {{"Diagnose.ini", replace("ZWeight=300.0", "ZWeight=-300")}},
         kOptionRefused,
         "[Zep] ZWeight=-300 is out of range [0.1 .. 100000]; 300 is kept"},
        {"a negative number of samples",
         {{"Diagnose.ini", replace("SamplesLimit=32000", "SamplesLimit=-5")}},
         kOptionRefused,
         "[PreProcessing] SamplesLimit=-5 is out of range [1 .. 4294967295]; 32000 is kept"},
        {"a negative threshold of the noise",
         {{"Diagnose.ini", replace("KWhite=6.0", "KWhite=-6")}},
         kOptionRefused,
         "[TransientMonitor] KWhite=-6 is out of range [1 .. 100]; 6 is kept"},
        {"a negative shortest state",
         {{"Diagnose.ini", replace("MinStateDuration=0.015", "MinStateDuration=-0.015")}},
         kOptionRefused,
         "[PreProcessing] MinStateDuration=-0.015 is out of range [0 .. 1]; 0.015 is kept"},
        {"a shortest state in milliseconds where seconds belong",
         {{"Diagnose.ini", replace("MinStateDuration=0.015", "MinStateDuration=15")}},
         kOptionRefused,
         "[PreProcessing] MinStateDuration=15 is out of range [0 .. 1]; 0.015 is kept"},
        {"a negative time constant of the offset",
         {{"Diagnose.ini", replace("DcTimeConstant=0.02", "DcTimeConstant=-1")}},
         kOptionRefused,
         "[PhasorEstimation] DcTimeConstant=-1 is out of range [0.001 .. 0.8]; 0.02 is kept"},
        {"a time constant of the offset that the estimation cannot follow",
         {{"Diagnose.ini", replace("DcTimeConstant=0.02", "DcTimeConstant=5")}},
         kOptionRefused,
         "[PhasorEstimation] DcTimeConstant=5 is out of range [0.001 .. 0.8]; 0.02 is kept"},
        {"a shortest system state longer than a channel's",
         {{"Diagnose.ini", replace("MinimumSystemStateDuration=0.5", "MinimumSystemStateDuration=2")}},
         kOptionRefused,
         "[TransientMonitor] MinimumSystemStateDuration=2 is longer than MinimumChannelStateDuration=1; 0.5 and 1 "
         "are kept"},
    };
    for (auto const& [what, edits, said, where, origin] : cases) {
        prepare(edits);
        test::Diagnosis const answer = host_.diagnose(test::demo_records());
        if (said == kOk) {
            // The station's label reaches the answer as distance_from. It is the one field that a
            // case may change; the rest has to equal the demo's.
            test::Diagnosis expected = demo;
            expected.distance_from = origin;
            EXPECT_EQ(answer, expected) << what << "\n" << host_.messages.lines(QX_SEVERITY_WARNING);
            // The codes must match as well: an edit that is read correctly but brings a further
            // message fails here. Cases with other codes run before some of these, so codes() has
            // to cover the last run alone.
            EXPECT_EQ(host_.messages.codes(), demo_codes) << what << "\n" << host_.messages.lines(QX_SEVERITY_WARNING);
            continue;
        }
        auto const details = host_.messages.details_of(said);
        EXPECT_THAT(details, testing::Contains(HasSubstr(where))) << what << "\n" << host_.messages.lines();
        // A setting out of its range keeps its default, and the demo's answer with it.
        if (said == kOptionRefused) {
            // For the other codes the answer is left open, as a description read differently may
            // give another result. The last case sets one setting against another: 2 s for a
            // system state is longer than the 1 s of a channel's state, so the new value is
            // dropped and 0.5 and 1 stay in force.
            EXPECT_EQ(answer.status, kOk) << what;
            EXPECT_EQ(answer.conclusion, demo.conclusion) << what;
            EXPECT_NEAR(answer.distance, demo.distance, 0.0005) << what;
        }
    }
}

/// An edit that makes the description not hold together: said with its code, file and line; and either the run
/// refused, or the answer given with a note.
struct Defect {
    char const* what;
    std::vector<Edit> edits;
    // kOk here means that no message is looked for; such a case rests on `run` and `note`.
    Status said;
    std::string where;
    Status run = kOk;    ///< the code of the refused run
    std::string note{};  ///< in the answer
};

/// The table with one of its columns taken out, as a user deletes it in a spreadsheet.
Change without_column(std::size_t column) {
    // `column` counts from 0, while the messages count from 1: without_column(10) takes out x1,
    // which they call column 11.
    return [column](std::string const& text) {
        std::string edited;
        for (std::string_view const line : split(text, '\n')) {
            auto cells = split(line, '\t');
            // Lines with too few cells, such as the table's name and the blank line, pass
            // unchanged. The CR belongs to the last cell, so taking out the last column, as with
            // column 6 of the channel table, leaves the shortened lines ending in LF alone.
            if (cells.size() > column) cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(column));
            // Puts '\n' before each line but the first. An empty `edited` alone does not mark the
            // first line, as the lines so far may have been empty; the first is known by starting
            // where the text starts.
            if (!edited.empty() || line.data() != text.data()) edited += '\n';
            for (std::size_t i = 0; i < cells.size(); ++i) edited += (i == 0 ? "" : "\t") + std::string{cells[i]};
        }
        return edited;
    };
}

TEST_F(EditedDescription, ADescriptionThatDoesNotHoldTogetherIsSaidWithItsFileAndLineAndNotAnsweredInSilence) {
    std::string const section = "N220\tL1\tL1_S1\tSection L1_S1\tA_L1\tB_L1\tOVERHEAD\tFORTESCUE\t100\t";
    std::string const a_u2 = "REC_A\tCOMTRADE_A_CH_NBR\t2\tL1 U2\tFEEDER\tA_L1\tuL2";
    // With a length of 100 km, a value for the section divided by 100 is the value per km: X1 50
    // gives 0.5 against 0.4, and R1 8 gives 0.08 against 0.06. X1 44 gives 0.44, which disagrees
    // with 0.40 but would agree with 0.4, since it rounds to 0.4 at one decimal. The added column
    // is number 17, behind the table's 16.
    Defect const cases[] = {
        {"the line table without its x1 column",
         {{"line_sections.txt", without_column(10)}},
         kPsdColumnNeeded,
         "LINE_SECTIONS: no column {Line_section,x1|l1|X1} on line 2 in file line_sections.txt",
         kDescriptionDefective},
        {"the line table without its x0 column",
         {{"line_sections.txt", without_column(13)}},
         kPsdColumnNeeded,
         "LINE_SECTIONS: no column {Line_section,x0|l0|X0} on line 2 in file line_sections.txt",
         kDescriptionDefective},
        {"the channel table without its Signal column",
         {{"transients_analog_channels.txt", without_column(6)}},
         kPsdColumnNeeded,
         "no column {Analog_channel,Signal|QuantityCode|Quantity} on line 2 in file transients_analog_channels.txt",
         kDescriptionDefective},
        {"the line of columns deleted",
         {{"feeders.txt",
           [](std::string text) {
               std::size_t const second = text.find("\r\n") + 2;
               return text.erase(second, text.find("\r\n", second) + 2 - second);
           }}},
         kPsdBadTableHead,
         "No column descriptor such as {Station,Name,String,ADD}, yet rows follow, on line 2 in file feeders.txt",
         kDescriptionDefective},
        {"a column given twice",
         {{"feeders.txt", replace("{Feeder,NominalCurrent,Float}", "{Feeder,Type,String}")}},
         kPsdColumnNeeded,
         "FEEDERS: column 6 repeats column 5, {Feeder,Type}, on line 2 in file feeders.txt",
         kDescriptionDefective},
        {"a column given twice in another letter case",
         {{"feeders.txt", replace("{Feeder,NominalCurrent,Float}", "{Feeder,TYPE,String}")}},
         kPsdColumnNeeded,
         "FEEDERS: column 6 repeats column 5, {Feeder,TYPE}, on line 2 in file feeders.txt",
         kDescriptionDefective},
        {"a reactance per km and for the section unlike, x1 0.4 and X1 50 on 100 km",
         {{"line_sections.txt", with_column("{Line_section,X1,Float}", "50")}},
         kPsdConstantGivenTwice,
         "LINE_SECTIONS: Line_section \"L1_S1\": X1 50 in column 17 is x1 0.5, but column 11 gives x1 0.4; which of "
         "them is meant cannot be told (line_sections.txt / line 4)",
         kDescriptionDefective},
        {"a resistance per km and for the section unlike, r1 0.06 and R1 8",
         {{"line_sections.txt", with_column("{Line_section,R1,Float}", "8")}},
         kPsdConstantGivenTwice,
         "R1 8 in column 17 is r1 0.08, but column 10 gives r1 0.06",
         kDescriptionDefective},
        {"a reactance written as 0.40 per km, unlike 44 for the section at that precision",
         {{"line_sections.txt", replace("\t0.4\t", "\t0.40\t")},
          {"line_sections.txt", with_column("{Line_section,X1,Float}", "44")}},
         kPsdConstantGivenTwice,
         "X1 44 in column 17 is x1 0.44, but column 11 gives x1 0.40",
         kDescriptionDefective},
        {"a reactance per km given twice",
         {{"line_sections.txt", with_column("{Line_section,x1,Float}", "0.4")}},
         kPsdColumnNeeded,
         "LINE_SECTIONS: column 17 repeats column 11, {Line_section,x1}, on line 2 in file line_sections.txt",
         kDescriptionDefective},
        {"a line section given twice, the first with half the length",
         {{"line_sections.txt",
           [&](std::string text) {
               std::size_t const row = text.find(section);
               std::string const whole = text.substr(row);
               text.replace(row + section.size() - 4, 3, "50");
               return text + whole;
           }}},
         kPsdKeyRepeated,
         "LINE_SECTIONS: Line_section \"L1_S1\" is described again, as on line 4; the second row is not taken "
         "(line_sections.txt / line 5)",
         kDescriptionDefective},
        {"two devices of one name",
         {{"devices.txt",
           [](std::string text) {
               return text + "B\tREC_B\tRecorder B2\tRECORDER\tCOMTRADE_REC_DEV_ID\tREC_C\tyes\r\n";
           }}},
         kPsdKeyRepeated,
         "DEVICES: Device \"REC_B\" is described again, as on line 5; the second row is not taken (devices.txt / "
         "line 6)",
         kDescriptionDefective},
        {"one channel row twice",
         {{"transients_analog_channels.txt", [&](std::string text) { return text + a_u2 + "\r\n"; }}},
         kPsdKeyRepeated,
         "Analog_channel \"COMTRADE_A_CH_NBR 2\" is described again, as on line 5; the second row is not taken "
         "(transients_analog_channels.txt / line 18)",
         kDescriptionDefective},
        {"two channels of A given one signal",
         {{"transients_analog_channels.txt", replace(a_u2, a_u2.substr(0, a_u2.size() - 1) + "1")}},
         kPsdSignalRepeated,
         "Channels 'L1 U1' and 'L1 U2' of recorder REC_A both measure uL1 of A_L1 (transients_analog_channels.txt / "
         "line 4 and transients_analog_channels.txt / line 5)",
         kDescriptionDefective},
        {"a channel of recorder B assigned to feeder A",
         {{"transients_analog_channels.txt", replace("1\tL1 U1\tFEEDER\tB_L1", "1\tL1 U1\tFEEDER\tA_L1")}},
         kPsdChannelOfOtherStation,
         "Analog channel 'L1 U1' of recorder REC_B in station B is assigned to A_L1 of station A "
         "(transients_analog_channels.txt / line 11)",
         kDescriptionDefective},
        {"a negative reactance",
         {{"line_sections.txt", replace("\t0.4\t", "\t-0.4\t")}},
         kPsdValueImpossible,
         "Line section L1_S1: its reactance x1 is not above 0, which no line has (line_sections.txt / line 4)",
         kDescriptionDefective},
        {"a reactance of 0",
         {{"line_sections.txt", replace("\t0.4\t", "\t0\t")}},
         kPsdValueImpossible,
         "Line section L1_S1: its reactance x1 is not above 0, which no line has (line_sections.txt / line 4)",
         kDescriptionDefective},
        {"a negative resistance",
         {{"line_sections.txt", replace("\t0.24\t", "\t-0.24\t")}},
         kPsdValueImpossible,
         "Line section L1_S1: its resistance r0 is below 0, which no line has (line_sections.txt / line 4)",
         kDescriptionDefective},
        {"a line of 1e9 km",
         {{"line_sections.txt", replace("\t100\t", "\t1e9\t")}},
         kPsdValueImpossible,
         "Line section L1_S1: its length of 1e+09 km is longer than 2000 km (line_sections.txt / line 4)",
         kDescriptionDefective},
        {"a nominal voltage in volts given as 220",
         {{"networks.txt", replace("\t220000\t", "\t220\t")}},
         kOk,
         {},
         kOk,
         "Network N220 (networks.txt, line 4): its nominal voltage of 0.22 kV does not fit record e01_A.cfg"},
    };
    for (auto const& [what, edits, said, where, run, note] : cases) {
        prepare(edits);
        test::Diagnosis const answer = host_.diagnose(test::demo_records());
        if (said != kOk) {
            EXPECT_THAT(host_.messages.details_of(said), testing::Contains(HasSubstr(where))) << what << "\n"
                                                                                              << host_.messages.lines();
        }
        EXPECT_EQ(answer.status, run) << what << "\n" << host_.messages.lines(QX_SEVERITY_ERROR);
        if (run != kOk) {
            EXPECT_FALSE(answer.valid) << what;
        }
        if (!note.empty()) {
            EXPECT_THAT(answer.notes, HasSubstr(note)) << what;
        }
    }
}

/// Per km and for the whole section, two values of one constant that agree within what their digits leave open are
/// read, at the more precise of them: the answer is that of the description with that column alone.
TEST_F(EditedDescription, AConstantGivenPerKmAndForTheSectionAlikeIsReadAtTheMorePreciseValue) {
    // `both` adds a second column for the constant; `alone` turns the present column into one for
    // the section, so that the table holds a single value of it.
    struct Alike {
        char const* what;
        Edit both;
        std::vector<Edit> alone;
    };
    // Renames the column in the header and replaces its cell, which leaves the column in its
    // place. For "x1", "0.4", "X1", "44" the table then gives 44 for 100 km, that is 0.44 per km,
    // and 0.4 no longer stands in that column.
    auto const alone = [](char const* per_km, char const* value, char const* for_section, char const* total) {
        return std::vector<Edit>{
            {"line_sections.txt", replace(str_printf("{Line_section,%s,Float}", per_km),
                                          str_printf("{Line_section,%s,Float}", for_section))},
            {"line_sections.txt", replace(str_printf("\t%s\t", value), str_printf("\t%s\t", total))}};
    };
    // In the first two pairs both values are equal: 40 / 100 is 0.4 and 6 / 100 is 0.06. In the
    // third, 0.44 rounds to 0.4, so the two agree, and the answer has to be that of 44 alone, not
    // that of 0.4.
    Alike const cases[] = {
        {"x1 0.4 and X1 40 on 100 km",
         {"line_sections.txt", with_column("{Line_section,X1,Float}", "40")},
         alone("x1", "0.4", "X1", "40")},
        {"r1 0.06 and R1 6",
         {"line_sections.txt", with_column("{Line_section,R1,Float}", "6")},
         alone("r1", "0.06", "R1", "6")},
        {"x1 0.4 and X1 44, which is the more precise",
         {"line_sections.txt", with_column("{Line_section,X1,Float}", "44")},
         alone("x1", "0.4", "X1", "44")},
    };
    for (auto const& [what, both, by_itself] : cases) {
        prepare(by_itself);
        test::Diagnosis const expected = host_.diagnose(test::demo_records());
        ASSERT_TRUE(expected.valid) << what << "\n" << host_.messages.lines();
        std::vector<Status> const expected_codes = host_.messages.codes();
        prepare({both});
        EXPECT_EQ(host_.diagnose(test::demo_records()), expected) << what << "\n" << host_.messages.lines();
        EXPECT_EQ(host_.messages.codes(), expected_codes) << what;
    }
}

TEST_F(EditedDescription, ARowGivenTwiceIsSaidOnceAndItsSecondCopyIsNotRead) {
    std::string const a_u2 = "REC_A\tCOMTRADE_A_CH_NBR\t2\tL1 U2\tFEEDER\tA_L1\tuL2";
    // substr(5) drops "REC_A"; the rest of the row begins with its tab.
    std::string const of_no_recorder = "REC_X" + a_u2.substr(5);
    prepare({{"transients_analog_channels.txt", [&](std::string text) {
                  return replace(a_u2, of_no_recorder)(std::move(text)) + of_no_recorder + "\r\n";
              }}});
    EXPECT_EQ(host_.diagnose(test::demo_records()).status, kDescriptionDefective);
    EXPECT_EQ(host_.messages.details_of(kPsdKeyRepeated).size(), 1U) << host_.messages.lines();
    EXPECT_THAT(host_.messages.details_of(kPsdDeviceNotFound),
                testing::ElementsAre(HasSubstr("(transients_analog_channels.txt / line 5)")))
        << host_.messages.lines();
}

TEST_F(EditedDescription, ANetworkThatTheRecordsContradictIsSaidWithItsFileAndLine) {
    prepare({});
    test::Diagnosis const demo = host_.diagnose(test::demo_records());
    ASSERT_TRUE(demo.valid) << host_.messages.lines();

    struct Contradiction {
        char const* what;
        Edit edit;
        std::string note;       ///< empty: none, and the demo's answer
        // False leaves the answer uncompared, since the analysis then runs with values other than
        // the demo's.
        bool analysed_as_demo;  ///< the record's value taken, which gives the demo's answer
    };
    std::string const network = "Network N220 (networks.txt, line 4)";
    // A voltage between phases is 1.732 times that of a phase. 127.017 kV times 1.732 is 220 kV,
    // so that value is taken for a phase's. The 131.6 kV of the record make 228 kV, which 400 kV
    // does not fit, while 242, 198, 250 and 275 kV bring no note: 275 is about 1.21 times 228. The
    // frequency analysed with is 50 Hz, not the 49.95 Hz measured.
    Contradiction const cases[] = {
        {"the frequency of another kind of network",
         {"networks.txt", replace("\t50\t", "\t60\t")},
         network + " is described at 60 Hz, while record e01_A.cfg runs at 49.95 Hz: 50 Hz was analysed with.",
         true},
        {"a phase's voltage for the network's",
         {"networks.txt", replace("220000", "127017")},
         network + ": its nominal voltage of 127.017 kV is that of one phase, as record e01_B.cfg shows 128.6 kV on "
                   "each phase before the fault; 220 kV between phases was analysed with.",
         true},
        {"another network's voltage",
         {"networks.txt", replace("220000", "400000")},
         network + ": its nominal voltage of 400 kV does not fit record e01_A.cfg, which shows 131.6 kV on a phase "
                   "before the fault, as a network of 228 kV does: the description may be another network's",
         false},
        {"the voltage of the level below", {"networks.txt", replace("220000", "110000")}, network, false},
        {"a voltage in kV where volts belong", {"networks.txt", replace("220000", "220")}, network, false},
        // A sound network runs within 10 % of its nominal values.
        {"a voltage 10 % above the network's", {"networks.txt", replace("220000", "242000")}, "", true},
        {"a voltage 10 % below the network's", {"networks.txt", replace("220000", "198000")}, "", true},
        // The demo's records run some 3 % above 220 kV before the fault.
        {"a voltage 10 % above what the records show", {"networks.txt", replace("220000", "250000")}, "", false},
        {"a voltage 20 % above what the records show, within a third of it",
         {"networks.txt", replace("220000", "275000")},
         "",
         false},
        {"a shortest state longer than the records",
         {"Diagnose.ini", replace("MinStateDuration=0.015", "MinStateDuration=0.5")},
         "Record e01_A.cfg holds 0.408 s, no more than the shortest state that is analysed (MinStateDuration=0.5 s): "
         "none of its states was analysed.",
         false},
    };
    for (auto const& [what, edit, note, analysed_as_demo] : cases) {
        prepare({edit});
        test::Diagnosis const answer = host_.diagnose(test::demo_records());
        EXPECT_EQ(answer.status, kOk) << what;
        if (note.empty()) {
            EXPECT_THAT(answer.notes, testing::Not(HasSubstr("Network N220"))) << what;
            if (analysed_as_demo) {
                EXPECT_EQ(answer, demo) << what;
            }
            continue;
        }
        EXPECT_THAT(answer.notes, HasSubstr(note)) << what;
        // Each network's contradiction is said once.
        auto const at = answer.notes.find(note);
        // The search resumes one character behind the first hit, so the same note given again
        // would be found. With no hit at all, npos + 1 is 0 and this check passes, but the one
        // above has then failed already.
        EXPECT_EQ(answer.notes.find(note, at + 1), std::string::npos) << what << "\n" << answer.notes;
        if (analysed_as_demo) {
            // The whole answer cannot be compared, as it carries a note that the demo's does not;
            // the conclusion and the distance stand for it.
            EXPECT_EQ(answer.conclusion, demo.conclusion) << what;
            EXPECT_NEAR(answer.distance, demo.distance, 0.0005) << what;
        }
    }
}

// A length of 0 is a number that can be read, so it must come under its own code and not under
// kPsdValueReplaced, which misspelt words get. The run goes on with an assumed length, and the
// answer's note has to give that figure.
TEST_F(EditedDescription, ALengthOfZeroIsSaidAsSuchAndNotAsAWordOfAList) {
    prepare({{"line_sections.txt", replace("\t100\t", "\t0\t")}});
    test::Diagnosis const answer = host_.diagnose(test::demo_records());
    EXPECT_THAT(host_.messages.details_of(kPsdLengthNotPositive), testing::Contains(HasSubstr("Length=0 km")));
    EXPECT_THAT(host_.messages.codes(), testing::Not(testing::Contains(kPsdValueReplaced)));
    EXPECT_THAT(answer.notes, HasSubstr("no length is described; 300.0 km was assumed"));
}

TEST_F(EditedDescription, ABatchFileThatIsAFolderIsNamedAsOne) {
    prepare({});
    std::string const batch = folder_->path("load.txt");
    // The file has to go first, as create_directory() cannot make a folder where a file of that
    // name stands. prepare() has already given the host this path, so the folder is what it meets
    // in diagnose().
    std::filesystem::remove(batch);
    std::filesystem::create_directory(batch);
    test::Diagnosis const answer = host_.diagnose(test::demo_records());
    EXPECT_EQ(answer.status, kPsdCannotOpenBatchFile);
    EXPECT_THAT(host_.messages.details_of(kPsdCannotOpenBatchFile), testing::Contains(HasSubstr("it is a folder")));
}

TEST_F(EditedDescription, ASettingIsSaidWithTheLineItStandsOn) {
    prepare({{"Diagnose.ini", replace("MinimumFaultLocationQuality=0.3", "MinimumFaultLocationQuality=30")}});
    std::string const ini = contents(host_.home.path("Diagnose.ini"));
    // Lines are numbered from 1, so the count of line ends before the setting is one less than its
    // line. find() cannot come back without a hit here: prepare() has just written that text.
    auto const line = std::count(ini.begin(), ini.begin() + ini.find("MinimumFaultLocationQuality=30"), '\n') + 1;
    test::Diagnosis const answer = host_.diagnose(test::demo_records());
    EXPECT_NEAR(answer.distance, 18.127, 0.0005);
    EXPECT_EQ(host_.messages.detail_of(kOptionRefused),
              host_.home.path("Diagnose.ini") + ", line " + std::to_string(line) +
                  ": [Reports] MinimumFaultLocationQuality=30 is out of range [0 .. 1]; 0.3 is kept");
}

/// The example host on the demo's records, with the settings of the fixture: its exit status and its standard output.
struct HostRun {
    int status = -1;
    std::string output;
};

TEST_F(EditedDescription, TheExampleHostShowsWindows1252InUtf8AndEndsARunOnARefusedTableWithItsOwnStatus) {
    test::TempDirectory const outputs;
    // The runs write to the same two paths, so the output is read into the result before the next
    // run starts. finish() comes before the reading, because the output is complete only once the
    // program has ended.
    auto const run = [&](std::vector<Edit> const& edits) {
        prepare(edits);
        std::vector<std::string> words{test::support_path("qxeva-diagnose"), "--home", host_.home.path()};
        for (auto const& record : test::demo_records()) words.push_back(record);
        test::StartedProgram program{words, outputs.path("out"), outputs.path("err")};
        HostRun result;
        result.status = program.finish();
        result.output = contents(outputs.path("out"));
        return result;
    };
    // In Windows-1252 0x96 is an en dash, 0xFC a u with diaeresis and 0x80 the euro sign, which
    // the output must show as U+2013, U+00FC and U+20AC. The literal is split before "d", because
    // a hex escape takes in all the hex digits that follow, and "\xFCd" would be read as one
    // character.
    HostRun const label = run({{"stations.txt", replace("Northfield",
                                                        "Nord\x96S\xFC"
                                                        "d \x80")}});
    EXPECT_EQ(label.status, 0);
    EXPECT_THAT(label.output, HasSubstr("\ndistance_from: Nord\u2013S\u00FCd \u20AC\n"));

    // The same edit ends with kDescriptionDefective in the table of defects; here that becomes
    // exit status 1, and no distance may be printed.
    HostRun const defective = run({{"line_sections.txt", replace("\t0.4\t", "\t-0.4\t")}});
    EXPECT_EQ(defective.status, 1);
    EXPECT_THAT(defective.output, testing::Not(HasSubstr("distance_km")));

    // A refused table is told apart from a defective description by its own exit status, 4 and not
    // 1, and a note in the output names the file.
    HostRun const refused = run({{"feeders.txt", replace("FEEDERS", "FEEDRS")}});
    EXPECT_EQ(refused.status, 4);
    EXPECT_THAT(refused.output,
                HasSubstr("\nnote: Description incomplete: the file feeders.txt was refused, and what it holds is "
                          "missing.\n"));
}

}  // namespace
}  // namespace qxeva
