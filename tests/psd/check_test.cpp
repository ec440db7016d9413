/*
 * Runs the consistency checks over small descriptions and compares the status codes they log,
 * mostly in exact order. The checks also change the description: they fill in links, replace
 * implausible values and remove devices, so many tests look at the tables afterwards or run a
 * check twice. The fixture adds two helpers to Description, one that couples line sections and one
 * that returns the codes of a single run. Fields edited directly after creation are not seen by
 * key lookups until keys_changed is called.
 */
#include "psd/check.hpp"

#include <algorithm>
#include <cmath>

#include "psd/description_fixture.hpp"

namespace qxeva::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

class Check : public Description {
protected:
    // The running count serves as name and label, so couplings get different names even when they
    // join the same two sections.
    PsdSectionCoupling& couple(char const* first, char const* second) {
        std::string const name = std::to_string(psd.section_couplings.size());
        created(PsdCreateSectionCoupling(psd, {name, name, first, second, false, 0.1F, 0.002F}));
        return psd.section_couplings.back();
    }

    // A template, so that checks with different return types fit; the result is dropped and the
    // log read instead. Clearing first keeps messages from the set-up or an earlier run out of the
    // list. The check works on the fixture's own description, so its repairs stay for the next
    // call.
    template <typename Run>
    std::vector<Status> findings(Run check) {
        log.clear();
        check(psd);
        return log.codes();
    }
};

TEST_F(Check, ReportsWhatNothingUsesAndRepairsOnce) {
    created(PsdCreateRegion(psd, {"R", "R"}));
    add_bay("A", "spare");
    for (char const* name : {"used", "empty"}) created(PsdCreateLine(psd, {.name = name, .label = name}));
    PsdFeeder const& feeder = add_feeder("A", "F");
    created(PsdCreateNode(psd, {.name = "X", .label = "X", .network_name = "N"}));
    // The stub belongs to no line and ends at the same node as S. The feeder's node must still get
    // its line from S, which is created later.
    add_section("stub", "F", "X");
    add_section("S", "X", "F", "used");
    EXPECT_THAT(findings(CheckPsd), ElementsAre(kPsdChecking, kPsdUnusedRegion, kPsdUnusedStation, kPsdUnusedBay,
                                                kPsdLineWithoutSections, kPsdLineWithoutNodes, kPsdNodeKindUndefined));
    EXPECT_EQ(log.detail_of(kPsdUnusedBay), "Bay name='spare', label='spare' in station 'A'");
    EXPECT_STREQ(name_of(feeder.node->line), "used");
    // The first run logged six findings after its opening message. This one counts five, as what
    // has been repaired is not reported again.
    PsdCheckResult const second = CheckPsd(psd);
    EXPECT_EQ(second.errors + second.warnings, 5);
}

TEST_F(Check, SaysATransmissionFeederAtWhichNoLineSectionEnds) {
    created(PsdCreateLine(psd, {.name = "L", .label = "L"}));
    add_feeder("A", "A_L1");
    PsdFeeder const& far_end = add_feeder("B", "B_L1");
    // The first end is spelt with a letter I, not the digit 1, so the section misses the node of
    // feeder A_L1. The far end is spelt correctly and still receives the line.
    add_section("S", "A_LI", "B_L1", "L");
    auto const codes = findings(CheckPsd);
    EXPECT_EQ(std::ranges::count(codes, kPsdFeederWithoutLine), 1);
    EXPECT_EQ(log.detail_of(kPsdFeederWithoutLine),
              "Feeder name='A_L1', label='A_L1': no line section ends at its node");
    EXPECT_STREQ(name_of(far_end.node->line), "L");
}

TEST_F(Check, CoupledSectionsFormCompleteGroups) {
    for (char const* name : {"SA", "SB", "SC"}) add_section(name);
    // Two couplings tie three sections together, which takes three pairs, so SA with SC is
    // missing. The message lists the sections in the order SA, SB, SC, not in that of the
    // couplings.
    couple("SC", "SB");
    couple("SA", "SB");
    EXPECT_THAT(findings(PsdCheckSectionCouplings), ElementsAre(kPsdCouplingMissing));
    EXPECT_THAT(log.detail_of(kPsdCouplingMissing), testing::ContainsRegex("1.SA.*2.SB.*3.SC"));
    couple("SA", "SC");
    EXPECT_THAT(findings(PsdCheckSectionCouplings), IsEmpty());
    // The same pair as SA with SB: the order of the two sections does not matter.
    couple("SB", "SA");
    EXPECT_THAT(findings(PsdCheckSectionCouplings), ElementsAre(kPsdCouplingRepeated));
}

