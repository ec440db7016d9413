#include "psd_io/tova/tova_import.hpp"

#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>

#include "numerics/angles.hpp"
#include "platform/files.hpp"
#include "psd/lookup.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tova/status_codes.hpp"
#include "psd_io/tova/tova_database.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/small_station.hpp"

namespace qxeva {
namespace {

using testing::ElementsAre;

struct TovaImport : testing::Test {
    Status import(std::string const& more = "") { return import({}, more); }

    /// The sample with passages replaced and more behind it.
    Status import(std::initializer_list<std::pair<std::string, std::string>> changes, std::string const& more = "") {
        std::string sample = test::contents(test::source_path("fuzz/corpus/tova_database/feeder.txt"));
        // The changes are applied one after the other, each to the first occurrence in the text as
        // changed so far. A passage that is not found makes replace throw, because find then
        // returns npos.
        for (auto const& [from, to] : changes) sample.replace(sample.find(from), from.size(), to);
        return import_tova(psd, directory.write("topology.txt", sample + more));
    }

    // Gives the names of node 1 and node 2 in that order, so a branch built the wrong way round
    // fails the comparison as well. An unknown branch gives "missing" and no null access.
    std::string ends_of(char const* branch_name) const {
        auto const* branch = PsdFindBranchByName(psd, branch_name);
        return branch != nullptr ? branch->node1->name + " " + branch->node2->name : "missing";
    }

    test::TempDirectory directory;
    test::MessageLog log{4};
    // The import completes a feeder that exists already, so the description has to start with one,
    // here F1.
    Psd psd = test::small_station();
};

TEST_F(TovaImport, ANameEndsAtANulWithAWordAndTwoThatItMakesOneAreNotBothRead) {
    using namespace std::string_literals;
    ASSERT_EQ(import({{"CREER NOEUD N3", "CREER NOEUD N2\0b"s}}), kOk);
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING), testing::HasSubstr("name holds a NUL character: \"N2\" is taken"));
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING),
                testing::HasSubstr("is that of the record of line 10, so this record is left out"));
}

TEST_F(TovaImport, AValueThatIsNotReadAgainAndAgainIsSaidOnceWithItsCount) {
    std::string sections;
    for (int i = 0; i < 3000; ++i) sections += "CREER TRONCON\n\tRES=x\n";
    ASSERT_EQ(import(sections), kOk);
    // One message for the first value and one for the other 2999 together.
    EXPECT_EQ(log.count(kPsdValueNotRead), 2) << log.lines(QX_SEVERITY_WARNING);
    std::string const first =
        directory.path("topology.txt") + ", line " +
        std::to_string(std::ranges::count(test::contents(directory.path("topology.txt")), '\n') - 2 * 3000 + 4);
    EXPECT_EQ(log.all.back().detail, "2999 more values of RES that are not read, the first at " + first);
}

