/*
 * Runs batch files of load, save, rename and check commands against a small description and looks
 * at the files they leave, the description and the messages. The fixture writes each batch text
 * into a folder of its own temporary directory, so that relative names in the commands can be seen
 * to resolve beside the batch file and not in the working directory. One test takes single command
 * lines apart without running them.
 */
#include "psd_io/batch/batch_file.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "psd_io/batch/batch_line.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tova/status_codes.hpp"
#include "support/files.hpp"
#include "support/host.hpp"
#include "support/message_log.hpp"
#include "support/small_station.hpp"

namespace qxeva::test {
namespace {

TEST(BatchLine, AFileNameMayHoldBlanksAndSoEndsOnlyAtAQuoteOrATab) {
    struct Case {
        char const* line;
        char const* file;
        char const* extra;
    };
    // Quotes or a tab end the name and let one further word follow, so "second" is dropped in the
    // first case. Without either, as in the third, DEVICES counts as part of the file name and no
    // extra is left.
    constexpr Case kCases[] = {
        {"load text \"my tables\\bays.txt\" first second", "my tables\\bays.txt", "first"},
        {"  load \t text bays.txt\tlabel", "bays.txt", "label"},
        {"save text devices.txt DEVICES", "devices.txt DEVICES", ""},
        {"load binary \"\"", "", ""},
        {"save", "", ""},
    };
    for (auto const& [line, file, extra] : kCases) {
        BatchLine const parsed = parse_batch_line(line);
        EXPECT_EQ(parsed.file, file) << line;
        EXPECT_EQ(parsed.extra, extra) << line;
    }
}

class BatchFile : public testing::Test {
protected:
    // Each call overwrites the same network/load.txt, so a test that runs twice keeps only the
    // last text.
    Status run(std::string_view text) { return PsdProcessBatchFile(psd, directory.write("network/load.txt", text)); }