TEST_F(Check, ACouplingMustBePhysicallyPossible) {
    add_section("SA");
    add_section("SB").length = 13;
    PsdSectionCoupling& coupling = couple("SA", "SB");
    coupling.l0m = 0.005F;
    coupling.r0m = 0.8F;
    EXPECT_THAT(
        findings(PsdCheckSectionCouplings),
        ElementsAre(kPsdCoupledLengthsDiffer, kPsdMutualInductanceImplausible, kPsdMutualResistanceImplausible));
    // The lengths and mutual values are still as bad as before, but a coupling that is not between
    // overhead sections gets that finding alone. Below, a missing section in turn hides the cable.
    coupling.branch1 = add_section("cable", "", "", "", PsdLineTechnology::kThreePhaseCable).branch;
    EXPECT_THAT(findings(PsdCheckSectionCouplings), ElementsAre(kPsdCouplingNotOverhead));
    coupling.branch2 = nullptr;
    EXPECT_THAT(findings(PsdCheckSectionCouplings), ElementsAre(kPsdCouplingWithoutSection));
}

TEST_F(Check, EachDefectOfADeviceOrChannelHasItsFinding) {
    using Device = PsdDevice;
    using Analog = PsdAnalogChannel;
    // The first entry changes nothing and proves that the set-up itself has no findings, even
    // though a device in station A has a channel that monitors a feeder in B. Keys are compared
    // without outer blanks and without regard to case: " other " repeats the key of OTHER, and a
    // single blank counts as missing.
    std::pair<void (*)(Device&, Analog&), std::vector<Status>> const cases[] = {
        {[](Device&, Analog&) {}, {}},
        {[](Device& d, Analog&) { d.station = nullptr; }, {kPsdDeviceWithoutStation}},
        {[](Device& d, Analog& a) { d.station = nullptr, a.monitored_node = nullptr; },
         {kPsdDeviceStationUnknown, kPsdDeviceWithoutStation}},
        {[](Device& d, Analog& a) { d.monitored_node = a.monitored_node; }, {kPsdMonitorsOtherStation}},
        {[](Device& d, Analog&) { d.power_meter_function = true; }, {kPsdFunctionWithoutChannels}},
        {[](Device& d, Analog&) { d.transients_recorder_function = false; }, {kPsdRecorderFunctionMissing}},
        {[](Device& d, Analog&) { d.key_id = ""; }, {kPsdDeviceKeyMissing}},
        {[](Device& d, Analog&) { d.key_id = " "; }, {kPsdDeviceKeyMissing}},
        {[](Device& d, Analog&) { d.key_id = "other"; }, {kPsdDeviceKeyRepeated}},
        {[](Device& d, Analog&) { d.key_id = " other "; }, {kPsdDeviceKeyRepeated}},
        {[](Device& d, Analog&) { d.device_type = PsdDeviceType{9}; }, {kPsdDeviceTypeUnknown}},
        {[](Device&, Analog& a) { a.key_id = ""; }, {kPsdAnalogKeyMissing}},
        {[](Device&, Analog& a) { a.key_id = "2"; }, {kPsdAnalogKeyRepeated}},
        {[](Device&, Analog& a) { a.key_id = "2 "; }, {kPsdAnalogKeyRepeated}},
        {[](Device&, Analog& a) { a.key_type = PsdChannelKeyType::kComtradeBinaryNumber; }, {kPsdChannelKeyUnfit}},
        {[](Device&, Analog& a) { a.value_type = PsdValueType::kSingleValue; },
         {kPsdMeterFunctionMissing, kPsdChannelKeyUnfit}},
    };
    add_feeder("B", "F");
    Device& device = add_device("A", "R");
    add_device("A", "OTHER");
    Analog& channel = add_analog("R", "1", {.feeder_name = "F"});
    add_analog("R", "2");
    // The same channel key under another device is no repetition, since the unspoilt case expects
    // no finding.
    add_analog("OTHER", "1");
    // The pair holds copies, not references. Assigning them back through std::tie restores both
    // objects in place, so each case starts from the sound state and the references stay usable.
    auto const sound = std::pair{device, channel};
    for (auto const& [spoil, expected] : cases) {
        std::tie(device, channel) = sound;
        spoil(device, channel);
        // The keys were changed by direct assignment, which the lookups cannot notice by
        // themselves.
        psd.keys_changed();
        EXPECT_THAT(findings(PsdCheckDevices), ElementsAreArray(expected));
    }
}