TEST_F(TovaImport, BuildsARadialFeederThatEndsAtTheBusbar) {
    ASSERT_EQ(import(), kOk);
    EXPECT_EQ(log.lines(QX_SEVERITY_WARNING), "");
    // A connected network without rings has one branch fewer than it has nodes, so a branch too
    // many or a node left unconnected shows here.
    EXPECT_EQ(psd.switches.size() + psd.line_sections.size(), psd.nodes.size() - 1);
    EXPECT_EQ(PsdFindNodeByName(psd, "BUS"), nullptr);
    for (auto const& node : psd.nodes) EXPECT_STREQ(name_of(node.line), "F1") << node.name;

    // The name tells where a part lies in its segment: S1 is the switch at node 1, T0 the point
    // behind it, and the numbers count the sections. TRUNK runs F1, T0, T1, T2, N2.
    EXPECT_EQ(ends_of("TRUNK/S1"), "F1 TRUNK/T0");
    EXPECT_EQ(ends_of("TRUNK/1"), "TRUNK/T0 TRUNK/T1");
    EXPECT_EQ(ends_of("TRUNK/3"), "TRUNK/T2 N2");
    // SPUR is reached from its node 2, so its switch S2 comes first in the walk and its points are
    // met in descending order.
    EXPECT_EQ(ends_of("SPUR/S2"), "N2 SPUR/T1");
    EXPECT_TRUE(PsdFindSwitchByName(psd, "TRUNK/S1")->normally_open);
    EXPECT_EQ(PsdFindBranchByName(psd, "TRUNK/S1")->switch_type(), PsdSwitchType::kCircuitBreaker);
    EXPECT_EQ(PsdFindBranchByName(psd, "SPUR/S2")->switch_type(), PsdSwitchType::kUndefined);

    // Positions follow the lengths in metres: the 100 m of the first section lead to x = 1100, and
    // T2 lies another 300 m on.
    EXPECT_FLOAT_EQ(PsdFindNodeByName(psd, "TRUNK/T1")->x, 1100);
    EXPECT_FLOAT_EQ(PsdFindNodeByName(psd, "TRUNK/T2")->x, 1400);
    EXPECT_FLOAT_EQ(PsdFindNodeByName(psd, "SPUR/T1")->x, 2000) << "the walk enters this segment at its node 2";
    EXPECT_EQ(PsdFindNodeByName(psd, "N2")->label, "Mill");
}

