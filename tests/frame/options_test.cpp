/*
 * Loads changed copies of the shipped Diagnose.ini and checks the status, the messages with their
 * line numbers and the resulting Options. Each load goes through load_text, which clears the log,
 * restores the defaults and writes a new file, so a test can load many times and look at the last
 * result alone. The first tests change chosen lines; the later ones go through the keys of the
 * shipped file and compare their limits with the table in docs/settings.md.
 */
#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>

#include <gmock/gmock.h>

#include "frame/option_loaders.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "platform/ini_profile.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/settings.hpp"

namespace qxeva {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Each test gets its own folder, log, configuration and options, while the shipped file is shared
// by the suite and must not be changed; load works on a copy of its text.
class Settings : public testing::Test {
protected:
    /// The shipped file, read and parsed once for all the tests that change it.
    struct ShippedFile {
        std::string text = test::contents(test::support_path("Diagnose.ini"));
        platform::IniProfile profile{test::support_path("Diagnose.ini")};
        std::vector<test::ShippedKey> number_keys = test::shipped_number_keys();
    };

    // The optional lets the shared file be read when the suite starts and released when it ends,
    // instead of during static initialization and exit.
    static void SetUpTestSuite() { shipped_file_.emplace(); }
    static void TearDownTestSuite() { shipped_file_.reset(); }

    /// Loads the shipped file with the first match of each pattern replaced.
    Status load(std::initializer_list<std::pair<char const*, char const*>> changes) {
        std::string text = shipped();
        // The changes apply in order, each to the result of the one before. Patterns are regular
        // expressions, so a section's brackets need a backslash and a dot matches any character. A
        // pattern that matches nothing leaves the text as it was without a word.
        for (auto const& [pattern, replacement] : changes) {
            text = std::regex_replace(text, std::regex{pattern}, replacement, std::regex_constants::format_first_only);
        }
        return load_text(text);
    }

    Status load_text(std::string const& text) {
        // Without this the messages of an earlier load would be counted with those of the next.
        log.clear();
        // Defaults have to be set before loading, since a key that is missing or refused leaves
        // its option as it stands; otherwise a value from the previous load would pass for a
        // default.
        SetDefaultOptions(options);
        // The configuration is kept in the fixture because later checks ask it for its path, for
        // line numbers and for keys that are looked up after loading.
        configuration = Configuration{directory.write("Diagnose.ini", text)};
        return LoadConfiguration(configuration, options);
    }

    static std::string const& shipped() { return shipped_file_->text; }
    static std::vector<test::ShippedKey> const& shipped_keys() { return shipped_file_->number_keys; }

    /// As a message begins that says something of this line.
    [[nodiscard]] std::string at_line(std::size_t line) const {
        return configuration.path() + ", line " + std::to_string(line) + ": ";
    }

    static inline std::optional<ShippedFile> shipped_file_;

