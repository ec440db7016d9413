#include <algorithm>
#include <regex>

#include <gmock/gmock.h>

#include "frame/option_loaders.hpp"
#include "frame/status_codes.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Settings : public testing::Test {
protected:
    /// Loads the shipped file with the first match of each pattern replaced.
    Status load(std::initializer_list<std::pair<char const*, char const*>> changes) {
        std::string text = test::contents(test::support_path("Diagnose.ini"));
        for (auto const& [pattern, replacement] : changes) {
            text = std::regex_replace(text, std::regex{pattern}, replacement, std::regex_constants::format_first_only);
        }
        log.clear();
        SetDefaultOptions(options);
        configuration = Configuration{directory.write("Diagnose.ini", text)};
        return LoadConfiguration(configuration, options);
    }

    test::TempDirectory directory;
    test::MessageLog log;
    Configuration configuration;
    Options options;
};

TEST_F(Settings, ShippedFileLoadsSilentlyAndSwitchesEverythingOn) {
    ASSERT_EQ(load({}), kOk);
    EXPECT_THAT(log.codes(), ElementsAre());
    auto const& session = options.session;
    EXPECT_TRUE(session.RunZep && session.RunMvfl && session.RunEquipmentMonitoring && session.ProduceHtmlReport);
}

TEST_F(Settings, AForeignFileLeavesEveryDefault) {
    EXPECT_EQ(load({{"Version=3.1", "Version=3.0"}}), kConfigurationWrong);
    EXPECT_THAT(log.detail_of(kConfigurationWrong), HasSubstr("3.1 expected, 3.0 found"));
    EXPECT_EQ(load({{"Contents=", "Version=3.1\nContents="}, {"Version=3.1\n\n", "\n"}}), kConfigurationWrong);
    EXPECT_EQ(load({{"Contents=", "contents="}}), kConfigurationWrong);
    EXPECT_FALSE(options.session.RunZep);
}

TEST_F(Settings, ALongLineIsReadWholeSoNoPieceOfItCountsAsAKey) {
    for (std::size_t const length : {255, 256, 511, 2000}) {
        std::string const comment = ';' + std::string(length - 1, 'x');
        EXPECT_EQ(load({{"Version=3.1", (comment + "\nVersion=3.1").c_str()}}), kOk) << length;
        EXPECT_THAT(log.codes(), ElementsAre()) << length;
    }
    // Were the line cut at 255 characters, its rest would be a line of its own: a section's heading or a key.
    EXPECT_EQ(load({{"Version=3.1", (";" + std::string(254, '-') + "[note]\nVersion=3.1").c_str()}}), kOk);
    EXPECT_EQ(load({{"Version=3.1", (";" + std::string(254, '-') + "Version=3.1").c_str()}}), kConfigurationWrong);
    EXPECT_THAT(log.detail_of(kConfigurationWrong), HasSubstr("[General] Version not found"));
}

TEST_F(Settings, AFolderInPlaceOfTheFileIsNamed) {
    configuration = Configuration{directory.path()};
    EXPECT_EQ(LoadConfiguration(configuration, options), kConfigurationNotOpened);
    EXPECT_THAT(log.detail_of(kConfigurationNotOpened), testing::EndsWith(": it is a folder"));
}

TEST_F(Settings, AMissingSectionEndsItsBlockOnly) {
    ASSERT_EQ(load({{"\\[Session\\]", "[Other]"}, {"RunSEFL=1", "  RunSEFL=0\r"}, {"Icc_mono=200.0", "Icc_mono=50"}}),
              kOk);
    EXPECT_THAT(log.codes(), ElementsAre(kIniNotFound, kConfigurationWrong));
    EXPECT_EQ(log.detail_of(kIniNotFound), "LoadSessionOptions");
    EXPECT_FALSE(options.session.ProduceTextReport) << "[Reports] goes with [Session]";
    EXPECT_FALSE(options.zep.RunSEFL);
    EXPECT_EQ(options.mvfl.Maximum_Icc_mono, 50);
}