TEST_F(TovaImport, DerivesLineParametersAndLoads) {
    ASSERT_EQ(import(), kOk);
    for (auto const& section : psd.line_sections) {
        // 1 / sqrt(l1 * c1) is the speed of a wave along the line, in km/s because both values are
        // per kilometre. It has to come out just below the speed of light on every section, which
        // ties c1 to l1.
        EXPECT_NEAR(1 / std::sqrt(double{section.l1} * section.c1), 297'000, 5) << section.branch->name;
    }
    auto const& overhead = *PsdFindLineSectionByName(psd, "TRUNK/1");
    // The file gives 100 m and the description holds kilometres.
    EXPECT_FLOAT_EQ(overhead.length, 0.1F);
    EXPECT_FLOAT_EQ(overhead.r0, 0.5F);
    // The product is the reactance at 50 Hz: 1.4 ohms per km, divided by 2 * pi * 50 = 314.16,
    // give an l0 of about 4.46 mH per km.
    EXPECT_NEAR(overhead.l0 * angular_frequency(50), 1.4, 1e-6);
    EXPECT_FLOAT_EQ(overhead.c0, 5e-9F);
    // Read from reactances, so that they stay the same ohms at another frequency that the records show.
    EXPECT_EQ(overhead.l_from_reactance, (std::array{true, true, false}));
    EXPECT_EQ(overhead.c_from_susceptance, (std::array{false, false, false}));
    EXPECT_FLOAT_EQ(PsdFindLineSectionByName(psd, "SPUR/1")->r0, 0.3F);

    ASSERT_EQ(psd.loads.size(), 2U);
    // Both values belong to 12.5 kVA at a power factor of 0.9: 12,500 * 0.9 = 11,250 W, and 12,500
    // * sqrt(1 - 0.81) = 5448.6 var.
    EXPECT_NEAR(psd.loads[0].active_power, 11'250, 0.1);
    EXPECT_NEAR(psd.loads[0].reactive_power, 5448.6, 0.1);
    EXPECT_EQ(psd.loads[1].branch->name, "N2:1");
    EXPECT_EQ(psd.loads[1].branch->load_type(), PsdFeederType::kCapacitor);
}

TEST_F(TovaImport, ASecondImportOnlyWarns) {
    ASSERT_EQ(import(), kOk);
    auto const branches = psd.branches.size();
    // Runs on the description that the first import has filled, so the objects of the sample meet
    // themselves.
    ASSERT_EQ(import(), kOk);
    EXPECT_EQ(psd.branches.size(), branches);
    // One message for each kind of object, although several nodes and branches recur.
    EXPECT_THAT(log.codes(), ElementsAre(kPsdDuplicateNode, kPsdDuplicateBranch, kPsdDuplicateLoad));
}

TEST_F(TovaImport, TakesRingsLoneSwitchesLongNamesAndCrLf) {
    std::string const long_name(200, 'x');
    // The long segment closes a ring from N3 back to F1 and uses CR LF amid lines that end in a
    // line feed. GATE has a switch but no section, and its last line has no line end, yet its OC2
    // is still read, as the switch GATE/S2 shows.
    ASSERT_EQ(import("CREER SEGMENT " + long_name + "\r\n\tN-1=N3\r\n\tN-2=F1\r\nCREER TRONCON\r\nCREER TRONCON\r\n" +
                     "CREER NOEUD N4\nCREER CHARGE\n\tCOS=1.5\nCREER SEGMENT GATE\n\tN-1=N3\n\tN-2=N4\n\tOC2=DRR"),
              kOk);
    EXPECT_THAT(log.codes(), ElementsAre(kPsdTextNotRead, kPsdFileCutShort)) << log.lines(QX_SEVERITY_WARNING);
    // The long segment adds two sections and GATE adds none.
    EXPECT_EQ(psd.line_sections.size(), 6U);
    EXPECT_EQ(ends_of("GATE/S2"), "N4 GATE/T0");
    // No reactive power can be derived from COS=1.5, since 1 - 1.5 * 1.5 is negative, and the load
    // gets 0.
    EXPECT_EQ(psd.loads.back().reactive_power, 0);
}

// The comment line has exactly the given length, semicolon included. If it were read in pieces,
// the rest would no longer begin with a semicolon and would count as a line of its own.
TEST_F(TovaImport, ReadsLongLinesWholeSoACommentChangesNoValue) {
    for (std::size_t const length : {300, 511, 512, 1100}) {
        // On the description of the previous pass the import would find duplicates, and the checks
        // would see the old values.
        psd = test::small_station();
        ASSERT_EQ(import({{"\tLON(m)=100", ';' + std::string(length - 1, '-') + "\n\tLON(m)=100"}}), kOk);
        EXPECT_FLOAT_EQ(PsdFindLineSectionByName(psd, "TRUNK/1")->length, 0.1F) << length;
        EXPECT_FLOAT_EQ(PsdFindLineSectionByName(psd, "TRUNK/1")->r1, 0.2F) << length;
        EXPECT_EQ(log.lines(QX_SEVERITY_WARNING), "");
    }
}

TEST_F(TovaImport, SaysWhatItCannotTakeAsItStands) {
    // With a digit behind them the names have 64 characters; cut to 63 they are the same, so the
    // second record is left out.
    std::string const alike(63, 'N');
    ASSERT_EQ(
        import({{"RES=0.2", "RES=nan"}, {"REA=0.4", "REA=1e308"}, {"COY=500\nCREER NOEUD N2", "Coy=5\nCREER NOEUD N2"}},
               "CREER NOEUD " + alike + "1\n\tLIB=First\nCREER NOEUD " + alike + "2\n\tLIB=Second\nCREER CHARGE\n"),
        kOk);
    EXPECT_THAT(log.codes(), ElementsAre(kPsdValueNotRead, kPsdValueNotRead, kPsdValueNotRead, kPsdTextNotRead,
                                         kPsdTextNotRead, kPsdTextNotRead))
        << log.lines(QX_SEVERITY_WARNING);
    EXPECT_THAT(log.detail_of(kPsdValueNotRead),
                testing::EndsWith("topology.txt, line 9: the key Coy is read only when written COY"));
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING), testing::HasSubstr("line 33: RES=nan"));
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING), testing::HasSubstr("line 34: REA=1e308"));
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING),
                testing::HasSubstr(
                    "line 53: the name, as its field of 63 characters takes it, is that of the record of line 51"));
    // A value that is not read leaves 0 and does not end the import.
    EXPECT_FLOAT_EQ(PsdFindLineSectionByName(psd, "TRUNK/1")->r1, 0.0F);
    EXPECT_FLOAT_EQ(PsdFindNodeByName(psd, "F1")->y, 0);
    // Read once more without the import, to see the records themselves: the second LIB must not
    // have overwritten the label of the first node.
    TovaDatabase database;
    ASSERT_EQ(tova_load_description(database, directory.path("topology.txt")), kOk);
    EXPECT_EQ(database.nodes.back().label, "First");
    // The load follows a record that was left out and must not go to the node before it. Its node
    // name is one character longer than a name can be, so it matches none.
    EXPECT_EQ(database.loads.back().node_name, std::string(kPsdNameLength + 1, '?')) << "belongs to no node";

    EXPECT_EQ(import("CREER NOEUD N9"), kOk);
    EXPECT_THAT(log.detail_of(kPsdFileCutShort),
                testing::EndsWith("topology.txt ends inside its line 51, which has no line end"));
    platform::make_directory(directory.path("folder"));
    EXPECT_EQ(import_tova(psd, directory.path("folder")), kTovaCannotOpen);
    EXPECT_THAT(log.detail_of(kTovaCannotOpen), testing::EndsWith("folder: it is a folder"));
}