    test::TempDirectory directory;
    test::MessageLog log;
    Configuration configuration;
    Options options;
};

TEST_F(Settings, ShippedFileLoadsSilentlyAndSwitchesEverythingOn) {
    // An empty list changes nothing, so this is the shipped text itself.
    ASSERT_EQ(load({}), kOk);
    EXPECT_THAT(log.codes(), ElementsAre());
    auto const& session = options.session;
    EXPECT_TRUE(session.RunZep && session.RunMvfl && session.RunEquipmentMonitoring && session.ProduceHtmlReport);
}

TEST_F(Settings, AForeignFileLeavesEveryDefault) {
    EXPECT_EQ(load({{"Version=3.1", "Version=3.0"}}), kConfigurationWrong);
    EXPECT_THAT(log.detail_of(kConfigurationWrong), HasSubstr("3.1 expected, 3.0 found"));
    // A Version=3.1 line is still in this file, but directly above Contents=, while the one
    // followed by an empty line is taken out. The version has to stand in its own place to count.
    EXPECT_EQ(load({{"Contents=", "Version=3.1\nContents="}, {"Version=3.1\n\n", "\n"}}), kConfigurationWrong);
    // The shipped file switches RunZep on, so false shows that no key was taken over from the
    // refused file.
    EXPECT_FALSE(options.session.RunZep);
}

TEST_F(Settings, ALongLineIsReadWholeSoNoPieceOfItCountsAsAKey) {
    // The lengths include the semicolon and lie just at 255, just above it, at 511 and far beyond,
    // so that a reader with a buffer of fixed size would show itself at one of them.
    for (std::size_t const length : {255, 256, 511, 2000}) {
        std::string const comment = ';' + std::string(length - 1, 'x');
        EXPECT_EQ(load({{"Version=3.1", (comment + "\nVersion=3.1").c_str()}}), kOk) << length;
        EXPECT_THAT(log.codes(), ElementsAre()) << length;
    }
    // Were the line cut at 255 characters, its rest would be a line of its own: a section's heading or a key.
    EXPECT_EQ(load({{"Version=3.1", (";" + std::string(254, '-') + "[note]\nVersion=3.1").c_str()}}), kOk);
    // Here the key is the tail of the comment, so the load has to fail for want of a version; a
    // cut after 255 characters would make it a valid key.
    EXPECT_EQ(load({{"Version=3.1", (";" + std::string(254, '-') + "Version=3.1").c_str()}}), kConfigurationWrong);
    EXPECT_THAT(log.detail_of(kConfigurationWrong), HasSubstr("[General] Version not found"));
}

TEST_F(Settings, AFolderInPlaceOfTheFileIsNamed) {
    // Set up by hand, since load_text would write a file and this test needs a path that is a
    // folder.
    configuration = Configuration{directory.path()};
    EXPECT_EQ(LoadConfiguration(configuration, options), kConfigurationNotOpened);
    EXPECT_THAT(log.detail_of(kConfigurationNotOpened), testing::EndsWith(": it is a folder"));
}

TEST_F(Settings, AMissingSectionEndsItsBlockOnly) {
    // Besides the renamed section, two keys of other sections are changed to show that reading
    // goes on. The blanks before RunSEFL and the carriage return after its value must not spoil
    // it.
    ASSERT_EQ(load({{"\\[Session\\]", "[Other]"}, {"RunSEFL=1", "  RunSEFL=0\r"}, {"Icc_mono=200.0", "Icc_mono=50"}}),
              kOk);
    // The stray [Other] is said first, then the missing [Session]; the status stays kOk all the
    // same.
    EXPECT_THAT(log.codes(), ElementsAre(kConfigurationWrong, kIniNotFound, kConfigurationWrong));
    EXPECT_THAT(log.all[0].detail, HasSubstr("[Other] is no section of the settings"));
    EXPECT_EQ(log.detail_of(kIniNotFound), "[Session] not found in " + configuration.path());
    EXPECT_FALSE(options.session.ProduceTextReport) << "[Reports] goes with [Session]";
    EXPECT_FALSE(options.zep.RunSEFL);
    EXPECT_EQ(options.mvfl.Maximum_Icc_mono, 50);
}

TEST_F(Settings, AValueThatCannotBeReadIsSaidWhereItStandsAndTheKeysAfterItAreRead) {
    // Three of the five values cannot be read. SamplesLimit and SeflMethod are valid and differ
    // from the shipped ones, so they show that an unreadable neighbour does not end the reading of
    // a section.
    ASSERT_EQ(load({{"AnalogChannelsLimit=255", "AnalogChannelsLimit=lots"},
                    {"SamplesLimit=32000", "SamplesLimit=100"},
                    {"ZWeightToZn=0.0", "ZWeightToZn="},
                    {"SeflMethod=2", "SeflMethod=1"},
                    {"FuseFailureMsg=W", "FuseFailureMsg="}}),
              kOk);
    std::vector<std::string> details;
    for (auto const& message : log.all) details.emplace_back(message.detail);
    // Counts the line breaks before the first place where the key occurs and adds 1, as lines are
    // numbered from 1. It reads the file as loaded, with the changes in it, and needs a key that
    // occurs there.
    auto const line_of = [&](std::string_view key) {
        std::string const text = test::contents(configuration.path());
        return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find(key)), '\n') + 1;
    };
    auto const said = [&](std::string_view key, char const* setting) {
        return configuration.path() + ", line " + std::to_string(line_of(key)) + ": " + setting;
    };
    EXPECT_THAT(log.codes(), ElementsAre(kIniBadValue, kIniBadValue, kIniBadValue));
    // The messages do not follow the order of the changes above: [VerifyInputs] is said before
    // [PreProcessing] and [Zep].
    EXPECT_THAT(details, ElementsAre(said("FuseFailureMsg=", "[VerifyInputs] FuseFailureMsg="),
                                     said("AnalogChannelsLimit=", "[PreProcessing] AnalogChannelsLimit=lots"),
                                     said("ZWeightToZn=", "[Zep] ZWeightToZn=")));
    EXPECT_EQ(options.pre_processing.AnalogChannelsLimit, 255U) << "the default";
    EXPECT_EQ(options.pre_processing.SamplesLimit, 100U);
    EXPECT_EQ(options.verify_inputs.FuseFailureMsg, Options{}.verify_inputs.FuseFailureMsg);
    EXPECT_EQ(options.zep.SeflMethod, 1);
}

