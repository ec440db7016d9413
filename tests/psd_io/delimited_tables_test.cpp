#include <algorithm>
#include <numbers>

#include <gmock/gmock.h>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/clock.hpp"
#include "psd/lookup.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tables/table_reader.hpp"
#include "psd_io/tables/table_row.hpp"
#include "psd_io/tables/table_writer.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DelimitedTables : public ::testing::Test {
protected:
    /// "|" stands for a tab. The log holds this import's messages afterwards, without its announcement.
    Status import_text(std::string text, std::string const& label = "") {
        std::ranges::replace(text, '|', '\t');
        // Keeps one import's messages apart from those of the import before.
        log.clear();
        Status const status = PsdImportText(psd, directory.write("table.txt", text), label);
        // Removes the announcement, which comes first; the call needs at least one message to be
        // there.
        log.all.erase(log.all.begin());
        return status;
    }

    /// Each column is "Object.Property", with a "+" behind it for ADD.
    std::vector<Status> import(std::string const& table, std::vector<std::string> const& columns,
                               std::string const& rows) {
        std::string text = "PSD:2.0:" + table + "\r\n";
        for (std::string column : columns) {
            bool const add = column.ends_with('+');
            if (add) column.pop_back();
            // Turns "Station.Name+" into "{Station,Name,String,ADD}" and a tab. The column must
            // contain a point, since replacing at npos throws.
            text += '{' + column.replace(column.find('.'), 1, ",") + (add ? ",String,ADD}|" : ",String}|");
        }
        EXPECT_EQ(import_text(text + "\r\n\r\n" + rows + "\n"), kOk);
        return log.codes();
    }

    /// Network N with the stations A and B, each with a feeder bay B1.
    void import_stations() {
        import("NETWORKS",
               {"Network.Name+", "Network.NominalVoltage", "Network.NominalFrequency", "Network.VoltageLevel"},
               "N|20000|50|MV");
        import("STATIONS", {"Station.Name+"}, "A\nB");
        EXPECT_THAT(import("BAYS", {"Station.Name", "Bay.Name+", "Bay.Type"}, "A|B1|FEEDER\nB|B1|FEEDER"),
                    ElementsAre());
    }

    // A clock that does not run on its own lets a test compare a stored time with platform::now()
    // exactly.
    platform::FakeClock clock{1700000000};
    test::MessageLog log{4};
    test::TempDirectory directory;
    Psd psd;
};

TEST_F(DelimitedTables, AFaultyHeadGivesItsCodeWithFileAndLine) {
    std::string const banner = "PSD:2.0:STATIONS\n";
    // Each text breaks off or goes wrong a little later than the one before: in the banner, then
    // in the descriptors, then at the absent line of headings. The banner is matched with its
    // letter case, so "psd:2.0:" is refused.
    struct {
        std::string text;
        Status code;
        char const* detail;
    } const cases[] = {
        {"", 3092, "Reading line 1 in file"},
        {"psd:2.0:STATIONS\n", 3094, "\"PSD:2.0:\" expected on line 1"},
        {"PSD:2.0:TOWERS\n", 3095, "\"TOWERS\" is not a recognized token on line 1"},
        {banner, 3092, "Reading line 2"},
        {banner + "x|{" + std::string(256, 'x') + "}\n\n", 3093, "String is too long in column 2 on line 2"},
        {banner + "{,;}\n\n", 3093, "Invalid column descriptor in column 1"},
        {banner + "{Unspecified,Name,String}\n\n", 3093, "Unrecognized object type (Unspecified) in column 1"},
        {banner + "{Station}\n\n", 3093, "Invalid property name"},
        {banner + "{Station,Name,ADD}\n\n", 3093, "Invalid property data type"},
        {banner + "{Station,Name,String}\n", 3093, "Invalid second line"},
    };
    for (auto const& [text, code, detail] : cases) {
        EXPECT_EQ(import_text(text), code) << detail;
        EXPECT_THAT(log.detail_of(code), ::testing::AllOf(HasSubstr(detail), HasSubstr("table.txt")));
        // The file must no longer be the context of messages after a failed import, or later
        // messages would name it.
        EXPECT_EQ(msg_context_path(), "");
    }
    EXPECT_EQ(PsdImportText(psd, directory.path("none.txt")), kPsdCannotOpenTable);
    // A second line without a usable descriptor is no error, but it imports nothing. No
    // configuration version exists after this import or after the failed ones, which all used the
    // same psd.
    EXPECT_EQ(import_text(banner + "no|descriptors|{}\n"), kOk);
    EXPECT_TRUE(psd.configuration_versions.empty());
}

