/*
 * Checks the binary form of a description: where fields lie, what loading restores, and how
 * damaged, oversized or unwritable files are handled. Most tests start from one saved file that
 * holds a single record in each table, overwrite a few bytes of it, load the result and look at
 * the description and the log. Saving and loading share one path in the temporary directory, so
 * that path holds whatever was written last.
 */
#include "psd_io/binary/binary_file.hpp"

#include <cstring>

#include <gmock/gmock.h>

#include "platform/bytes.hpp"
#include "psd/check.hpp"
#include "psd/lookup.hpp"
#include "psd_io/status_codes.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

// Serves the tables whose records have an id and a name; the others are appended directly. The
// returned reference lets a caller set one more field in the same statement.
template <typename Record>
Record& add(PsdTable<Record>& table, std::uint32_t id, char const* name) {
    Record& record = table.append({});
    record.id = id;
    record.name = name;
    return record;
}

/// One record in every table, linked to one another.
Psd one_of_each() {
    // Links are pointers into the tables of this object, so a record is appended before those that
    // point at it. The fractions, such as 0.0625 and 2.5, are exact in binary and can be compared
    // without a tolerance after the round trip.
    Psd psd;
    auto const* version = &psd.configuration_versions.append({.id = 9, .source_type = "USER"});
    auto const* region = &add(psd.regions, 2, "North");
    add(psd.spots, 3, "Hill").region = region;
    add(psd.families, 4, "Operator").update_version = version;
    add(psd.stations, 5, "A").spot = &psd.spots[0];
    add(psd.bays, 6, "B1").station = &psd.stations[0];
    add(psd.cubicles, 7, "C").flags = -1;
    add(psd.lines, 8, "L").obsolete = true;
    add(psd.networks, 9, "N").telecontrol_frequency = 175;
    PsdNode& node = add(psd.nodes, 10, "F");
    node.network = &psd.networks[0];
    node.y = 2.5F;
    PsdBranch& branch = add(psd.branches, 11, "Q0");
    branch.network = node.network;
    branch.node2 = &node;
    // A branch carries its far end twice, as a pointer and as an id, and both are set to agree.
    branch.node2_id = node.id;
    psd.busbars.append({{node.id, &node}});
    psd.feeders.append({{node.id, &node}, {.grounding_x = 12}});
    psd.switches.append({{branch.id, &branch}, {.maximum_break_time = 0.0625F}});
    psd.loads.append({{branch.id, &branch}, {.load_code = 7}});
    psd.line_sections.append({{branch.id, &branch}, {.c1 = 0.5F}});
    add(psd.section_couplings, 12, "M").l0m = 0.25F;
    PsdDevice& device = add(psd.devices, 13, "R1");
    device.sync_rate = PsdSyncRate::kContinuously;
    // Assigns from right to left, so both channels point at the same device.
    psd.analog_channels.append({}).device = psd.binary_channels.append({}).device = &device;
    psd.analog_channels[0].decimal_steps = 3;
    psd.binary_channels[0].monitored_device = &device;
    PsdRelationship& right = psd.relationships.append({});
    right.object1 = {PsdObjectType::kFamily, false, nullptr, PsdReferenceScope::kAll};
    right.object2 = {PsdObjectType::kDevice, true, &device};
    return psd;
}

class BinaryDescription : public ::testing::Test {
protected:
    std::string saved(Psd const& description) {
        EXPECT_EQ(PsdSaveBinary(description, path), kOk);
        return test::contents(path);
    }

    Status load(std::string_view file) { return PsdLoadBinary(psd, directory.write("psd.bin", file), false); }

    /// Where a field of a table's one record lies in the file of `one_of_each`.
    static std::size_t at(std::string_view table, std::size_t offset) {
        // The file starts with a header of 128 bytes; then each table has a count of 4 bytes
        // followed by its records. As every table here holds one record, the next table starts 4 +
        // record_size further on. The result holds just for files laid out like one_of_each, and a
        // name that matches no table gives 0.
        std::size_t start = 128;
        std::size_t found = 0;
        Psd const tables;
        for_each_table(tables, [&](auto const&, PsdTableFacts facts) {
            if (facts.name == table) found = start + 4 + offset;
            start += 4 + facts.record_size;
        });
        return found;
    }

    template <typename Number>
    Number field(std::string_view table, std::size_t offset) {
        return platform::ByteReader{std::string_view{bytes}.substr(at(table, offset))}.read<Number>();
    }

    /// The file with some bytes replaced.
    std::string with(std::size_t position, std::string_view other) {
        // Works on a copy and replaces as many bytes as it inserts, so all later offsets stay
        // valid.
        return std::string{bytes}.replace(position, other.size(), other);
    }

    test::MessageLog log;
    // The order of these members matters: the initializer of bytes calls saved(), which needs
    // directory and path to exist already.
    test::TempDirectory directory;
    std::string path = directory.path("psd.bin");
    std::string bytes = saved(one_of_each());
    Psd psd;
};