TEST_F(Settings, NamesCountInAnyLetterCaseWithBlanksAroundTheirEqualsSign) {
    ASSERT_EQ(
        load({{"RunSEFL=1", "runsefl \t= 0"}, {"SamplesLimit=32000", "SAMPLESLIMIT =\t100"}, {"\\[Zep\\]", "[zep]"}}),
        kOk);
    EXPECT_THAT(log.codes(), ElementsAre());
    EXPECT_FALSE(options.zep.RunSEFL);
    EXPECT_EQ(options.pre_processing.SamplesLimit, 100U);
}

TEST_F(Settings, ALineThatIsReadAsNothingIsSaidWithItsLineAndTheFirstOfTwoCounts) {
    struct Case {
        std::string_view from;
        std::string_view to;
        std::string_view said;  ///< behind the file and the line of `from`
    };
    // The first element names its type, from which the type of the whole list follows; the others
    // can then be bare braces. Here `from` is searched as plain text, so brackets need no
    // backslash.
    for (auto const& [from, to, said] : {
             Case{"SamplesLimit=32000", "SampelsLimit=100", "[PreProcessing] SampelsLimit is no key of this section"},
             {"LastGroupOfTalvenFacts=0", "RunSEFL=0", "[Monitoring] RunSEFL is no key of this section"},
             {"[Monitoring]", "[Monitorring]", "[Monitorring] is no section of the settings; its keys are not read"},
             {"SeflMethod=2", "RunSEFL=0", "[Zep] RunSEFL is given again; the value of line"},
             {"[Monitoring]", "[zep]", "[zep] is given again; the keys of line"},
             {"MaxP1=1.0", "MaxP1 1.0", "\"MaxP1 1.0\" is neither a section, a key with \"=\" nor a comment"},
             {"[General]", "DebugMode=1\n[General]", "DebugMode stands above the first section"},
             {"RunTEFL=1", "RunTEFL=0 ; off", "[Zep] RunTEFL=0 ; off"},
         }) {
        std::string text = shipped();
        auto const at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        // The line is counted in the text before the change. That holds afterwards too, since
        // nothing above `from` is touched; in the row that puts DebugMode above [General], the key
        // takes over the heading's line.
        auto const line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n') + 1);
        ASSERT_EQ(load_text(text.replace(at, from.size(), to)), kOk) << to;
        // Exactly one message per mistake: a misspelt section is said once, not again for each of
        // its keys.
        ASSERT_EQ(log.all.size(), 1U) << to << "\n" << log.lines();
        // The beginning alone is compared, because some messages go on, for instance with the
        // number of the line that was given first.
        EXPECT_THAT(log.all[0].detail, testing::StartsWith(at_line(line) + std::string{said})) << to;
    }
    // RunSEFL=1 stands further up in [Zep], so the 0 written in place of SeflMethod is the second
    // value and is left out.
    ASSERT_EQ(load({{"SeflMethod=2", "RunSEFL=0"}}), kOk);
    EXPECT_TRUE(options.zep.RunSEFL) << "the first counts";
    ASSERT_EQ(load({{"LastGroupOfTalvenFacts=0", "RunSEFL=0"}}), kOk);
    EXPECT_TRUE(options.zep.RunSEFL) << "not read from another section";
    // The second [Zep] brings a SeflMethod of 1, yet 2 from the first one stays: a repeated
    // section is not merged into the earlier one.
    ASSERT_EQ(load({{"\\[Monitoring\\]", "[Zep]"}, {"LastGroupOfTalvenFacts=0", "SeflMethod=1"}}), kOk);
    EXPECT_EQ(options.zep.SeflMethod, 2) << "not read from a second [Zep]";

    ASSERT_EQ(load({{"\\[PreProcessing\\]", "[PreProcesing]"}}), kOk);
    // A misspelt name of a needed section is told from both sides: the unknown heading with its
    // line, then the section that was not found.
    EXPECT_THAT(log.codes(), ElementsAre(kConfigurationWrong, kIniNotFound, kConfigurationWrong));
    EXPECT_THAT(log.all[0].detail, HasSubstr(": [PreProcesing] is no section of the settings; its keys are not read"));
    EXPECT_EQ(log.all[1].detail, "[PreProcessing] not found in " + configuration.path());
    for (auto const& message : log.all) EXPECT_THAT(message.detail, testing::Not(HasSubstr("Load")));
}