TEST_F(Check, AnExportedRelayGoesAndLeavesNoLinkBehind) {
    created(PsdCreateConfigurationVersion(psd, {.source_type = "kadel"}));
    // The relay stands in the middle, so that its removal moves the last device and its channel to
    // new positions. The other two share its update version but are not of the protection type,
    // and they stay.
    for (char const* name : {"first", "relay", "last"}) {
        add_device("A", name).update_version = &psd.configuration_versions.back();
        add_analog(name, "1");
    }
    psd.devices[1].device_type = PsdDeviceType::kProtection;
    created(PsdCreateBinaryChannel(psd, {.device_name = "last",
                                         .key_type = PsdChannelKeyType::kComtradeBinaryNumber,
                                         .key_id = "1",
                                         .monitored = {.device_name = "relay"}}));
    relate("*", PsdRelationshipType::kInclude, PsdObjectType::kDevice, "relay");

    EXPECT_THAT(findings(PsdCheckDevices), ElementsAre(kPsdRelayRemoved));
    EXPECT_EQ(PsdFindDeviceByName(psd, "relay"), nullptr);
    EXPECT_EQ(psd.binary_channels[0].monitored_device, nullptr);
    // The reference becomes empty instead of pointing to a removed device.
    EXPECT_EQ(psd.relationships[0].object2,
              (PsdObjectReference{.object_type = PsdObjectType::kDevice, .scope = PsdReferenceScope::kNone}));
    // The relay's own channel has gone with it. The last device is now at index 1, and the lookup
    // by key must lead to the new places of both the device and its channel.
    ASSERT_EQ(psd.analog_channels.size(), 2U);
    EXPECT_EQ(PsdFindAnalogChannelByKey(psd, psd.devices[1], PsdChannelKeyType::kComtradeAnalogNumber, "1"),
              &psd.analog_channels[1]);
}

TEST_F(Check, NamesTheFirstSectionWithoutAPositiveLengthCountsTheOthersAndLeavesThemAsTheyAre) {
    struct Case {
        char const* name;
        float length;
        bool reported;
    };
    Case const cases[] = {
        {"zero", 0, true},      {"negative", -5, true}, {"nan", std::nanf(""), true}, {"infinite", HUGE_VALF, true},
        {"bay", 0.001F, false},  // 1 m of cable in a bay is short, but it is a length
        {"line", 100, false}};
    for (Case const& c : cases) {
        PsdLineSection& section = add_section(c.name);
        section.length = c.length;
        section.described_at = "sections.txt / line " + std::to_string(psd.line_sections.size() + 3);
    }
    findings(CheckPsd);
    EXPECT_THAT(log.details_of(kPsdLengthNotPositive),
                ElementsAre("Line section name='zero', label='' : Length=0 km, sections.txt / line 4",
                            "3 more line sections without a positive length, the first at sections.txt / line 5"));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(has_length(psd.line_sections[k]), !cases[k].reported) << cases[k].name;
        // NaN is unequal even to itself, so this comparison would fail for an untouched value.
        if (!std::isnan(cases[k].length)) {
            EXPECT_EQ(psd.line_sections[k].length, cases[k].length) << "left as it is";
        }
    }
}

TEST_F(Check, ImplausibleLineParametersAreReplacedByOnesThatPass) {
    PsdLineSection& overhead = add_section("overhead");
    overhead.length = 1500;
    PsdLineSection& cable = add_section("cable", "", "", "", PsdLineTechnology::kSinglePhaseCable);
    cable.c1 = 200e-9F;
    cable.c0 = 100e-9F;
    // Overhead lines run to 1000 km, cables to 100 km.
    PsdLineSection& long_overhead = add_section("long overhead");
    long_overhead.length = 150;
    PsdLineSection& long_cable = add_section("long cable", "", "", "", PsdLineTechnology::kThreePhaseCable);
    long_cable.length = 150;
    // Further findings may come along, and their order is left open.
    EXPECT_THAT(findings(PsdCheckLineSections),
                testing::IsSupersetOf({kPsdLengthTooHigh, kPsdR1TooLow, kPsdCapacitanceRatioImplausible}));
    // The replacement is a fixed length for the technology, 100 km for overhead lines and 10 km
    // for cables, not the limit that was exceeded.
    EXPECT_EQ(overhead.length, 100);
    EXPECT_EQ(long_overhead.length, 150);
    EXPECT_EQ(long_cable.length, 10);
    EXPECT_NEAR(overhead.r2, 0.7337, 1e-4);
    // With inductance and capacitance per km this is the speed of the wave in km/s, just below
    // that of light. The two replaced values must fit each other, not merely lie in range.
    EXPECT_NEAR(1 / std::sqrt(overhead.l1 * overhead.c1), 295000, 1);
    EXPECT_EQ(cable.c0, cable.c1);
    // A replacement that another check found implausible would show up here.
    EXPECT_THAT(findings(PsdCheckLineSections), IsEmpty());
}

}  // namespace
}  // namespace qxeva::test
