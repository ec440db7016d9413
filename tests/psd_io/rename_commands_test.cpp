/*
 * Applies files of rename commands to a small station and checks the names, labels and messages
 * that result. The first test builds devices and channels, runs the sample command file over them
 * and looks at the outcome of the whole sequence, in which later commands see what earlier ones
 * changed. The second writes a file for each faulty line and checks that the line is reported with
 * its number and leaves the station as it was.
 */
#include "psd_io/rename/rename_commands.hpp"

#include <gtest/gtest.h>

#include "psd/lookup.hpp"
#include "psd_io/status_codes.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/small_station.hpp"

namespace qxeva {
namespace {

TEST(RenameCommands, RunInOrderAndSkipMalformedLines) {
    Psd psd = test::small_station();
    // The name already has 63 characters, so that a prefix has no room left.
    PsdCreateDevice(psd, {.name = std::string(63, 'd'), .label = "Recorder"});
    std::string const device = psd.devices[0].name;
    PsdCreateAnalogChannel(psd, {.device_name = device, .key_id = "1", .label = "Old UL1"});
    PsdCreateAnalogChannel(psd, {.device_name = device, .key_id = "2", .label = "old UL2"});
    PsdCreateBinaryChannel(psd, {.device_name = device,
                                 .key_id = "1",
                                 .monitored = {.node_name = "F1"},
                                 .data = {.binary_signal = PsdBinarySignal::kBreakerTripCmd}});
    PsdCreateBinaryChannel(psd, {.device_name = device, .key_id = "2"});

    ASSERT_EQ(RenamePSDObjects(psd, test::source_path("fuzz/corpus/rename_commands/commands.txt")), kOk);
    // The order of the commands shows in the name: "A" takes the prefix "X_" first and "Y" second,
    // which gives "YX_A"; the other way round it would be "X_YA".
    EXPECT_NE(PsdFindStationByName(psd, "YX_A"), nullptr);
    EXPECT_EQ(psd.bays[0].name, "X_B1");
    EXPECT_STREQ(label_of(PsdFindNodeByName(psd, "X_F1")), "Mill, east");
    // The prefix pushes the end of the name out: 2 + 61 characters make up the 63 again, and the
    // last two d's are lost.
    EXPECT_EQ(psd.devices[0].name, "X_" + std::string(61, 'd'));
    EXPECT_EQ(psd.analog_channels[0].label, "New UL1");
    // The old beginning is compared with regard to letter case, so "old UL2" stays while "Old UL1"
    // becomes "New UL1".
    EXPECT_EQ(psd.analog_channels[1].label, "old UL2");
    // The generated label joins the name of the monitored node and the signal. It shows "X_F1",
    // the name after the prefix was set.
    EXPECT_EQ(psd.binary_channels[0].label, "X_F1, BREAKER_TRIP_CMD");
    EXPECT_TRUE(psd.binary_channels[1].conf_in_progress);

    EXPECT_EQ(RenamePSDObjects(psd, "absent"), kRenameFileNotOpened);
}

TEST(RenameCommands, ALineWhoseTextHoldsANulIsSaidAndNotApplied) {
    using namespace std::string_literals;
    // The lines are std::string literals with the s suffix, which keep the characters behind a
    // NUL; as plain character pointers they would end at it.
    struct {
        std::string line;
        char const* said;  ///< empty where the line is applied
    } const cases[] = {
        {"PREFIX_NAME,STATION,\"*\",\"X\0Y_\""s, "its second text holds a NUL character"},
        {"PREFIX_NAME,STATION,\"A\0B\",\"X_\""s, "its first text holds a NUL character"},
        {"CHANGE_LABEL,STATION,\"A\",\"Mill\0east\""s, "its second text holds a NUL character"},
        {"CHANGE_LABEL_BEGIN,ANALOG_CHANNEL,\"Old\0\",\"New\""s, "its first text holds a NUL character"},
        {"GENERATE_LABEL,BINARY_CHANNEL,\"\0\",\"\""s, ""},  // its texts are not used
    };
    for (auto const& [line, said] : cases) {
        SCOPED_TRACE(line);
        test::TempDirectory const directory;
        std::string const path = directory.write("rename.ini", ";first\n" + line + "\n");
        Psd psd = test::small_station();
        test::MessageLog const log;
        ASSERT_EQ(RenamePSDObjects(psd, path), kOk);
        if (*said == '\0') {
            EXPECT_EQ(log.count(kPsdTextNotRead), 0);
            continue;
        }
        EXPECT_EQ(log.count(kPsdTextNotRead), 1);
        EXPECT_EQ(log.detail_of(kPsdTextNotRead), path + ", line 2: " + said + ": the line is not applied");
        EXPECT_EQ(psd.stations[0].name, "A");
        EXPECT_EQ(psd.stations[0].label, "North");
    }
}

}  // namespace
}  // namespace qxeva