TEST_F(Settings, AValueOutsideItsRangeOrListIsSaidWithItsLineAndKeepsTheDefault) {
    struct Case {
        char const* from;
        char const* to;
        char const* said;  ///< behind the file and the line
    };
    ASSERT_EQ(load({}), kOk);
    // For the keys changed below the shipped value equals the default, so a refused value must
    // leave options that equal this copy in each field, not just in the one concerned.
    Options const as_shipped = options;
    Case const cases[] = {
        {"Rep%05lu", "Rep%05luXX",
         "[Session] OutputSubDirectory=Rep%05luXX has more than 8 characters; Rep%05lu is kept"},
        {"V1Threshold=1.2", "V1Threshold=5",
         "[PowerQualitySnapshot] V1Threshold=5 is out of range [1 .. 3]; 1.2 is kept"},
        {"\nCloseImportance=0.5", "\nCloseImportance=1.5",
         "[CircuitBreakerMonitor] CloseImportance=1.5 is out of range [0 .. 1]; 0.5 is kept"},
        {"Grouping=4", "Grouping=5", "[PreProcessing] RecordGrouping=5 is out of range [0 .. 4]; 4 is kept"},
        {"SeflMethod=2", "SeflMethod=7", "[Zep] SeflMethod=7 is out of range [0 .. 4]; 2 is kept"},
        {"MinimumFaultLocationQuality=0.3", "MinimumFaultLocationQuality=30",
         "[Reports] MinimumFaultLocationQuality=30 is out of range [0 .. 1]; 0.3 is kept"},
        {"MinimumFaultWeight=0.4", "MinimumFaultWeight=-0.1",
         "[Reports] MinimumFaultWeight=-0.1 is out of range [0 .. 1]; 0.4 is kept"},
        {"=Powell", "=Simplx", "[Zep] MinimizationMethod=Simplx is neither Simplex nor Powell, and is not read"},
    };
    // Each `from` is used twice, as a pattern in load and as plain text in find, so it must mean
    // the same in both.
    for (auto const& [from, to, said] : cases) {
        std::string const text = shipped();
        // A leading line break ties the pattern to the start of a line, so that a longer key with
        // the same ending is not hit. It is stepped over here, or the count would give the line
        // above the key.
        auto const at = text.find(from) + (from[0] == '\n' ? 1 : 0);
        ASSERT_LT(at, text.size()) << from;
        // A refused value does not fail the load; the default is kept and the message is the one
        // sign of it.
        ASSERT_EQ(load({{from, to}}), kOk) << to;
        auto const line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n') + 1);
        EXPECT_THAT(log.details_of(kOptionRefused), ElementsAre(at_line(line) + said)) << log.lines();
        EXPECT_EQ(log.all.size(), 1U) << to;
        EXPECT_TRUE(options == as_shipped) << to;
    }
    EXPECT_EQ(options.zep.MinimizationMethod, ZepMinimization::kPowell);

    // A word of a key's list is taken in any letter case.
    ASSERT_EQ(load({{"=Powell", "=simplex"}}), kOk);
    EXPECT_THAT(log.codes(), ElementsAre());
    EXPECT_EQ(options.zep.MinimizationMethod, ZepMinimization::kSimplex);

    // Neither the small letter nor the written-out word is taken, so the defaults W and O remain.
    ASSERT_EQ(load({{"FuseFailureMsg=W", "FuseFailureMsg=e"}, {"InrushMsg=O", "InrushMsg=Error"}}), kOk);
    EXPECT_THAT(log.details_of(kIniBadValue),
                ElementsAre(HasSubstr("[VerifyInputs] FuseFailureMsg=e"), HasSubstr("[FaultAnalysis] InrushMsg=Error")))
        << "a level is one capital letter";
    EXPECT_EQ(options.verify_inputs.FuseFailureMsg, MsgLevel::kWarning);
    EXPECT_EQ(options.fault_analysis.InrushMsg, MsgLevel::kOff);

    // The message can be compared only if the key has a line, so a result of 0 ends the test here.
    std::size_t const rovet_line = configuration.line_of({"MVFL", "FacteurRovet"});
    ASSERT_GT(rovet_line, 0U);
    // This key is checked when it is looked up, not while loading: the file's 20 lies outside 0 to
    // 10, so the call returns the 2 passed as default and reports kSettingOutOfRange in place of
    // kOptionRefused.
    EXPECT_EQ(configuration.GetIniFloatInRange(LookedUpKey{"MVFL", "FacteurRovet"}, 2, 0, 10), 2);
    EXPECT_EQ(log.detail_of(kSettingOutOfRange),
              at_line(rovet_line) + "[MVFL] FacteurRovet=20 is out of range [0 .. 10]; 2 is kept");
}