TEST_F(Settings, AValueThatCannotBeReadIsSaidWhereItStandsAndTheKeysAfterItAreRead) {
    ASSERT_EQ(load({{"AnalogChannelsLimit=255", "AnalogChannelsLimit=lots"},
                    {"SamplesLimit=32000", "SamplesLimit=100"},
                    {"ZWeightToZn=0.0", "ZWeightToZn="},
                    {"SeflMethod=2", "SeflMethod=1"},
                    {"FuseFailureMsg=W", "FuseFailureMsg="}}),
              kOk);
    std::vector<std::string> details;
    for (auto const& message : log.all) details.emplace_back(message.detail);
    auto const line_of = [&](std::string_view key) {
        std::string const text = test::contents(configuration.path());
        return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find(key)), '\n') + 1;
    };
    auto const said = [&](std::string_view key, char const* setting) {
        return configuration.path() + ", line " + std::to_string(line_of(key)) + ": " + setting;
    };
    EXPECT_THAT(log.codes(), ElementsAre(kIniBadValue, kIniBadValue, kIniBadValue));
    EXPECT_THAT(details, ElementsAre(said("FuseFailureMsg=", "[VerifyInputs] FuseFailureMsg="),
                                     said("AnalogChannelsLimit=", "[PreProcessing] AnalogChannelsLimit=lots"),
                                     said("ZWeightToZn=", "[Zep] ZWeightToZn=")));
    EXPECT_EQ(options.pre_processing.AnalogChannelsLimit, 255U) << "the default";
    EXPECT_EQ(options.pre_processing.SamplesLimit, 100U);
    EXPECT_EQ(options.verify_inputs.FuseFailureMsg, Options{}.verify_inputs.FuseFailureMsg);
    EXPECT_EQ(options.zep.SeflMethod, 1);
}

TEST_F(Settings, AKeyCountsWithBlanksAroundItsEqualsSignAndInTheFirstOfItsSections) {
    ASSERT_EQ(load({{"RunSEFL=1", "RunSEFLx=1\nRunSEFL \t= 0"},
                    {"SamplesLimit=32000", "SamplesLimit =\t100"},
                    {"RunTEFL=1\n", ""},
                    {"\\[MVFL\\]", "[MVFL]\nRunTEFL=0"},
                    {"$", "\n[Zep]\nSeflMethod=1\n"}}),
              kOk);
    EXPECT_THAT(log.codes(), ElementsAre());
    EXPECT_FALSE(options.zep.RunSEFL);
    EXPECT_EQ(options.pre_processing.SamplesLimit, 100U);
    EXPECT_TRUE(options.zep.RunTEFL) << "read from the next section";
    EXPECT_EQ(options.zep.SeflMethod, 2) << "read from a second [Zep]";
}

TEST_F(Settings, RefusedValuesArePostedAndOnlyTheMonitorsKeepThem) {
    ASSERT_EQ(load({{"Rep%05lu", "Rep%05luXX"},
                    {"V1Threshold=1.2", "V1Threshold=5"},
                    {"=Powell", "=simplex"},
                    {"\nCloseImportance=0.5", "\nCloseImportance=1.5"},
                    {"Grouping=4", "Grouping=5"},
                    {"FuseFailureMsg=W", "FuseFailureMsg=e"},
                    {"InrushMsg=O", "InrushMsg=Error"}}),
              kOk);
    std::vector<std::string> details;
    for (auto const& message : log.all) details.emplace_back(message.detail);
    EXPECT_THAT(details, ElementsAre("Session/OutputSubDirectory", "PowerQualitySnapshot/V1Threshold: 5",
                                     "CircuitBreakerMonitor/CloseImportance", "PreProcessing/RecordGrouping=5",
                                     "Zep/MinimizationMethod=simplex"));
    EXPECT_EQ(options.session.OutputSubDirectory, "Rep%05lu");
    EXPECT_EQ(options.power_quality.V1Threshold, 1.2F);
    EXPECT_EQ(options.circuit_breaker_monitor.CloseImportance, 1.5F);
    EXPECT_EQ(options.verify_inputs.FuseFailureMsg, MsgLevel::kWarning);
    EXPECT_EQ(options.fault_analysis.InrushMsg, MsgLevel::kError);

    EXPECT_EQ(configuration.GetIniFloatInRange("mvfl", "facteurrovet", 2, 0, 10), 2);
    EXPECT_EQ(log.detail_of(kSettingOutOfRange), "mvfl/facteurrovet: value (20) is out of range [0 .. 10]");
}

TEST_F(Settings, LimitsTakeTheWholeUnsignedRange) {
    ASSERT_EQ(load({{"SamplesLimit=\\d+", "SamplesLimit=3000000000"},
                    {"AnalogChannelsLimit=\\d+", "AnalogChannelsLimit=-1"},
                    {"BinaryChannelsLimit=\\d+", "BinaryChannelsLimit=99999999999"}}),
              kOk);
    EXPECT_THAT(log.codes(), ElementsAre());
    EXPECT_EQ(options.pre_processing.SamplesLimit, 3000000000U);
    EXPECT_EQ(options.pre_processing.AnalogChannelsLimit, UINT32_MAX) << "-1 as an unsigned number";
    EXPECT_EQ(options.pre_processing.BinaryChannelsLimit, UINT32_MAX);
}

}  // namespace
}  // namespace qxeva
