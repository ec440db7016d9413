/*
 * Writes one power system description to XML through two exporters of the same signature,
 * PsdExportXmlV2 and PsdExportXmlTalvenConfig, and checks the documents, the returned statuses and
 * the posted messages. The fixture loads the description from an INI file and ties its feeders to
 * the first line. Its exported() helper writes to a single path in a temporary directory, so each
 * export replaces the document that the following XPath queries read. The tests alter the
 * description between exports, so the order of the steps within a test matters.
 */
#include <gmock/gmock.h>

#include "frame/base64.hpp"
#include "platform/clock.hpp"
#include "psd/creation.hpp"
#include "psd_io/pelta/pelta_ini.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/xml/config_tool_export.hpp"
#include "psd_io/xml/config_tool_ids.hpp"
#include "psd_io/xml/config_tool_properties.hpp"
#include "psd_io/xml/status_codes.hpp"
#include "psd_io/xml/xml_v2_export.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/xml_query.hpp"

namespace qxeva {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

struct XmlExports : testing::Test {
    XmlExports() {
        PsdLoadPeltaIni(psd, test::source_path("fuzz/corpus/pelta_ini/line.ini"));
        for (auto const& feeder : psd.feeders) psd.nodes.edit(*feeder.node).line = &psd.lines[0];
    }

    // Clears the log first, so that codes read afterwards belong to the latest export alone. The
    // document is returned as text and also stays at `path` for the XPath queries. The two
    // expectations are not fatal: the contents are returned even when the export failed.
    std::string exported(decltype(PsdExportXmlV2) write) {
        log.clear();
        EXPECT_EQ(write(psd, path), kOk);
        EXPECT_TRUE(test::is_well_formed_xml(path));
        return test::contents(path);
    }