TEST_F(Settings, LimitsTakeTheWholeUnsignedRangeAndNoNegativeCount) {
    // 3000000000 is more than a signed 32-bit number holds (2147483647) but fits an unsigned one.
    // 99999999999 fits neither and is lowered to the largest value, 4294967295, without a message.
    ASSERT_EQ(load({{"SamplesLimit=\\d+", "SamplesLimit=3000000000"},
                    {"BinaryChannelsLimit=\\d+", "BinaryChannelsLimit=99999999999"}}),
              kOk);
    EXPECT_THAT(log.codes(), ElementsAre());
    EXPECT_EQ(options.pre_processing.SamplesLimit, 3000000000U);
    EXPECT_EQ(options.pre_processing.BinaryChannelsLimit, UINT32_MAX);

    // A minus sign would make the largest numbers of them, which no one who writes it means.
    for (char const* const value : {"-5", "-1", "0"}) {
        std::string const line = std::string{"SamplesLimit="} + value;
        ASSERT_EQ(load({{"SamplesLimit=\\d+", line.c_str()}}), kOk);
        EXPECT_THAT(log.details_of(kOptionRefused),
                    ElementsAre(HasSubstr(std::string{"[PreProcessing] SamplesLimit="} + value +
                                          " is out of range [1 .. 4294967295]; 32000 is kept")))
            << log.lines();
        EXPECT_EQ(options.pre_processing.SamplesLimit, 32000U) << value;
    }
}