TEST_F(DelimitedTables, CellsAreReadAsASpreadsheetWritesThem) {
    // The descriptors vary in separator, letter case, quotes and surplus parts, and the column
    // "note" has none, so its 3000 characters are passed over. In the first row "?" counts as no
    // label, and the label follows the name; the quote in the comment is dropped. In the second
    // row the name of 64 characters is not read, so the label becomes the name, and "north" finds
    // the region North. The row without a region creates nothing, and a blank row does not end the
    // table.
    ASSERT_EQ(import_text("PSD:2.0:|Stations|\n{region:name:string:add}|note|\"{STATION;NAME; String;add,more}\"|"
                          "{Station-Label-String}|{Station,Comment,String}|{Station,Flags,Int}\nheadings\n"
                          "North|" +
                          std::string(3000, 'x') +
                          "|\"A\"|?|5\" mast|7\n"
                          "north||" +
                          std::string(64, 'n') +
                          "|By label||x\n"
                          "||NoStation\n"
                          " | \n"
                          "South||Behind a blank line\n"),
              kOk);
    EXPECT_THAT(log.codes(), ElementsAre(kPsdTextNotRead, kPsdValueNotRead, kPsdDefaultNameSet));
    EXPECT_THAT(log.detail_of(kPsdValueNotRead), HasSubstr("Flags of the Station \"x\" is no number, and is not read "
                                                           "(" +
                                                           directory.path("table.txt") + " / line 5, column 6)"));
    EXPECT_THAT(log.detail_of(kPsdDefaultNameSet), HasSubstr("table.txt / line 5)"));
    ASSERT_EQ(psd.stations.size(), 3);
    auto const& [a, b] = std::tie(psd.stations[0], psd.stations[1]);
    EXPECT_EQ(std::tie(a.name, a.label, a.comment, a.flags), std::tuple("A", "A", "5 mast", 7));
    // The flags given as "x" stay at their default of -1.
    EXPECT_EQ(std::tie(b.name, b.flags, b.region), std::tuple("By label", -1, a.region));
    EXPECT_EQ(psd.stations[2].name, "Behind a blank line");
    EXPECT_EQ(psd.regions.size(), 2);
}