    platform::FakeClock clock{1'000'000'000};
    test::TempDirectory directory;
    // Initialised from `directory`, so it has to be declared after it.
    std::string path = directory.path("export.xml");
    test::MessageLog log;
    Psd psd;
};

TEST_F(XmlExports, HostileTextsComeBackUnchanged) {
    std::string const text = test::kHostileLabel + "\364"s;
    // Byte \364 (F4) is the character U+00F4 in Latin-1, which UTF-8 writes as the two bytes
    // \303\264 (C3 B4). The description therefore holds single-byte text that the exporters must
    // convert as well as escape.
    std::string const in_utf8 = test::kHostileLabelUtf8 + "\303\264"s;
    psd.stations[0].name = psd.families[0].label = psd.analog_channels[0].label = text;
    for (auto& version : psd.configuration_versions) version.source_label = text;

    exported(PsdExportXmlV2);
    for (auto const* query :
         {"//STATION/@Name", "//BAY/@Station", "//FAMILY/@Label", "//ANALOG_CH/@Label", "//RELATION/@Obj2"}) {
        EXPECT_EQ(test::xml_query(path, query), in_utf8) << query;
    }
    exported(PsdExportXmlTalvenConfig);
    EXPECT_EQ(test::xml_query(path, R"(//prop[@name="Obj2"]/@val)"), in_utf8);
    EXPECT_EQ(test::xml_query(path, R"(//obj[@id="1_7"]//prop[@name="Label"]/@val)"), in_utf8);
    EXPECT_EQ(test::xml_query(path, "//change/@comment"), "From USER source " + in_utf8);
}

TEST_F(XmlExports, FlatDocumentSortsChannelsByValueType) {
    PsdCreateAnalogChannel(psd,
                           {.device_name = "RECA", .key_id = "P", .data = {.value_type = PsdValueType::kAverageValue}});
    std::string const document = exported(PsdExportXmlV2);
    EXPECT_THAT(document,
                HasSubstr("<ONLINE_ANALOG_CHANNELS Nb=\"1\">\n<ANALOG_CH KeyTyp=\"UNDEFINED\" KeyId=\"P\" Label=\"\" "
                          "Device=\"RECA\" Qu=\"\" Ph=\"\" "));
    EXPECT_THAT(document, HasSubstr(R"(Rel="OPERATES" Oper="INCLUDE" Fg="0" CV="0" UV="0" CP="0" Comm=""/>)"));
    EXPECT_EQ(test::xml_query(path, "//ANALOG_CHANNELS/ANALOG_CH/@MonObjTyp"), "FEEDER");
}

TEST_F(XmlExports, ToolDocumentChainsALineFromItsFirstStation) {
    std::string const document = exported(PsdExportXmlTalvenConfig);
    // The chain runs from feeder FA at station A through S2, Tower_7 and S1 to feeder FB at
    // station B: the order follows the connections, not the names of the sections.
    EXPECT_THAT(document,
                HasSubstr("<!-- {Locations.A.Locations.E01.Feeders.FA} {Lines.L.Sections.S2} {Lines.L.Nodes.Tower_7} "
                          "{Lines.L.Sections.S1} {Locations.B.Locations.E01.Feeders.FB}  -->\n"));
    EXPECT_THAT(document, HasSubstr("<prop name=\"Time\" val=\"[B64]QwAAAOjUpRAA\"/>\n"));
    EXPECT_THAT(log.codes(), ElementsAre(kXmlExporting));
    EXPECT_EQ(test::xml_query(path, R"(//obj[@id="B"]//obj[@id="E01"]//obj[@id="Feeders"]//obj/@id)"), "FB");

    // A branch without its second node breaks the walk along the line. The export still succeeds
    // but says both that the far end is missing and that the order is incomplete.
    psd.branches[0].node2 = nullptr;
    exported(PsdExportXmlTalvenConfig);
    EXPECT_THAT(log.codes(), ElementsAre(kXmlExporting, kXmlLineWithoutFarEnd, kXmlLineOrderIncomplete));

    psd.stations[0].name = std::string(63, '#');
    EXPECT_THAT(exported(PsdExportXmlTalvenConfig), testing::Not(HasSubstr("RelQEN")));
    EXPECT_EQ(log.count(kXmlLineOrderTooLarge), 1);
}

TEST_F(XmlExports, IdsAndBinaryValues) {
    auto const bytes_of = [](std::string const& text) {
        std::string bytes;
        base64_decode(text, bytes);
        return bytes;
    };
    // Hyphen, blank and underscore all become an underscore, so different names can give the same
    // id. Other characters appear as their decimal code in braces: a full stop is {46}, and the
    // octal byte \366 is 3*64 + 6*8 + 6 = {246}.
    EXPECT_EQ(PsdXmlEscapeId("a-b c_d.\366"), "a_b_c_d{46}{246}");
    EXPECT_EQ(bytes_of(PsdXmlSemanticCodeBlob(PsdPhase::kL1, 7, PsdValueType::kSampleValue)),
              "\x2E\x88\0\0\0\7\0\0\0\1\0\0\0\1"s);
    EXPECT_EQ(bytes_of(PsdXmlTextListBlob(std::vector{"x"s, "yz"s}).value_or("")),
              "\x29\x1B\2\x2E\xD8\0\0\0\1x\x2E\xD8\0\0\0\2yz"s);

    psd.networks[0].flags = 5;
    EXPECT_THAT(exported(PsdExportXmlTalvenConfig), HasSubstr("<!-- REN HV_CHILD EDIT HW_CH  -->"));
    // XPath counts characters from 1, so starting at 6 skips the five characters of the "[B64]"
    // mark.
    EXPECT_EQ(bytes_of(test::xml_query(path, R"(substring(//prop[@name="PKey"]/@val, 6))")),
              "\x2E\x80\0\x29\x1B\6\5\1\5\0\5\1\5\0\5\0\5\0"s);
}

TEST_F(XmlExports, EmptyDescriptionAndUnwritableFiles) {
    psd = {};
    for (auto const write : {PsdExportXmlV2, PsdExportXmlTalvenConfig}) {
        EXPECT_THAT(exported(*write), testing::Not(testing::AnyOf(HasSubstr("VERSIONS"), HasSubstr("\"CV\""))));
        // On Linux /dev/full opens normally and refuses the data with "no space left", so this
        // failure arises while writing. The absent directory fails earlier, when the file is
        // created, and has its own code.
        EXPECT_EQ(write(psd, "/dev/full"), kPsdWriteFailed);
        EXPECT_EQ(write(psd, directory.path("absent/x.xml")), kPsdCannotCreateExport);
    }
}

}  // namespace
}  // namespace qxeva