TEST_F(Settings, EveryKeyOfTheShippedFileSaysABadValueWithItsLineAndKeepsItsDefault) {
    auto const& keys = shipped_keys();
    // If the list of keys came out short or empty, the loop below would check little and still
    // pass.
    ASSERT_GT(keys.size(), 150U);
    std::string const& text = shipped();
    for (auto const& key : keys) {
        // The default is found by loading the file without the key. The shipped options would not
        // do for comparison, since a shipped value can differ from its default, as RunZep's does.
        ASSERT_EQ(load_text(test::without_key(text, key)), kOk);
        Options const by_default = options;

        std::string const bad = test::bad_value_for(key);
        ASSERT_EQ(load_text(test::with_value(text, key, bad)), kOk);
        std::string const where = "[" + key.section + "] " + key.name + "=" + bad;
        // The line is that of the key in the shipped file; replacing its value must therefore not
        // shift any line.
        EXPECT_THAT(log.details_of(kIniBadValue), ElementsAre(at_line(key.line) + where)) << log.lines();
        EXPECT_EQ(log.all.size(), 1U) << where;
        EXPECT_TRUE(options == by_default) << where;
        // Keys that their readers look up later find nothing, and are not said again.
        EXPECT_EQ(configuration.GetIniFloat({key.section.c_str(), key.name.c_str()}, -1), -1) << where;
        EXPECT_EQ(log.all.size(), 1U) << where;
    }
}

/// A row of the table of ranges in the settings' documentation.
struct DocumentedRange {
    std::string section;
    std::string name;
    double minimum = 0;
    std::optional<double> maximum;  ///< none: no limit
    // A further value that is accepted although it may lie outside the range, written in the row
    // as "or" and the number.
    std::optional<double> off;
};

std::vector<DocumentedRange> documented_ranges() {
    // A row such as "| `[Zep] SeflMethod` | 0 to 4 |" gives the section, the name, 0 and 4. "0 or
    // more, or -1" leaves the fourth group unmatched, hence no maximum, and puts -1 into the
    // fifth.
    std::regex const row{R"(^\| `\[(\w+)\] (\w+)` \| (-?[0-9.]+) (?:to (-?[0-9.]+)|or more)(?:, or (-?[0-9.]+))? \|)"};
    std::vector<DocumentedRange> ranges;
    std::istringstream text{test::contents(test::source_path("docs/settings.md"))};
    for (std::string line; std::getline(text, line);) {
        std::smatch match;
        // Text, headings and rows of another shape are passed over, so a row that no longer fits
        // the pattern shows up later as a key without a documented range.
        if (!std::regex_search(line, match, row)) continue;
        DocumentedRange range{match[1], match[2], std::stod(match[3]), std::nullopt, std::nullopt};
        if (match[4].matched) range.maximum = std::stod(match[4]);
        if (match[5].matched) range.off = std::stod(match[5]);
        ranges.push_back(range);
    }
    return ranges;
}

