#include "psd_io/rename/rename_commands.hpp"

#include <gtest/gtest.h>

#include "psd/lookup.hpp"
#include "support/files.hpp"
#include "support/small_station.hpp"

namespace qxeva {
namespace {

TEST(RenameCommands, RunInOrderAndSkipMalformedLines) {
    Psd psd = test::small_station();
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
    EXPECT_NE(PsdFindStationByName(psd, "YX_A"), nullptr);
    EXPECT_EQ(psd.bays[0].name, "X_B1");
    EXPECT_STREQ(label_of(PsdFindNodeByName(psd, "X_F1")), "Mill, east");
    EXPECT_EQ(psd.devices[0].name, "X_" + std::string(61, 'd'));
    EXPECT_EQ(psd.analog_channels[0].label, "New UL1");
    EXPECT_EQ(psd.analog_channels[1].label, "old UL2");
    EXPECT_EQ(psd.binary_channels[0].label, "X_F1, BREAKER_TRIP_CMD");
    EXPECT_TRUE(psd.binary_channels[1].conf_in_progress);

    EXPECT_EQ(RenamePSDObjects(psd, "absent"), kRenameFileNotOpened);
}

}  // namespace
}  // namespace qxeva