TEST_F(BinaryDescription, FieldsLieAtTheirFixedOffsets) {
    // An empty description is the header and 21 counts: 128 + 21 * 4 = 212. The other 7392 bytes
    // of the full file are its 21 records.
    EXPECT_EQ(saved({}).size(), 212U);
    EXPECT_EQ(bytes.size(), 7604U);
    EXPECT_EQ(field<std::uint32_t>("families", 336), 9U);
    // A link is stored as the id of its target, here 13 for device R1.
    EXPECT_EQ(field<std::uint32_t>("relationships", 20), 13U);
    EXPECT_EQ(field<std::uint32_t>("stations", 200), 3U);
    EXPECT_EQ(field<std::int32_t>("cubicles", 328), -1);
    EXPECT_EQ(field<std::uint8_t>("lines", 329), 1);
    EXPECT_EQ(field<float>("networks", 288), 175);
    EXPECT_EQ(field<float>("nodes", 224), 2.5F);
    EXPECT_EQ(field<std::uint32_t>("branches", 212), 10U);
    EXPECT_EQ(field<float>("feeders", 32), 12);
    EXPECT_EQ(field<float>("switches", 224), 0.0625F);
    EXPECT_EQ(field<std::uint16_t>("loads", 24), 7);
    EXPECT_EQ(field<float>("line sections", 172), 0.5F);
    EXPECT_EQ(field<float>("section couplings", 212), 0.25F);
    EXPECT_EQ(field<std::uint16_t>("devices", 922), 5);
    EXPECT_EQ(field<std::uint16_t>("analog channels", 504), 3);
    EXPECT_EQ(field<std::uint32_t>("binary channels", 404), 13U);
}

TEST_F(BinaryDescription, LoadingRestoresRecordsLinksAndCounters) {
    // The path still holds the file saved while the fixture was set up.
    ASSERT_EQ(PsdLoadBinary(psd, path, true), kOk);
    EXPECT_EQ(saved(psd), bytes);
    EXPECT_EQ(psd.relationships[0].object2.object, PsdFindDeviceByName(psd, "R1"));
    EXPECT_EQ(psd.switches[0].branch->node2->network, &psd.networks[0]);
    // The counters take up the ids found in the file, so that new records can go on from there.
    EXPECT_EQ(std::tuple(psd.last_node_id, psd.last_branch_id, psd.last_coupling_id), std::tuple(10, 11, 12));
    EXPECT_EQ(psd.bytes_allocated, 55'628'600U);
    EXPECT_TRUE(psd.sorted);
    EXPECT_EQ(psd.sort_mode, PsdSortMode::kNone);
}

TEST_F(BinaryDescription, ABadHeaderLeavesTheDescriptionAndLaterDamageEmptiesIt) {
    // Changed bytes at 20 do not matter, and this load fills psd. The next three attempts fail in
    // the header or earlier and must leave that content, which the node count shows.
    ASSERT_EQ(load(with(20, "anything")), kOk);
    EXPECT_EQ(PsdLoadBinary(psd, directory.path("absent"), false), kPsdCannotOpenBinaryFile);
    EXPECT_EQ(load(with(11, "3")), kPsdWrongSignature);
    EXPECT_EQ(load(bytes.substr(0, 127)), kPsdBinaryFileDamaged);
    EXPECT_EQ(psd.nodes.size(), 1U);

    // Cuts the file at many places behind the header, the first time right after it, so that no
    // count is left to read.
    for (std::size_t length = 128; length < bytes.size(); length += 25) {
        ASSERT_EQ(load(bytes.substr(0, length)), kPsdBinaryFileDamaged) << length;
    }
    // The first position is the record count in front of the nodes; the others lie inside records.
    for (auto const position : {at("nodes", 0) - 4, at("nodes", 200), at("branches", 216), at("feeders", 4),
                                at("loads", 4), at("binary channels", 136)}) {
        EXPECT_EQ(load(with(position, "\xFF\xFF\xFF\xFF")), kPsdBinaryFileDamaged) << position;
        EXPECT_TRUE(psd.regions.empty());
    }
}

TEST_F(BinaryDescription, LooseEndsAreTiedOff) {
    // Fills all 64 bytes of the name and so leaves no terminator; 63 characters are read. The
    // damage below adds up in the same file, and the load must still succeed.
    bytes = with(at("regions", 4), std::string(64, 'x'));
    for (auto const position : {at("bays", 196), at("relationships", 20), at("feeders", 32), at("branches", 212)}) {
        bytes = with(position, "\xFF\xFF\xFF\xFF");
    }
    ASSERT_EQ(load(bytes), kOk);
    EXPECT_EQ(psd.regions[0].name, std::string(63, 'x'));
    EXPECT_EQ(psd.bays[0].station, nullptr);
    EXPECT_EQ(psd.relationships[0].object2,
              (PsdObjectReference{PsdObjectType::kDevice, false, nullptr, PsdReferenceScope::kNone}));
    // Four bytes of 0xFF are a NaN when read as a float, and it is replaced by 0.
    EXPECT_EQ(psd.feeders[0].grounding_x, 0);
    EXPECT_EQ(psd.branches[0].node2_id, 0U);
}