TEST(TableCells, BlanksAndNoBreakSpacesAroundACellGoButTheLastByteOfALetterStays) {
    struct Case {
        char const* line;
        char const* cell;
    };
    // Some literals are split after \xA0 because a hexadecimal escape takes in all hexadecimal
    // digits that follow, and "100" would become part of it. The byte 0xA0 is a blank when it
    // stands alone or behind 0xC2, but in the last two cases it ends a letter and must stay.
    Case const cases[] = {
        {" Nord \t", "Nord"},
        {"\xA0"
         "100\xA0",
         "100"},  // ISO-8859-1
        {"\xC2\xA0"
         "100\xC2\xA0",
         "100"},                                                 // UTF-8
        {"Rivi\xC3\xA8re \xC3\xA0", "Rivi\xC3\xA8re \xC3\xA0"},  // UTF-8 "a grave" ends in 0xA0
        {"Rivi\xC3\xA8re \xC3\xA0\xC2\xA0", "Rivi\xC3\xA8re \xC3\xA0"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_THAT(tables::split_cells(c.line, 1), ElementsAre(c.cell));
    }
}

TEST_F(DelimitedTables, ATextThatIsNotReadAsItStandsIsPostedWithItsTableLineFieldAndLimit) {
    import_stations();
    // The label is one character over its limit of 127 and the name one over 63. The length of 8
    // is given for the last text because a plain literal would end at the NUL.
    std::string const long_label(128, 'x'), long_name(64, 'n'), with_nul{"Feeder\0D", 8};
    ASSERT_THAT(
        import("FEEDERS",
               {"Network.Name", "Station.Name", "Bay.Name", "Feeder.Name+", "Feeder.Label", "Feeder.NominalCurrent"},
               "N|A|B1|FA|" + long_label + "|20\nN|A|B1|" + long_name + "|FB|30\nN|B|B1|FD|" + with_nul + "|40"),
        ElementsAre(kPsdTextNotRead, kPsdTextNotRead, kPsdDefaultNameSet, kPsdTextNotRead));
    std::vector<std::string> details;
    for (auto const& message : log.all) details.emplace_back(message.detail);
    EXPECT_THAT(details[0], AllOf(HasSubstr("FEEDERS"), HasSubstr("Label of the Feeder"), HasSubstr("128 characters"),
                                  HasSubstr("127"), HasSubstr("table.txt / line 4")));
    EXPECT_THAT(details[1], AllOf(HasSubstr("FEEDERS"), HasSubstr("Name of the Feeder"), HasSubstr("64 characters"),
                                  HasSubstr("63"), HasSubstr("line 5")));
    EXPECT_THAT(details[3],
                AllOf(HasSubstr("FEEDERS"), HasSubstr("Label of the Feeder"), HasSubstr("NUL"), HasSubstr("line 6")));
    // What was not read keeps its default; the rest of each row is read.
    ASSERT_EQ(psd.feeders.size(), 3);
    // A label that was not read falls back to the name, and the current further along the row
    // still arrives.
    EXPECT_EQ(std::tie(psd.feeders[0].node->name, psd.feeders[0].node->label, psd.feeders[0].nominal_current),
              std::tuple("FA", "FA", 20));
    EXPECT_EQ(std::tie(psd.feeders[1].node->name, psd.feeders[1].node->label, psd.feeders[1].nominal_current),
              std::tuple("FB", "FB", 30));
    EXPECT_EQ(std::tie(psd.feeders[2].node->name, psd.feeders[2].node->label, psd.feeders[2].nominal_current),
              std::tuple("FD", "FD", 40));

    // A text that may be cut keeps as much as fits.
    EXPECT_THAT(import("DEVICES", {"Station.Name", "Bay.Name", "Device.Name+", "Device.Manufacturer"},
                       "A|B1|R9|" + std::string(70, 'm')),
                ElementsAre(kPsdTextNotRead));
    EXPECT_THAT(log.all[0].detail, AllOf(HasSubstr("DEVICES"), HasSubstr("Manufacturer of the Device"),
                                         HasSubstr("70 characters"), HasSubstr("63"), HasSubstr("line 4")));
    // Unlike a name or label, which is left out whole, this text is cut to its first 63
    // characters.
    EXPECT_EQ(psd.devices.back().manufacturer, std::string(63, 'm'));
}

TEST_F(DelimitedTables, AnObjectIsCreatedOnlyWithAddAndInItsOwnTables) {
    import_stations();
    struct {
        char const* table;
        std::vector<std::string> columns;
        char const* row;
        // The cases share one psd and build on each other. STATION_ELEMENTS creates busbar BB and
        // node X without ADD; BUSBARS then finds BB but leaves its label alone, because the column
        // has no ADD. The cases before it, which name an unknown network or lack ADD, create no
        // node.
        std::vector<Status> posted;
    } const cases[] = {
        {"BAYS", {"Station.Name", "Bay.Name"}, "C|B1", {3067}},
        {"BAYS", {"Station.Name+", "Bay.Name+"}, "C|B1", {3107, kPsdStationNameMissing}},
        {"STATION_NODES", {"Station.Name", "Bay.Name+"}, "A|B2", {3107}},
        {"BUSBARS", {"Network.Name", "Station.Name", "Busbar.Name+"}, "M|A|BB", {3073}},
        {"BUSBARS", {"Network.Name", "Station.Name", "Busbar.Name"}, "N|A|BB", {3077}},
        {"STATION_ELEMENTS", {"Network.VoltageLevel", "Station.Name", "Busbar.Name", "Node.Name"}, "MV|A|BB|X", {}},
        {"BUSBARS", {"Network.Name", "Station.Name", "Busbar.Name", "Busbar.Label"}, "N|A|BB|unchanged", {}},
        {"SWITCHES", {"Network.Name", "Switch.Name"}, "N|Q", {3079}},
        {"ONLINE_BINARY_CHANNELS", {"Device.Name", "Binary_channel.KeyId+"}, "D|1", {3081}},
        {"ONLINE_BINARY_CHANNELS", {"Device.Name+"}, "D", {3107}},
        {"SECTION_COUPLINGS",
         {"Section_coupling.Name+", "Section_coupling.Branch1Name"},
         "K|none",
         {kPsdBranch1NameMissing}},
    };
    for (auto const& [table, columns, row, posted] : cases)
        EXPECT_EQ(import(table, columns, row), posted) << table << ' ' << row;
    // The two nodes are the busbar and X from STATION_ELEMENTS, so none of the other rows has
    // added one.
    ASSERT_EQ(psd.nodes.size(), 2);
    EXPECT_EQ(psd.nodes[0].label, "BB");
    EXPECT_EQ(psd.nodes[1].node_type(), PsdNodeType::kStationNode);
}

TEST_F(DelimitedTables, TablesOfOneBatchShareAVersionAndVersionsCanBeEdited) {
    // The pauses add up, so the imports happen at 0, 10 and 21 seconds. A gap of 10 seconds still
    // joins the batch and its version, whose contents become "*"; a gap of 11 seconds starts a new
    // version, which names its one table.
    for (int const seconds : {0, 10, 11}) {
        platform::sleep_ms(std::int64_t{1000} * seconds);
        import_text("PSD:2.0:LINES\n{Line,Name,String,ADD}\n\nL" + std::to_string(seconds), "batch");
    }
    EXPECT_EQ(psd.lines[0].creation_version, psd.lines[1].creation_version);
    EXPECT_EQ(psd.lines[1].creation_version->contents, "*");
    EXPECT_EQ(psd.lines[2].creation_version->contents, "LINES");

    import("CONFIGURATION_VERSIONS",
           {"Configuration_version.Id+", "Configuration_version.SourceLabel", "Configuration_version.DateAndTime"},
           "1|a|04/03/15 10:20:30\n8|b|Mon Mar 15 10:20:30 GMT+01:00 2004\n7|c|Mon mar 15 10:20:30 CET 2004\n9|d|Mon "
           "Xyz 15 "
           "10:20:30 CET 2004");
    for (std::uint32_t const id : {1, 7, 8}) {
        std::tm const time = platform::local_time(PsdFindConfigurationVersionById(psd, id)->date_and_time);
        // tm_year counts from 1900 and tm_mon from 0, so 104 and 2 mean March 2004. All three ways
        // of writing the date must give the same local time.
        EXPECT_EQ(std::tie(time.tm_year, time.tm_mon, time.tm_mday, time.tm_hour, time.tm_sec),
                  std::tuple(104, 2, 15, 10, 30));
    }
    // "Xyz" is no month, so the version gets the current time instead.
    EXPECT_EQ(PsdFindConfigurationVersionById(psd, 9)->date_and_time, platform::now());
    EXPECT_EQ(psd.configuration_versions.size(), 6);
}

TEST_F(DelimitedTables, ImplausibleNetworkValuesAreReplacedAndPosted) {
    // The four messages all belong to the second row, one for each value. The first row is taken
    // without a message, decimal comma included, and its angle of 150 is held as 5.
    EXPECT_THAT(import("NETWORKS",
                       {"Network.Name+", "Network.NominalVoltage", "Network.NominalFrequency", "Network.AngleReference",
                        "Network.GroundingMode"},
                       "good|15000|16,6667|150|ISOLATED\nbad|15|16.7|1e30|wrong"),
                ElementsAre(3108, 3108, 3108, 3108));
    auto const values = [](PsdNetwork const& n) {
        return std::tuple(n.operating_voltage, n.nominal_frequency, n.angle_reference, n.grounding_mode);
    };
    EXPECT_EQ(values(psd.networks[0]), std::tuple(15000, 16.6667F, 5, PsdGroundingMode::kIsolated));
    EXPECT_EQ(values(psd.networks[1]), std::tuple(150000, 50, 0, PsdGroundingMode::kSolid));
}

TEST_F(DelimitedTables, ARailwayFrequencyIsTakenUpToTheEdgesOfItsTolerance) {
    // Held as floats, 16.67 and 16.65 lie a hair outside 16.66 +- 0.01, and must still be taken.
    EXPECT_THAT(import("NETWORKS", {"Network.Name+", "Network.NominalVoltage", "Network.NominalFrequency"},
                       "upper|15000|16.67\nlower|15000|16,65\nbeyond|15000|16.68"),
                ElementsAre(3108));
    EXPECT_EQ(psd.networks[0].nominal_frequency, 16.67F);
    EXPECT_EQ(psd.networks[1].nominal_frequency, 16.65F);
    EXPECT_EQ(psd.networks[2].nominal_frequency, 50);
    EXPECT_EQ(psd.networks[2].nominal_frequency_given, 16.68F) << "as given, for the notes";
    EXPECT_EQ(psd.networks[0].nominal_frequency_given, 0) << "taken as given";
}

TEST_F(DelimitedTables, FeedersGetDefaultsAndTheirRelays) {
    import_stations();
    // The relay property appears in two columns on purpose: each one adds a device, so FB gets R1
    // and R2, while FA, whose cells are missing, gets none.
    std::vector<std::string> const columns{"Network.Name",
                                           "Station.Name",
                                           "Bay.Name",
                                           "Feeder.Name+",
                                           "Feeder.NominalCurrent",
                                           "Feeder.AddProtectionRelay",
                                           "Feeder.AddProtectionRelay"};
    // A current of 5 is replaced by 1000, and "10,5" is read as 10.5. The grounding resistance has
    // no column and stays at -1.
    EXPECT_THAT(import("FEEDERS", columns, "N|A|B1|FA|5\nN|B|B1|FB|10,5|R1|R2"), ElementsAre(kPsdValueReplaced));
    EXPECT_EQ(std::tie(psd.feeders[0].nominal_current, psd.feeders[0].grounding_r, psd.feeders[1].nominal_current),
              std::tuple(1000, -1, 10.5));
    // Both bays are named B1, so this shows that the bay was looked up within station B.
    EXPECT_EQ(psd.feeders[1].node->bay, &psd.bays[1]);
    EXPECT_EQ(psd.devices[1].monitored_node, psd.feeders[1].node);
    // The same feeder is imported again, and just the relay that exists already is posted.
    EXPECT_THAT(import("FEEDERS", columns, "N|B|B1|FB|10,5|R1"), ElementsAre(kPsdDuplicateDevice));

    import("DEVICES", {"Station.Name", "Bay.Name", "Device.Name+", "Device.Family"}, "A|B1|R3|PROTECTION");
    EXPECT_EQ(psd.devices.back().monitored_node, psd.feeders[0].node) << "the only feeder of its bay";
}

TEST_F(DelimitedTables, ANominalCurrentOutsideTheRuleIsReplacedAndAGivenOneIsWarnedOf) {
    import_stations();
    struct Table {
        char const* name;
        std::vector<std::string> columns;
        char const* before_name;
        char const* after_name;
        float (*current)(Psd const&);
    };
    // Each table supplies the cells before and after the name, so one loop can build its rows. The
    // current is read from the last record, which is right only if the row has just created one.
    Table const tables[] = {
        {"FEEDERS",
         {"Network.Name", "Station.Name", "Feeder.Name+", "Feeder.Type", "Feeder.NominalCurrent"},
         "N|A|",
         "|TRANSMISSION|",
         [](Psd const& description) { return description.feeders.back().nominal_current; }},
        {"SWITCHES",
         {"Network.Name", "Station.Name", "Switch.Name+", "Switch.Type", "Switch.NominalCurrent"},
         "N|A|",
         "|CIRCUIT BREAKER|",
         [](Psd const& description) { return description.switches.back().nominal_current; }},
        {"LINE_SECTIONS",
         {"Network.Name", "Line.Name+", "Line_section.Name+", "Line_section.Node1Name", "Line_section.NominalCurrent"},
         "N|L|",
         "|J|",
         [](Psd const& description) { return description.line_sections.back().nominal_current; }},
    };
    struct {
        char const* given;
        float current;
        // The range is 10 to 6000 with both ends included. An empty cell gives the same 1000 as a
        // value outside, but without a warning, since nothing was given that had to be replaced.
        bool warned;
    } const cases[] = {{"", 1000, false},   {"10", 10, false},    {"6000", 6000, false},
                       {"9.9", 1000, true}, {"6001", 1000, true}, {"-1", 1000, true}};
    for (Table const& table : tables) {
        for (auto const& [given, current, warned] : cases) {
            import(table.name, table.columns,
                   std::string{table.before_name} + table.name + given + table.after_name + given);
            EXPECT_EQ(table.current(psd), current) << table.name << ' ' << given;
            // The warning must quote the value as it was written in the cell.
            bool const said =
                log.lines(QX_SEVERITY_WARNING).find(str_printf("nominal current (%s)", given)) != std::string::npos;
            EXPECT_EQ(said, warned) << table.name << ' ' << given << '\n' << log.lines(QX_SEVERITY_WARNING);
        }
    }
}

TEST_F(DelimitedTables, SwitchesCreateTheirEndsAndKnowTheirOwnWords) {
    import_stations();
    EXPECT_THAT(import("SWITCHES",
                       {"Network.Name", "Station.Name", "Switch.Name+", "Switch.Node1Label", "Switch.Node2Name",
                        "Switch.NormallyOpen", "Switch.NormallyClosed", "Switch.CanOperateSinglePole"},
                       "N|A|Q1|X|Erde|1|oui|maybe\nN|A|Q2|X||true"),
                ElementsAre(kPsdSwitchFlagUndefined, kPsdDefaultNameSet, kPsdSwitchFlagUndefined));
    auto const& [first, second] = std::tie(psd.switches[0], psd.switches[1]);
    EXPECT_EQ(std::tie(first.normally_open, first.normally_closed, first.can_operate_single_pole),
              std::tuple(false, true, true));
    EXPECT_EQ(std::tie(second.normally_open, second.can_operate_single_pole), std::tuple(false, false));
    // "Erde" stands for the common earth node.
    EXPECT_EQ(first.branch->node2->name, "GROUND");
    // An empty name for the second end leaves that end open and creates no node.
    EXPECT_EQ(std::tie(second.branch->node1, second.branch->node2), std::tuple(first.branch->node1, nullptr));
}

TEST_F(DelimitedTables, TotalsAndValuesPerKmGiveTheSameSection) {
    import_stations();
    auto const import_section = [&](std::vector<std::string> const& properties, std::string const& row) {
        std::vector<std::string> columns{"Network.Name", "Line.Name+", "Line_section.Name+", "Line_section.Node1Name",
                                         "Line_section.NominalCurrent"};
        for (std::string const& property : properties) columns.push_back("Line_section." + property);
        // Numbers the section by those already there, so each call creates a new one: S0, S1 and
        // so on.
        return import("LINE_SECTIONS", columns, "N|L|S" + std::to_string(psd.line_sections.size()) + "|X|300|" + row);
    };
    // A capital letter marks a value for the whole section and a small one a value per km. Here 1
    // ohm on 10 km gives r1 = 0.1, and X1 = 4 gives 0.4 ohm per km, which at 50 Hz is 0.4 /
    // 314.159 = 1.27324e-3 H. The susceptance of 28.2743 uS gives 2.82743e-6 / 314.159 = 9e-9 F
    // per km.
    import_section({"Length", "R1", "X1", "S1_uS"}, "10|1|4|28.2743");
    import_section({"r1", "x1", "c1_nF", "Length"}, "0.1|0.4|9|10");
    import_section({"Length", "r1", "l1", "C1_uF"}, "10|0.1|1.27324e-3|0.09");
    for (PsdLineSection const& section : psd.line_sections) {
        EXPECT_FLOAT_EQ(section.r1, 0.1F);
        // No column gives l2, so this also checks that it follows l1.
        EXPECT_NEAR(section.l2, 1.27324e-3, 1e-8);
        EXPECT_NEAR(section.c1, 9e-9, 1e-13);
        EXPECT_EQ(section.branch->node1->line, &psd.lines[0]);
    }
    // A value for the whole section can be divided only once the length is known, so the length
    // column has to come before it. With X1 first, the value is not read and l1 stays 0.
    EXPECT_THAT(import_section({"X1", "Length"}, "4|10"), ElementsAre(kPsdLengthNeeded));
    EXPECT_EQ(psd.line_sections.back().l1, 0);

    import("SECTION_COUPLINGS",
           {"Section_coupling.Name+", "Section_coupling.Branch1Name", "Section_coupling.Branch2Label",
            "Section_coupling.Reverse", "Section_coupling.r0m", "Section_coupling.L0M"},
           "K|S0|S1|OUI|0,2|3");
    PsdSectionCoupling const& coupling = psd.section_couplings[0];
    EXPECT_EQ(std::tie(coupling.branch2->name, coupling.reverse, coupling.r0m, coupling.l0m),
              std::tuple("S1", true, 0.2F, 0));
}

/// Two columns of one constant agree when they differ by no more than their digits leave open, where a value for the
/// whole section is as precise as its length too, and by no more than the rounding of a float: the more precise value
/// is read; otherwise the first stays and the row is a defect.
TEST_F(DelimitedTables, TwoColumnsOfOneConstantAgreeWithinTheirDigitsAndThoseOfTheLength) {
    import_stations();
    // Turns the stored inductance per km back into ohms at the 50 Hz of network N, for comparison
    // with x1.
    double const omega = 2 * std::numbers::pi * 50;
    struct {
        char const* what;
        char const* row;  ///< Length, x1, and the second column
        char const* second;
        double x1;  ///< read, in ohms per km
    } const cases[] = {
        {"0.400 per km and 4.2 on 10 km, which is 0.42 +- 0.026", "10|0.400|4.2", "X1", 0.4},
        {"the same on 10.0 km, 0.42 +- 0.007", "10.0|0.400|4.2", "X1", 0},
        {"4.2000 on 10.000 km, the more precise", "10.000|0.4|4.2000", "X1", 0.42},
        {"an inductance per km, which owes nothing to the length", "1|0.400|1.337e-3", "l1", 0},
        {"alike to many digits, apart by the rounding of a float", "100.000000|0.400000000|40.0000000", "X1", 0.4},
    };
    for (auto const& c : cases) {
        std::vector<std::string> const columns{"Network.Name",
                                               "Line.Name+",
                                               "Line_section.Name+",
                                               "Line_section.Node1Name",
                                               "Line_section.NominalCurrent",
                                               "Line_section.Length",
                                               "Line_section.x1",
                                               std::string{"Line_section."} + c.second};
        std::string const name = "S" + std::to_string(psd.line_sections.size());
        std::vector<Status> const codes = import("LINE_SECTIONS", columns, "N|L|" + name + "|X|300|" + c.row);
        // Zero marks the cases that must be refused, in which the first column's 0.400 remains.
        if (c.x1 == 0) {
            EXPECT_THAT(codes, ElementsAre(kPsdConstantGivenTwice)) << c.what;
            EXPECT_NEAR(psd.line_sections.back().l1 * omega, 0.4, 1e-6) << c.what << ": the first stays";
        } else {
            EXPECT_THAT(codes, ElementsAre()) << c.what;
            EXPECT_NEAR(psd.line_sections.back().l1 * omega, c.x1, 1e-6) << c.what;
        }
    }
}

TEST_F(DelimitedTables, AColumnOfAPropertyThatItsObjectLacksIsSaidOnceWithItsFileAndColumn) {
    import_stations();
    EXPECT_THAT(import("LINE_SECTIONS",
                       {"Network.Name", "Line.Name+", "Line_section.Name+", "Line_section.NominalCurrent",
                        "Line_section.Lenght", "Line_section.Length", "Station.Name", "Line_section.Comment",
                        "Line_section.r1", "Line_section.x1"},
                       "N|L|S1|300|12|13|A||0.1|0.4\nN|L|S2|300|12|13|A||0.1|0.4"),
                ElementsAre(kPsdColumnNotRead));
    EXPECT_EQ(log.all[0].detail, "LINE_SECTIONS: column 5 {Line_section,Lenght}: no Line_section has this property (" +
                                     directory.path("table.txt") + " / line 2)");
    EXPECT_FLOAT_EQ(psd.line_sections[0].length, 13);
}

TEST_F(DelimitedTables, AFullTableIsSaidOnceForTheFirstRowItRefusesAndOnceWithTheCountOfTheOthers) {
    std::string rows;
    for (int i = 0; i < 105; ++i) rows += "R" + std::to_string(i) + '\n';
    EXPECT_THAT(import("LINES", {"Region.Name+"}, rows), ElementsAre(kPsdTooManyRegions, kPsdTooManyRegions));
    EXPECT_THAT(log.all[0].detail, HasSubstr("Creating region: name=\"R100\""));
    EXPECT_EQ(log.all[1].detail,
              "4 more rows refused for the same reason, the first at " + directory.path("table.txt") + " / line 105");
    EXPECT_EQ(psd.regions.size(), 100U);
}

TEST_F(DelimitedTables, TextsWrittenInUtf8AreSaidOnceWithTheFirstOfThemAndTheirCount) {
    // The first label has its umlaut as one byte and causes no message. The other two hold pairs
    // of bytes that form UTF-8 letters: the first is posted in full, the second only counted. The
    // texts are still read.
    EXPECT_THAT(import("STATIONS", {"Station.Name+", "Station.Label"}, "A|Z\374rich\nB|Stra\303\237e\nC|Z\303\274rich"),
                ElementsAre(kPsdTextInUtf8, kPsdTextInUtf8));
    std::string const path = directory.path("table.txt");
    EXPECT_EQ(log.all[0].detail,
              "STATIONS: Label of the Station is read as ISO-8859-1 (Windows-1252) but looks like "
              "UTF-8 (" +
                  path + " / line 5)");
    EXPECT_EQ(log.all[1].detail, "1 more texts that look like UTF-8, the first at " + path + " / line 6");
    EXPECT_EQ(psd.stations[0].label, "Z\374rich");
}

TEST_F(DelimitedTables, ChannelsCompleteTheirKeysAndFindWhatTheyMonitor) {
    import_stations();
    import("FEEDERS", {"Network.Name", "Station.Name", "Feeder.Name+"}, "N|A|F");
    import("DEVICES", {"Station.Name", "Device.Name+", "Device.Type"}, "A|D|PROTECTION");
    auto const columns = [](std::string const& object, std::vector<std::string> properties) {
        for (std::string& property : properties) property.insert(0, object + '.');
        // Put in front after the loop, so that this column does not get the prefix of the channel.
        properties.insert(properties.begin(), "Device.Name");
        return properties;
    };

    EXPECT_THAT(
        import("TRANSIENTS_ANALOG_CHANNELS",
               columns("Analog_channel",
                       {"Label+", "KeyType", "DauNumber", "ChannelNumber", "Signal", "ScaleFactor", "Multiplier",
                        "TimeSkewInMicroseconds", "MonObjType", "MonObj", "ValueTypeCode"}),
               "D|I1||2|5|iL1|10|2|250|FEEDER|F|SAMPLE_VALUE\nD|U1|CHANNEL_NAME||||0|||||AVERAGE_VALUE\nD|no key"),
        ElementsAre(kPsdAnalogValueTypeUnfit));
    ASSERT_EQ(psd.analog_channels.size(), 2);
    auto const& [current, voltage] = std::tie(psd.analog_channels[0], psd.analog_channels[1]);
    // The key is joined from the two numbers, the scale is 10 * 2 = 20, and 250 microseconds
    // become 0.00025 seconds.
    EXPECT_EQ(
        std::tie(current.key_id, current.quantity, current.scale_factor, current.time_skew, current.monitored_node),
        std::tuple("2,5", PsdQuantity::kCurrent, 20, 0.00025F, psd.feeders[0].node));
    // With CHANNEL_NAME as key type the label serves as the key. A scale factor of 0 is replaced
    // by 1, and the average value, which does not suit this table, by a sample value.
    EXPECT_EQ(std::tie(voltage.key_id, voltage.scale_factor, voltage.value_type),
              std::tuple("U1", 1, PsdValueType::kSampleValue));

    import("TRANSIENTS_BINARY_CHANNELS",
           columns("Binary_channel", {"DauNumber+", "GroupNumber", "ChannelNumber", "InformationCode"}), "D|1|3|7|150");
    // The row names no monitored object, and the channel is then set to monitor its own device.
    EXPECT_EQ(std::tie(psd.binary_channels[0].key_id, psd.binary_channels[0].monitored_device),
              std::tuple("1,3,7", &psd.devices[0]));

    EXPECT_THAT(import("TRANSIENTS_ANALOG_CHANNELS",
                       columns("Analog_channel", {"Label+", "KeyType", "MonObjType", "MonObj", "Signal"}),
                       "D|I2|CHANNEL_NAME|FEEDER|F|iL2\nD|I3|CHANNEL_NAME|FEEDER|FI|iL3"),
                ElementsAre(kPsdObjectNotFound));
    // The feeder is looked up as a node, which explains the wording, and the message points to the
    // row that named it.
    EXPECT_EQ(log.detail_of(kPsdObjectNotFound),
              "Node not found: name='FI' (" + directory.path("table.txt") + " / line 5)");
}

TEST_F(DelimitedTables, WrittenTablesReadBackUnchanged) {
    using enum PsdImportTable;
    import_stations();
    import("DEVICES",
           {"Station.Name", "Bay.Name", "Device.Name+", "Device.KeyType", "Device.KeyId", "Device.CommNetworkAddress",
            "Device.Comment"},
           "B|B1|D1|COMTRADE_REC_DEV_ID|R 1|10.0.0.1|note\n||D2");
    // A tab inside a value would split it into two columns when the table is read again, so this
    // value tests what the writer makes of it.
    psd.devices[1].model = "two\tcells";
    import("FAMILIES", {"Family.Name+", "Family.Type", "Family.Obsolete"}, "F|COMPANY|yes");
    EXPECT_THAT(import("RELATIONSHIPS",
                       {"Relationship.ObjectName1+", "Relationship.ObjectType1", "Relationship.ObjectName2",
                        "Relationship.ObjectType2", "Relationship.RelationshipType", "Relationship.Operation"},
                       "F|FAMILY|*|STATION|OPERATES|INCLUDE\nF|FAMILY|B1|BAY|OPERATES|EXCLUDE\nF|FAMILY|gone|LINE|"
                       "OPERATES|INCLUDE"),
                ElementsAre(kPsdObjectNotFound));

    // Takes the filled description out and leaves an empty one, into which the saved tables are
    // read. The stations and bays are imported afresh, since the saved tables refer to them but do
    // not contain them.
    Psd const source = std::exchange(psd, {});
    import_stations();
    // Relationships come last because they name the family, which has to be read before them.
    for (PsdImportTable const table : {kDevices, kFamilies, kRelationships}) {
        ASSERT_EQ(PsdSaveText(source, directory.path("first.txt"), table), kOk);
        ASSERT_EQ(PsdImportText(psd, directory.path("first.txt")), kOk);
        ASSERT_EQ(PsdSaveText(psd, directory.path("second.txt"), table), kOk);
        // The comparison is between two written files, so a value that the first save alters must
        // come out the same from the second.
        EXPECT_EQ(test::contents(directory.path("second.txt")), test::contents(directory.path("first.txt")));
    }
    // After the loop this file holds the last table, the relationships.
    EXPECT_THAT(test::contents(directory.path("second.txt")),
                HasSubstr("\r\nF\tFAMILY\tB1\tBAY\tOPERATES\tEXCLUDE\t-1\t2\t2\tfalse\t\r\n"));
    // The tab was written as a blank.
    EXPECT_EQ(psd.devices[1].model, "two cells");
}

TEST_F(DelimitedTables, AFailedSaveSaysSoAndWipesNothing) {
    std::string const path = directory.write("bays.txt", "made by hand");
    // A table that cannot be written must be refused before the file is opened, because opening it
    // for writing would already wipe what it holds.
    EXPECT_EQ(PsdSaveText(psd, path, PsdImportTable::kBays), kPsdTableNotWritable);
    EXPECT_EQ(test::contents(path), "made by hand");
    // The missing folder makes the creation fail; the device in the next case opens but takes no
    // data, so the write fails.
    EXPECT_EQ(PsdSaveText(psd, directory.path("none/x.txt"), PsdImportTable::kDevices), kPsdCannotCreateFile);
    EXPECT_EQ(PsdSaveText(psd, "/dev/full", PsdImportTable::kDevices), kPsdWriteFailed);
}

}  // namespace
}  // namespace qxeva