TEST_F(TovaImport, PostsAFeederThatIsCutOffAndKeepsItsWholeSegments) {
    // The status stays kOk, so the message is what tells the caller that the feeder is incomplete.
    // TRUNK is kept up to N2, while the switch of SPUR is not built.
    EXPECT_EQ(import("CREER TRONCON\n\tNAT=ARRIVEE\n"), kOk);
    EXPECT_THAT(log.lines(), testing::HasSubstr("Feeder F1 is incomplete"));
    EXPECT_EQ(ends_of("TRUNK/3"), "TRUNK/T2 N2");
    EXPECT_EQ(ends_of("SPUR/S2"), "missing");
}

TEST_F(TovaImport, LeavesANamesakeInAnotherNetworkAlone) {
    PsdCreateNetwork(psd, {.name = "N10", .label = "10 kV"});
    for (auto const* network : {"N10", "N20"}) {
        // The name N2 now exists in both networks, so the checks below look it up together with
        // its network. The import has to take the node in N20 and leave the one in N10 without a
        // line.
        PsdCreateNode(psd, {.name = "N2", .node_kind = PsdNodeKind::kNode, .network_name = network});
    }
    ASSERT_EQ(import(), kOk);
    EXPECT_EQ(PsdFindNodeByNetworkAndName(psd, "N10", "N2")->line, nullptr);
    EXPECT_NE(PsdFindNodeByNetworkAndName(psd, "N20", "N2")->line, nullptr);
}

TEST_F(TovaImport, RefusesWhatItCannotComplete) {
    // LINK ties N3 to a second feeder node, F9, which the description does not have. The import
    // then builds no branch at all, not even those of F1, and still returns kOk.
    EXPECT_EQ(import("CREER NOEUD F9\n\tTYP=DEPART\nCREER SEGMENT LINK\n\tN-1=N3\n\tN-2=F9\n"), kOk);
    EXPECT_EQ(log.detail_of(kTovaUnknownFeederNode), "F9");
    EXPECT_TRUE(psd.branches.empty());
    EXPECT_EQ(import_tova(psd, directory.path("absent")), kTovaCannotOpen);
    EXPECT_THAT(log.detail_of(kTovaCannotOpen), testing::EndsWith(directory.path("absent") + ": it does not exist"))
        << "the file, not a function";
    // An empty description has no feeder, and the unchanged sample is refused with a status of its
    // own.
    psd = {};
    EXPECT_EQ(import(), kTovaNoFeederToComplete);
}

}  // namespace
}  // namespace qxeva