TEST_F(Settings, EveryNumberOfTheShippedFileHasTheRangeThatTheDocumentationGivesIt) {
    auto const ranges = documented_ranges();
    auto const& keys = shipped_keys();
    std::string const& text = shipped();
    std::size_t checked = 0;
    for (auto const& key : keys) {
        // Keys of this table are checked when they are looked up, so a load alone would not report
        // a value beyond their limits.
        auto const looked_up = std::ranges::any_of(kLookedUpSettings, [&](LookedUpSetting const& setting) {
            return key.section == setting.key.section && key.name == setting.key.name;
        });
        auto const range = std::ranges::find_if(ranges, [&](DocumentedRange const& documented) {
            return documented.section == key.section && documented.name == key.name;
        });
        std::string const value = shipped_file_->profile.get_string(key.section.c_str(), key.name.c_str(), "");
        // Switches and message levels have none; the keys read during the analysis say theirs when they are read.
        bool const is_switch = value.find_first_not_of("01") == std::string::npos || key.name.ends_with("Msg");
        // A key without a row passes if its value consists of the digits 0 and 1, if its name ends
        // in Msg or if it is looked up later; otherwise the documentation lacks it.
        if (range == ranges.end()) {
            EXPECT_TRUE(is_switch || looked_up) << key.section << "/" << key.name << " has no documented range";
            continue;
        }
        if (looked_up) continue;
        ++checked;
        // The shipped value tells the kind: "20" is an integer, "6.0" is not, and an integer key
        // must not be given a fraction, which would be unreadable rather than out of range.
        bool const integer = value.find_first_of(".e") == std::string::npos;
        // The step beyond a limit is 1 for integers. For other numbers it is a thousandth of the
        // limit but at least 0.001, so that it survives the six digits of %g: 0 is tried with
        // -0.001, and a maximum of 50 with 50.05.
        double const step = integer ? 1 : 0.001 * std::max(1.0, std::abs(range->minimum));
        // Loads the shipped file with this one number changed and tells whether it was refused.
        // Each call replaces the log and the options, and the load itself has to succeed either
        // way.
        auto const said = [&](double number) {
            std::string const written =
                integer ? std::to_string(static_cast<long long>(number)) : str_printf("%g", number);
            EXPECT_EQ(load_text(test::with_value(text, key, written)), kOk);
            return !log.details_of(kOptionRefused).empty();
        };
        std::string const where = key.section + "/" + key.name;
        // A channel's shortest state may not be shorter than the record's, whose default is 0.5 cycles, nor the
        // record's longer than a channel's, whose default is 1: each is refused beyond the other, as said there.
        bool const ordered = key.name.ends_with("StateDuration") && key.section == "TransientMonitor";
        // The limit itself must be accepted and one step below it refused. The exception is the
        // channel's duration, whose minimum lies under the 0.5 cycles of the record's default.
        EXPECT_EQ(said(range->minimum), ordered && key.name == "MinimumChannelStateDuration") << where << log.lines();
        EXPECT_TRUE(said(range->minimum - step)) << where;
        if (range->maximum) {
            // The same at the upper end, where the record's duration is the exception: its maximum
            // lies above the channel's default of 1.
            EXPECT_EQ(said(*range->maximum), ordered && key.name == "MinimumSystemStateDuration")
                << where << log.lines();
            EXPECT_TRUE(said(*range->maximum + (integer ? 1 : 0.001 * std::max(1.0, std::abs(*range->maximum)))))
                << where;
        }
        if (range->off) {
            EXPECT_FALSE(said(*range->off)) << where;
        }
        // The shipped file gives the range beside its key.
        EXPECT_THAT(text, HasSubstr(key.name + " " + str_printf("%g", range->minimum))) << where;
    }
    // Guards against a loop that skips nearly everything and so passes without having tried the
    // limits.
    EXPECT_GT(checked, 100U);
}

TEST_F(Settings, ANumberIsTheWholeValueAndAFloatTakesAnExponent) {
    struct Case {
        char const* pattern;
        char const* replacement;
        bool said;
    };
    // Accepted spellings are chosen to give the default again, 1.5e-2 and .015 for 0.015 or +32000
    // for 32000. The same four values can therefore be expected after each row, whether the text
    // was refused or read.
    for (auto const& [pattern, replacement, said] : {Case{"MinStateDuration=0.015", "MinStateDuration=15ms", true},
                                                     {"MinStateDuration=0.015", "MinStateDuration=1.5e-2", false},
                                                     {"MinStateDuration=0.015", "MinStateDuration=.015", false},
                                                     {"SamplesLimit=32000", "SamplesLimit=1e2", true},
                                                     {"SamplesLimit=32000", "SamplesLimit=100abc", true},
                                                     {"SamplesLimit=32000", "SamplesLimit=+32000", false},
                                                     {"MaxNbStates=20", "MaxNbStates=20.0", true},
                                                     {"KWhite=6.0", "KWhite=1e39", true},
                                                     {"KWhite=6.0", "KWhite=nan", true},
                                                     {"KWhite=6.0", "KWhite=\"6\"", false}}) {
        ASSERT_EQ(load({{pattern, replacement}}), kOk);
        // What tells the rows apart is the message. An integer takes neither an exponent nor a
        // decimal point, 1e39 is beyond a float's largest value of about 3.4e38, and quotes around
        // a number are dropped.
        EXPECT_EQ(log.details_of(kIniBadValue).size(), said ? 1U : 0U) << replacement;
        // The F matters: 0.015 has no exact binary form, so the float nearest to it and the double
        // nearest to it are different numbers.
        EXPECT_EQ(options.pre_processing.MinStateDuration, 0.015F) << replacement;
        EXPECT_EQ(options.pre_processing.SamplesLimit, 32000U) << replacement;
        EXPECT_EQ(options.pst.MaxNbStates, 20) << replacement;
        EXPECT_EQ(options.pst.KWhite, 6) << replacement;
    }
}

}  // namespace
}  // namespace qxeva
