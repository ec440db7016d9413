/*
 * Checks how hold_description_against_records() compares a network's nominal voltage and frequency
 * with what the records show, and what it then does to the network. Each test sets the nominal
 * values, lets record() build the channels, adds system states where the frequency matters and
 * makes the call. The findings are then checked together with the network itself, since the call
 * may write a fitting value into it. Voltages are set in V and come back in the findings in kV.
 */
#include "session/description_against_records.hpp"

#include <gtest/gtest.h>

#include "psd/description_fixture.hpp"

namespace qxeva::test {
namespace {

/// The network N with the line section S from P to Q, and a record whose voltage of L1 at P shows `rms` volts in
/// each of its states.
class DescriptionAgainstRecords : public Description {
protected:
    DescriptionAgainstRecords() {
        add_section("S", "P", "Q");
        described.monitored_node = PsdFindNodeByNetworkAndName(psd, "N", "P");
        described.phase = PsdPhase::kL1;
    }

    PsdNetwork& network() { return psd.networks.back(); }

    /// The channel, `count` times over, so that the network is met more than once.
    void record(float rms, int count = 1) {
        // Starts from an empty channel list, so a test may call this again for another voltage;
        // usable_records is reset to this one file as well.
        file.analog_channels.clear();
        for (int k = 0; k < count; ++k) {
            AnalogChannel channel;
            channel.psd_channel = &described;
            channel.quantity = PsdQuantity::kVoltage;
            channel.state_summaries = std::vector<ChannelStateSummary>(2, {.stat_valid = true, .stat_rms = rms});
            file.analog_channels.push_back(channel);
        }
        preprocessed.usable_records = {&file};
    }

    PsdAnalogChannel described;
    QueuedFile file;
    Preprocessed preprocessed;
};

TEST_F(DescriptionAgainstRecords, ANetworkAt60HzWith50HzRecordsTakes50HzOnceAndItsReactancesStay) {
    network().nominal_voltage = 20e3F;
    network().nominal_frequency = 60;
    PsdLineSection& section = psd.line_sections.back();
    // Only l1 carries the flag, yet l2 is expected to be rescaled too because it equals l1.
    section.l_from_reactance = {false, true, false};  // l1 and the copy of it in l2 were read from a reactance
    section.l2 = section.l1;
    float const l0 = section.l0;
    float const l1 = section.l1;
    record(20e3F / 1.7320508F, 2);
    // The mean is 50 Hz in either state, so the measured value does not depend on how the two are
    // weighted.
    preprocessed.system_states = {{.t1 = 0, .t2 = 0.1, .f1 = 49.9F, .f2 = 50.1F},
                                  {.t1 = 0.1, .t2 = 0.3, .f1 = 50, .f2 = 50}};

    auto const found = hold_description_against_records(psd, preprocessed);

    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].kind, RecordsShow::kFrequencyTaken);
    EXPECT_EQ(found[0].network, &network());
    EXPECT_EQ(found[0].record, &file);
    EXPECT_DOUBLE_EQ(found[0].described, 60);
    EXPECT_DOUBLE_EQ(found[0].given, 0);
    EXPECT_NEAR(found[0].measured, 50, 1e-6);
    EXPECT_DOUBLE_EQ(found[0].fitting, 50);
    EXPECT_EQ(network().nominal_frequency, 50);
    // The same reactance at 50 Hz is 60/50 of the inductance at 60 Hz; l0 was given as an inductance.
    EXPECT_FLOAT_EQ(section.l1, l1 * 1.2F);
    EXPECT_FLOAT_EQ(section.l2, l1 * 1.2F);
    EXPECT_FLOAT_EQ(section.l0, l0);
}