TEST_F(BinaryDescription, ASectionWithoutLengthIsNamedWithItsPlaceInTheFile) {
    constexpr std::size_t kLength = 136;
    struct Case {
        float stored;
        char const* said;
    };
    for (auto const& [stored, said] : {Case{-100, "Length=-100 km"}, Case{std::nanf(""), "Length=0 km"}}) {
        SCOPED_TRACE(said);
        std::string file = bytes;
        // Patches the raw float into the saved bytes, since a NaN could not be passed as text. It
        // is read as 0, hence "Length=0 km".
        std::memcpy(file.data() + at("line sections", kLength), &stored, sizeof stored);
        ASSERT_EQ(load(file), kOk);
        // Drops the messages of the load, so the detail below comes from the check, which still
        // knows the section's place in the file.
        log.clear();
        PsdCheckSectionLengths(psd);
        EXPECT_THAT(log.detail_of(kPsdLengthNotPositive),
                    testing::EndsWith(said + std::string{", "} + directory.path("psd.bin") + " / line section 1"));
    }
}

TEST_F(BinaryDescription, WhatPassesATablesCapacityIsLeftOutWithOneMessage) {
    Psd big;
    // The table itself takes 2000 stations; the limit of 700 applies when the file is read, and
    // 2000 - 700 = 1300 are refused.
    for (std::uint32_t id = 1; id <= 2000; ++id) add(big.stations, id, "S");
    for (std::uint32_t id = 1; id <= 101; ++id) add(big.networks, id, "N");
    PsdNode& kept = add(big.nodes, 1, "kept");
    kept.network = &big.networks[0];
    PsdNode& lost = add(big.nodes, 2, "lost");
    // Network 101 is past the limit of 100, so this node goes with it, and then the feeder on the
    // node. That feeder is saved first, which makes the kept one number 2 in the file although it
    // is number 1 in psd.
    lost.network = &big.networks[100];
    big.feeders.append({{lost.id, &lost}, {}});
    big.feeders.append({{kept.id, &kept}, {}});
    bytes = saved(big);

    ASSERT_EQ(load(bytes), kOk);
    EXPECT_EQ(psd.stations.size(), 700U);
    EXPECT_EQ(psd.stations.refused(), 1300U) << "for the answer's note";
    EXPECT_EQ(log.count(kPsdTooManyStations), 1);
    EXPECT_THAT(log.detail_of(kPsdTooManyStations),
                testing::EndsWith("only the first 700 of its 2000 stations are read"));
    EXPECT_EQ(psd.networks.size(), 100U);
    ASSERT_EQ(psd.nodes.size(), 1U);
    EXPECT_EQ(psd.nodes[0].name, "kept");
    ASSERT_EQ(psd.feeders.size(), 1U);
    EXPECT_EQ(psd.feeders[0].node, &psd.nodes[0]);
    EXPECT_THAT(psd.feeders[0].described_at, testing::EndsWith("psd.bin / feeder 2")) << "numbered as the file has it";
    EXPECT_EQ(log.count(kPsdBelongingLeftOut), 2) << "the node and its feeder";

    EXPECT_EQ(PsdSaveBinary(psd, path), kOk);
    ASSERT_EQ(PsdLoadBinary(psd, path, true), kOk);
    EXPECT_EQ(psd.stations.size(), 700U);
}

TEST_F(BinaryDescription, ASectionIsNamedByItsPlaceInTheFileWhenOneBeforeItIsLeftOut) {
    Psd big;
    for (std::uint32_t id = 1; id <= 101; ++id) add(big.networks, id, "N");
    // The branch in network 101 comes first and is left out with its section, so the one section
    // that remains must still be called the second.
    for (std::uint32_t const network : {101U, 1U}) {
        PsdBranch& branch = add(big.branches, network, "Q");
        branch.network = &big.networks[network - 1];
        big.line_sections.append({{branch.id, &branch}, {}});
    }
    ASSERT_EQ(load(saved(big)), kOk);
    ASSERT_EQ(psd.line_sections.size(), 1U);
    EXPECT_THAT(psd.line_sections[0].described_at, testing::EndsWith("psd.bin / line section 2"));
}

TEST_F(BinaryDescription, AFailedSaveIsReported) {
    EXPECT_EQ(PsdSaveBinary(psd, directory.path("absent/psd.bin")), kPsdCannotCreateFile);
    // On Linux this device can be opened, but writing to it fails for lack of space, which tells a
    // failed write from a failed creation.
    EXPECT_EQ(PsdSaveBinary(psd, "/dev/full"), kPsdWriteFailed);
}

}  // namespace
}  // namespace qxeva