    MessageLog log{3};
    TempDirectory directory;
    Psd psd = small_station();
};

TEST_F(BatchFile, LoadsTheDemoNetwork) {
    // Empties the small station first, so that the counts below come from the demo files alone.
    psd = {};
    ASSERT_EQ(PsdProcessBatchFile(psd, demo_description()), kOk);
    EXPECT_EQ(log.lines(), "");
    EXPECT_EQ(psd.feeders.size(), 2U);
    EXPECT_EQ(psd.analog_channels.size(), 14U);
}

TEST_F(BatchFile, RunsItsCommandsInOrderBesideItself) {
    directory.write("network/names.ini", "CHANGE_LABEL,STATION,\"A\",\"Renamed\"\r\n");
    // The order can be seen from the results: the binary file is saved before the renaming, the
    // XML after it, and loading the binary file again brings back the label "North". NAMES.INI
    // finds names.ini although the letter case differs.
    ASSERT_EQ(run("SAVE Binary before.bin\r\nrename ini NAMES.INI\r\nsave xml_v2 \"after renaming.xml\"\r\n"
                  "save text families.txt\tFAMILIES\r\nload binary before.bin\r\ncheck\r\n"),
              kOk);
    EXPECT_NE(contents(directory.path("network/after renaming.xml")).find("Renamed"), std::string::npos);
    EXPECT_TRUE(contents(directory.path("network/families.txt")).starts_with("PSD:2.0:FAMILIES"));
    EXPECT_EQ(psd.stations[0].label, "North");
    EXPECT_NE(log.trace.find("Saving PSD text file (families.txt), table FAMILIES\n"), std::string::npos);
}

TEST_F(BatchFile, TakesTheFileNameOfALongLineWhole) {
    // Three names of 170 characters and two slashes make 512 characters before the file name is
    // added, while each single name stays within the usual limit of 255.
    std::string const folder = std::string(170, 'a') + '/' + std::string(170, 'b') + '/' + std::string(170, 'c');
    std::filesystem::create_directories(directory.path("network/" + folder));
    ASSERT_EQ(run("save text " + folder + "/families.txt\tFAMILIES\n"), kOk);
    EXPECT_TRUE(contents(directory.path("network/" + folder + "/families.txt")).starts_with("PSD:2.0:FAMILIES"));
    EXPECT_EQ(log.codes(), std::vector<Status>{});
}

TEST_F(BatchFile, PassesOverCommentsInSilenceAndWarnsOfEachLineThatIsNoCommand) {
    ASSERT_EQ(run("; load text a\n%load text a\n! check\n\nload binary\nsave\nload nonsense a\nsave text a DEVICES\n"
                  "  \t\nlod text \"stations.txt\"\n"),
              kOk);
    EXPECT_EQ(log.codes(), std::vector<Status>(5, kPsdBatchLineNotRun));
    EXPECT_EQ(log.detail_of(kPsdBatchLineNotRun), directory.path("network/load.txt") + " / line 5: load binary");
    EXPECT_EQ(log.all.back().detail, directory.path("network/load.txt") + " / line 10: lod text \"stations.txt\"");
}

TEST_F(BatchFile, PostsAFailureAndGoesOn) {
    // Two of the three commands fail, yet the run returns kOk and last.xml is written. The percent
    // and dollar signs in the name must reach the message unchanged, which they would not if the
    // name were used as a format.
    ASSERT_EQ(run("load binary 100%s $table.bin\nsave rights missing/rights.xml\nsave xml last.xml\n"), kOk);
    EXPECT_EQ(log.detail_of(kPsdCannotOpenBinaryFile),
              "Loading PSD objects from binary file 100%s $table.bin: it does not exist");
    EXPECT_EQ(log.count(kPsdCannotCreateExport), 1);
    EXPECT_TRUE(is_well_formed_xml(directory.path("network/last.xml")));

    // Here it is the batch file itself that cannot be opened, and this does come back as the
    // status.
    EXPECT_EQ(PsdProcessBatchFile(psd, directory.path("absent.txt")), kPsdCannotOpenBatchFile);
    EXPECT_EQ(log.count(kPsdCannotOpenBatchFile), 1);
}

TEST_F(BatchFile, OfSeveralInOtherLetterCasesNoneIsTakenForTheOneNamed) {
    directory.copy_in("Load.txt", "save xml first.xml\n");
    EXPECT_EQ(PsdProcessBatchFile(psd, directory.path("LOAD.TXT")), kOk) << "the only other spelling";
    EXPECT_TRUE(platform::is_readable_file(directory.path("first.xml")));
    // Load.txt and load.txt now stand side by side, which needs a file system that tells letter
    // case apart. LOAD.TXT could mean either and is refused, while the exact spelling still works.
    directory.copy_in("load.txt", "save xml second.xml\n");
    EXPECT_EQ(PsdProcessBatchFile(psd, directory.path("LOAD.TXT")), kPsdCannotOpenBatchFile);
    EXPECT_EQ(PsdProcessBatchFile(psd, directory.path("load.txt")), kOk);
    EXPECT_TRUE(platform::is_readable_file(directory.path("second.xml")));
}

TEST_F(BatchFile, NamesAFolderGivenForAFile) {
    std::filesystem::create_directories(directory.path("network/folder"));
    ASSERT_EQ(run("load binary folder\nload text folder\nload tova folder\nload kadel folder\n"), kOk);
    // One code for each loader, in the order of the commands; all four appear because a failed
    // command does not end the run.
    for (Status const code : {kPsdCannotOpenBinaryFile, kPsdCannotOpenTable, kTovaCannotOpen, kPsdCannotOpenImport}) {
        EXPECT_TRUE(log.detail_of(code).ends_with("folder: it is a folder")) << code << ": " << log.detail_of(code);
    }
}

TEST_F(BatchFile, ExportsTheRightsOfEachFamily) {
    // The octal 364 is 244 in decimal, the character reference expected below; the ampersand,
    // quotes and angle brackets have to be escaped for the file to be well formed.
    PsdCreateFamily(psd, {.name = "R&D \"<Rh\364ne>\"", .label = "Operator"});
    PsdCreateFamily(psd, {.name = "Other", .label = "Other"});
    PsdCreateRelationship(psd, {.object1_name = psd.families[0].name,
                                .object1_type = PsdObjectType::kFamily,
                                .object2_name = "A",
                                .object2_type = PsdObjectType::kStation,
                                .relationship_type = PsdRelationshipType::kInclude,
                                .operation = PsdOperationType::kOperates});
    ASSERT_EQ(run("save rights rights.xml\n"), kOk);
    std::string const path = directory.path("network/rights.xml");
    EXPECT_TRUE(is_well_formed_xml(path));
    EXPECT_NE(contents(path).find(R"(ObjType="STATION" ObjName="A"/><RIGHT)"), std::string::npos);
    // The right was given for the station alone, so the entry for its bay B1 shows that the export
    // lists inherited rights too.
    EXPECT_NE(contents(path).find(R"(ObjType="BAY" ObjName="B1"/></RIGHTS>)"), std::string::npos);
    EXPECT_NE(contents(path).find("Rh&#244;ne"), std::string::npos);
    // A family without a right has no entry.
    EXPECT_EQ(contents(path).find("Other"), std::string::npos);
}

}  // namespace
}  // namespace qxeva::test