TEST_F(DescriptionAgainstRecords, AFrequencyThatWasReplacedIsReportedAsGiven) {
    network().nominal_voltage = 15e3F;
    network().nominal_frequency = 50;  // in place of the 16.7 Hz given, which names no network's frequency
    network().nominal_frequency_given = 16.7F;
    record(15e3F / 1.7320508F);
    preprocessed.system_states = {{.t1 = 0, .t2 = 0.3, .f1 = 16.65F, .f2 = 16.65F}};

    auto const found = hold_description_against_records(psd, preprocessed);

    ASSERT_EQ(found.size(), 1U);
    EXPECT_DOUBLE_EQ(found[0].described, 50);
    EXPECT_FLOAT_EQ(static_cast<float>(found[0].given), 16.7F);
    // Compared as a double: 16.7F widened differs from 16.7 by more than this check allows, so the
    // fitting value cannot be the given float passed on.
    EXPECT_DOUBLE_EQ(found[0].fitting, 16.7);
}

TEST_F(DescriptionAgainstRecords, ANominalVoltageThatIsAPhasesIsTakenBetweenPhasesAndAnotherLevelIsOnlyReported) {
    struct Case {
        char const* what;
        float nominal;  // V, as described
        float rms;      // V on L1 before the fault
        RecordsShow kind;
        double fitting;       // kV
        float analysed_with;  // V
    };
    // 11547 V times 1.7320508 is 20 kV, so the first network is corrected, and its fitting value
    // comes from the description, not from the 11.6 kV measured. In the other two the fitting
    // value comes from the record and the nominal voltage stays.
    Case const cases[] = {
        {"the phase's value of 20 kV", 11547, 11600, RecordsShow::kPhaseValueTaken, 11.547 * 1.7320508, 20000},
        {"the level of a 110 kV network", 20e3F, 63.5e3F, RecordsShow::kOtherNetworksLevel, 63.5 * 1.7320508, 20e3F},
        {"a nominal voltage in V given in kV", 20, 11.6e3F, RecordsShow::kOtherNetworksLevel, 11.6 * 1.7320508, 20},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        network().nominal_voltage = c.nominal;
        record(c.rms);

        auto const found = hold_description_against_records(psd, preprocessed);

        ASSERT_EQ(found.size(), 1U);
        EXPECT_EQ(found[0].kind, c.kind);
        EXPECT_EQ(found[0].network, &network());
        EXPECT_NEAR(found[0].described, c.nominal / 1000, 1e-6);
        EXPECT_NEAR(found[0].measured, c.rms / 1000, 1e-6);
        EXPECT_NEAR(found[0].fitting, c.fitting, 1e-4);
        // The comparison is exact: 11547 * 1.7320508 is about 19999.99, so the voltage taken must
        // be the rounded 20000.
        EXPECT_EQ(network().nominal_voltage, c.analysed_with);
    }
}

TEST_F(DescriptionAgainstRecords, ARecordOfAnotherLevelIsReportedBesideOneThatFits) {
    network().nominal_voltage = 20e3F;
    record(63.5e3F);
    // Copied before record() builds the channels anew; the list of records is set after it,
    // because record() leaves only `file` in there.
    QueuedFile other_level = file;
    record(11.6e3F);
    preprocessed.usable_records = {&file, &other_level};

    auto const found = hold_description_against_records(psd, preprocessed);

    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].kind, RecordsShow::kOtherNetworksLevel);
    EXPECT_EQ(found[0].record, &other_level);
    EXPECT_NEAR(found[0].measured, 63.5, 1e-6);
    EXPECT_EQ(network().nominal_voltage, 20e3F);
}

TEST_F(DescriptionAgainstRecords, ANetworkThatItsRecordsFitIsLeftAsDescribed) {
    network().nominal_voltage = 20e3F;
    network().nominal_frequency = 50;
    // 11.8 kV on a phase is 20.4 kV between phases, some 2 % above nominal, which is no finding.
    record(11.8e3F);
    preprocessed.system_states = {{.t1 = 0, .t2 = 0.2, .f1 = 50, .f2 = 50}};

    EXPECT_TRUE(hold_description_against_records(psd, preprocessed).empty());
    EXPECT_EQ(network().nominal_voltage, 20e3F);
    EXPECT_EQ(network().nominal_frequency, 50);
}

}  // namespace
}  // namespace qxeva::test
