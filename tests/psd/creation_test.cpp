/*
 * Checks how objects enter the description's tables and how they are found again. Creation
 * functions return a status and refuse a faulty definition without storing anything; lookups
 * return a pointer into the table, or null. Names and keys are matched in the form in which they
 * are stored, without regard to the case of ASCII letters, and links between objects must survive
 * sorting and growth. Both suites run on the same fixture under two aliases, and the last test
 * covers the sort indexes, which point into the tables without reordering them.
 */
#include "psd/description_fixture.hpp"
#include "psd/object_reference.hpp"
#include "psd/sorting.hpp"

namespace qxeva::test {
namespace {

using Creation = Description;
using Lookup = Description;

TEST_F(Creation, StartsAfreshAfterFreeing) {
    add_feeder("A", "F");
    PsdFree(psd);
    // A lookup after freeing must give null, not a pointer to the old table.
    EXPECT_EQ(PsdFindFeederByName(psd, "F"), nullptr);
    created(PsdAllocate(psd));
    EXPECT_EQ(psd.bytes_allocated, 55'628'600U);
    EXPECT_EQ(psd.configuration_versions.back().id, 1U);
    EXPECT_EQ(psd.configuration_versions.back().source_type, "USER");
    // Freeing took the networks with it, so N has to be made again. Numbering restarts as well:
    // the section's first node gets id 1, as if the earlier feeder had never had one.
    created(PsdCreateNetwork(psd, {.name = "N", .label = "N"}));
    EXPECT_EQ(add_section("S", "P", "Q").branch->node1_id, 1U);
}

TEST_F(Creation, ARefusalNamesItsReasonAndLeavesNothingBehind) {
    add_bay("A", "busbar bay", PsdBayType::kBusbar);
    add_feeder("A", "F");
    using Feeder = PsdFeederDefinition;
    // Each entry spoils a feeder that would be accepted. With both parents unknown, the network is
    // named first. The busbar bay lies in station A, so together with station B it is not found
    // rather than unfit. The name "f" collides with F because case is ignored.
    std::pair<void (*)(Feeder&), Status> const cases[] = {
        {[](Feeder& f) { f.name = ""; }, kPsdNameMissing},
        {[](Feeder& f) { f.label = ""; }, kPsdLabelMissing},
        {[](Feeder& f) { f.network_name = ""; }, kPsdNetworkNameMissing},
        {[](Feeder& f) { f.network_name = f.station_name = "elsewhere"; }, kPsdNetworkNotFound},
        {[](Feeder& f) { f.station_name = ""; }, kPsdStationNameMissing},
        {[](Feeder& f) { f.station_name = "elsewhere"; }, kPsdStationNotFound},
        {[](Feeder& f) { f.bay_name = "busbar bay"; }, kPsdBayUnfitForFeeder},
        {[](Feeder& f) { f.bay_name = "busbar bay", f.station_name = "B"; }, kPsdBayNotFound},
        {[](Feeder& f) { f.data.nominal_current = 0.5F; }, kPsdNominalCurrentTooLow},
        {[](Feeder& f) { f.name = "f"; }, kPsdDuplicateNode},
    };
    for (auto const& [spoil, status] : cases) {
        Feeder feeder{.name = "G", .label = "G", .network_name = "N", .station_name = "A", .data = {400}};
        spoil(feeder);
        EXPECT_EQ(PsdCreateFeeder(psd, feeder), status);
    }
    // One node and one feeder, both from F. The refusals have used up no id either, as G then gets
    // node 2.
    EXPECT_EQ(psd.nodes.size() + psd.feeders.size(), 2U);
    EXPECT_EQ(add_feeder("A", "G").node_id, 2U);
}

TEST_F(Creation, AFullTableTakesNoMore) {
    for (int i = 0; i <= 100; ++i) {
        // The first 100 regions fit and the next is refused. They all carry the same label, so
        // only their names have to differ.
        EXPECT_EQ(PsdCreateRegion(psd, {std::to_string(i), "region"}), i < 100 ? kOk : kPsdTooManyRegions);
    }
    EXPECT_EQ(psd.regions.back().id, 100U);
}

TEST_F(Creation, NamesAreUniqueWithinTheirParentAsTheyAreStored) {
    created(PsdCreateNetwork(psd, {.name = "M", .label = "M", .data = {.voltage_level = std::string(100, 'v')}}));
    // The voltage level of 100 characters is stored cut to 63 and is found by that form.
    EXPECT_NE(PsdFindNetworkByVoltageLevel(psd, std::string(63, 'V')), nullptr);
    auto const node = [&](char const* network, std::string const& name) {
        return PsdCreateNode(psd, {.name = name, .node_kind = PsdNodeKind::kNode, .network_name = network});
    };
    std::string const longest(63, 'n');
    EXPECT_EQ(node("N", longest + "1"), kOk);
    EXPECT_EQ(node("M", longest + "1"), kOk);
    // Both names are cut to the same 63 characters, so they collide in network N. The same name in
    // network M was no conflict.
    EXPECT_EQ(node("N", longest + "2"), kPsdDuplicateNode);

    add_section("S", "P", "Q");
    // Loads and line sections share their names within a network, so "s" collides with section S.
    EXPECT_EQ(PsdCreateLoad(psd, {.name = "s", .network_name = "N", .node_name = "P"}), kPsdDuplicateLoad);
    // P exists in N only, and nodes are looked up in the section's own network.
    EXPECT_EQ(PsdCreateLineSection(psd, {.name = "S", .network_name = "M", .node1_name = "P"}), kPsdNodeNotFound);
}

TEST_F(Creation, AnElementGetsTheBayOfItsOwnStation) {
    add_bay("A", "B1");
    add_bay("B", "B1");
    // Both stations have a bay B1; the first match by name alone would be the one in A.
    EXPECT_EQ(add_feeder("B", "F", "B1").node->bay, &psd.bays[1]);
    created(PsdCreateLoad(psd, {.name = "L", .label = "L", .network_name = "N", .node_name = "F"}));
    // The load names no bay and takes that of the node to which it is connected.
    EXPECT_EQ(psd.loads.back().branch->bay, &psd.bays[1]);
}

TEST_F(Creation, VersionLinksSurviveTheSortById) {
    created(PsdCreateConfigurationVersion(psd, {.id = 9, .source_type = "EXCEL"}));
    created(PsdCreateLine(
        psd, {.name = "L", .label = "L", .bookkeeping = {.creation_version_id = 9, .update_version_id = 8}}));
    std::size_t position = 0;
    // Version 7 is placed between 1 and 9 and pushes 9 along. The line's link must still lead to
    // version 9, while its reference to the unknown version 8 has been left null.
    created(PsdCreateConfigurationVersion(psd, {.id = 7, .source_type = "KADEL"}, &position));
    EXPECT_EQ(position, 1U);
    EXPECT_EQ(id_of(psd.lines.back().creation_version), 9U);
    EXPECT_EQ(psd.lines.back().update_version, nullptr);
    // Version 7 is left out because nothing refers to it.
    EXPECT_THAT(PsdCollectUsedVersionIds(psd), testing::ElementsAre(1, 9));
    EXPECT_EQ(PsdCreateConfigurationVersion(psd, {.source_type = "excel"}), kPsdDuplicateConfigurationVersion);
}

TEST_F(Creation, OnlyClarkesComponentsHaveASecondModeOfTheirOwn) {
    for (auto const& [transformation, r2] :
         {std::pair{PsdModalTransformation::kFortescue, 1.0F}, {PsdModalTransformation::kClarkeB, 2.0F}}) {
        // Both definitions ask for r1 = 1 and r2 = 2. Under Fortescue the second mode takes the
        // value of the first, so r2 becomes 1; under Clarke it keeps its 2.
        created(PsdCreateLineSection(psd, {.name = std::to_string(r2),
                                           .network_name = "N",
                                           .data = {.modal_transformation = transformation, .r1 = 1, .r2 = 2}}));
        EXPECT_EQ(psd.line_sections.back().r2, r2);
    }
}

TEST_F(Creation, AChannelLooksInItsOwnStationFirstAndSurvivesAMiss) {
    add_feeder("A", "FA");
    add_feeder("B", "FB");
    for (auto& node : psd.nodes) node.label = "Line 1";
    // The labels were assigned directly, so the lookup by label has to be told.
    psd.keys_changed();
    add_device("B", "R");
    // Both nodes have this label and FA was created first, but the device stands in station B, so
    // FB is taken. On the next line the busbar name settles it, even for a node in the other
    // station.
    EXPECT_STREQ(name_of(add_analog("R", "1", {.feeder_label = "Line 1"}).monitored_node), "FB");
    EXPECT_STREQ(name_of(add_analog("R", "2", {.node_label = "Line 1", .busbar_name = "FA"}).monitored_node), "FA");
    EXPECT_EQ(log.lines(), "");
    EXPECT_EQ(add_analog("R", "3", {.network_name = "M", .node_name = "FA"}).monitored_node, nullptr);
    EXPECT_EQ(log.detail_of(kPsdObjectNotFound), "Node not found: network='M', name='FA'");
    // The channel with the unknown node was created all the same, only without a link, so its key
    // is now taken.
    EXPECT_EQ(PsdCreateAnalogChannel(psd, {"r", PsdChannelKeyType::kComtradeAnalogNumber, "3"}),
              kPsdDuplicateAnalogChannel);
    EXPECT_EQ(PsdCreateBinaryChannel(psd, {.device_name = "other"}), kPsdDeviceNotFound);
}

TEST_F(Lookup, FoldsOnlyAsciiLettersAndGivesTheFirstMatch) {
    add_bay("A", "Feld \304");
    add_bay("B", "FELD \304");
    EXPECT_EQ(PsdFindBayByName(psd, "feld \304"), &psd.bays[0]);
    EXPECT_EQ(PsdFindBayByStationAndLabel(psd, "b", "feld \304"), &psd.bays[1]);
    // In Latin-1 the two bytes are the upper and lower case of one letter. They stay different,
    // because folding stops at ASCII.
    EXPECT_EQ(PsdFindBayByName(psd, "feld \344"), nullptr);
}

TEST_F(Lookup, KeysMatchWithoutTheBlanksAroundThem) {
    PsdDevice const& zero = add_device("A", "0");
    PsdDevice const& padded = add_device("A", "R ");
    PsdAnalogChannel const& channel = add_analog("0", " U1");
    auto const by_id = PsdDeviceKeyType::kComtradeRecDevId;
    // Blanks are ignored on both sides, a tab included: the stored "R " is found as " r" below. A
    // key of blanks alone matches nothing, and blanks inside a key count.
    for (char const* key : {"0", " 0", "0  ", "\t0"}) EXPECT_EQ(PsdFindDeviceByKey(psd, by_id, key), &zero) << key;
    EXPECT_EQ(PsdFindDeviceByKey(psd, by_id, " r"), &padded);
    EXPECT_EQ(PsdFindDeviceByKey(psd, by_id, "  "), nullptr);
    EXPECT_EQ(PsdFindDeviceByKey(psd, by_id, "0 0"), nullptr);
    auto const by_name = PsdChannelKeyType::kComtradeAnalogNumber;
    EXPECT_EQ(PsdFindAnalogChannelByDeviceNameAndKey(psd, "0", by_name, "u1 "), &channel);
    EXPECT_EQ(PsdFindAnalogChannelByKey(psd, zero, by_name, "U1"), &channel);
}

TEST_F(Lookup, AParentThatIsGivenMustMatch) {
    PsdFeeder const& feeder = add_feeder("A", "F");
    EXPECT_EQ(PsdFindFeederByNetworkAndName(psd, std::nullopt, "F"), &feeder);
    // An absent network means any network, while an empty name is a condition that no feeder here
    // meets. PsdFindNode differs: its empty arguments are skipped.
    EXPECT_EQ(PsdFindFeederByNetworkAndName(psd, "", "F"), nullptr);
    EXPECT_EQ(PsdFindNode(psd, "A", "", "", "F"), feeder.node);
    EXPECT_EQ(PsdFindNode(psd, "A", "M", "F", ""), nullptr);
    add_section("S");
    EXPECT_EQ(PsdFindLineSectionByLineAndName(psd, "", "S"), nullptr);
}

TEST_F(Lookup, FindsEveryRecordOfAGrowingTable) {
    for (int i = 0; i < 500; ++i) {
        PsdLineSection const& section = add_section("S" + std::to_string(i));
        // Searching after each insertion shows that lookups keep up with the table. The name
        // belongs to a section from about halfway back, so older entries are tested too.
        ASSERT_EQ(PsdFindLineSectionById(psd, section.branch_id), &section);
        ASSERT_EQ(PsdFindLineSectionByName(psd, "s" + std::to_string(i / 2)), &psd.line_sections[i / 2]);
    }
}

TEST_F(Lookup, ReferencesKeepTheirMeaningInFiles) {
    created(PsdCreateStation(psd, {.name = "North", .label = "North station"}));
    // The stored spelling replaces the one given, and the wildcard and the word for no station are
    // kept apart. A name that matches nothing yields an empty text.
    for (auto const& [name, written] :
         {std::pair{"north", "North"}, {"*", "*"}, {"nowhere", "NoStation"}, {"misspelt", ""}}) {
        EXPECT_STREQ(PsdPlaceholderName(PsdResolveObjectReference(psd, name, PsdObjectType::kStation)), written);
    }
    EXPECT_EQ(PsdObjectTypeDisplayName(psd, PsdObjectType::kStation, 3, true, false), "{|Station|} North station");
    // There is no feeder with id 3, which gives a question mark; an unknown object type gives
    // nothing at all.
    EXPECT_EQ(PsdObjectTypeDisplayName(psd, PsdObjectType::kFeeder, 3, false, true), "?");
    EXPECT_EQ(PsdObjectTypeDisplayName(psd, PsdObjectType{999}, 3, true, true), "");
}

TEST_F(Lookup, SortingByNameGroupsBaysByStationAndLeavesTheTableAlone) {
    add_bay("B", "1");
    add_bay("A", "a");
    add_bay("A", "_");
    PsdSetSortMode(psd, PsdSortMode::kByName);
    sort_all(psd);
    // Station comes before name, so both bays of A precede that of B. The underscore sorts before
    // "a", which holds when letters are compared in lower case.
    EXPECT_THAT(psd.sort_indexes.bays, testing::ElementsAre(&psd.bays[2], &psd.bays[1], &psd.bays[0]));
    EXPECT_TRUE(psd.sorted);
    add_bay("B", "2");
    // A new bay makes the indexes out of date, so they must be sorted again before use.
    EXPECT_FALSE(psd.sorted);
}

}  // namespace
}  // namespace qxeva::test
