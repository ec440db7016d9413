/*
 * Checks the text, MATLAB, XML, viewer and HTML writers on the fixture's hand-made results,
 * without a diagnosis. A typical test changes a few fields, writes a report and searches its text,
 * or queries the XML by XPath. Each test starts from a fresh fixture, but writes within one test
 * replace each other's files. The last test calls the display helpers directly.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "report_bench.hpp"
#include "reports/display.hpp"
#include "reports/status_codes.hpp"

namespace qxeva {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

using Reports = test::ReportBench;

TEST_F(Reports, NumberOnlyTheFaultsThatAreReported) {
    results.faults.resize(3, results.faults[0]);
    results.faults[1].fl_reportable = false;
    results.faults[2].fl.distance = 30;
    results.faults[2].fl.tolerance = kNotAvailable;
    EXPECT_THAT(written(report_text), ContainsRegex("#2\r\n[^#]*Distance: 30.00 km from station North \\(27.3%"));
    EXPECT_THAT(written(report_viewer_ini), ContainsRegex("NumberOfFaults=2\r\n.*\\[Fault2\\][^[]*Distance_km=30.00"));
    EXPECT_THAT(written(report_html, "Qx_summary.html"), ContainsRegex("#1/2.*#2/2"));
}

// The same 5517 A appears as 5.517 kA in the text and XML reports and as 5.52 kA in the HTML
// summary, which also gives the current at the measurement point.
TEST_F(Reports, TheCurrentThroughTheFaultHasOneNameAndAnEstimateSaysSo) {
    FaultRecord& fault = results.faults[0];
    fault.local_current = 2000;
    fault.fl.fault_current = 5517;
    EXPECT_THAT(written(report_text), HasSubstr("  Current through the fault: 5.517 kA\r\n"));
    EXPECT_THAT(written(report_html, "Qx_summary.html"),
                HasSubstr("2.00 kA L-G (at the measurement point)<br>5.52 kA (through the fault)</td>"));
    EXPECT_THAT(written(report_xml_and_zwyd), HasSubstr("FaultCurrent=\"5.517\""));

    // From one end it rests on the far source's model. The XML gives measured values alone, and leaves it out.
    fault.fl.estimated = true;
    EXPECT_THAT(written(report_text), HasSubstr("  Current through the fault: 5.517 kA (estimated from one end)\r\n"));
    EXPECT_THAT(written(report_html, "Qx_summary.html"),
                HasSubstr("5.52 kA (through the fault, estimated from one end)"));
    EXPECT_THAT(written(report_xml_and_zwyd), Not(HasSubstr("FaultCurrentText")));
}

TEST_F(Reports, TheSummaryRatesTheSequenceInPercent) {
    results.a_priori_importance = 0.25F;
    results.likelihood = 0.5F;
    results.focus = 0.125F;
    EXPECT_THAT(written(report_html, "Qx_summary.html"),
                HasSubstr("<tr><td><small>Importance</small></td><td><small>25.0%</small></td></tr>\r\n"
                          "<tr><td><small>Quality</small></td><td><small>50.0%</small></td></tr>\r\n"
                          "<tr><td><small>Weight</small></td><td><small>12.5%</small></td></tr>\r\n"));
}

// The fixture's fault stays in the list, yet the viewer must count 0: validity of the results
// outranks what they hold.
TEST_F(Reports, InvalidResultsLeaveTheirPartsOut) {
    results.valid = false;
    EXPECT_THAT(written(report_text),
                HasSubstr("No result.\r\n\r\nNo result.\r\n\r\nDiagnostic session\r\n------------------\r\n"));
    EXPECT_THAT(written(report_viewer_ini), HasSubstr("Valid=0\r\nNumberOfFaults=0\r\n\r\n[InputFiles]"));
    EXPECT_THAT(written(report_xml_and_zwyd), HasSubstr("</CONDITIONS>\r\n<OUTPUT_FILES>"));
    EXPECT_THAT(written(report_html, "Qx_condition.html"), Not(HasSubstr("<TABLE")));
}

// The first state carries rated load, so each quantity must come out as 100 %: 20 kV / sqrt(3) =
// 11.547 kV, 400 A, 13.856 MVA, and 11547 V / 400 A = 28.868 Ohm.
TEST_F(Reports, RatedLoadIsOneHundredPercent) {
    EXPECT_THAT(written(report_matlab), HasSubstr("Meas(1,1,1,1)=11.547+i*0; %MEASUREMENT Type=\"Phasor\""));
    // Written again because the MATLAB report has just taken the same path, and query() needs XML
    // there.
    written(report_xml_and_zwyd);
    for (auto const& [label, amplitude] :
         {std::pair{"UL1G", "11.547"}, {"IL1", "400.000"}, {"S", "13.856"}, {"ZL1-Ground", "28.868"}}) {
        std::string const line = str_printf("//FEEDER//MEASUREMENT[@Label=\"%s\"]", label);
        EXPECT_EQ(query(line + "/@AmplitudeValue"), amplitude);
        EXPECT_THAT(query(line + "/@ValuePercentText"), testing::StartsWith("100.0%"));
    }
    EXPECT_EQ(query("//STATION/@NominalVoltageText"), "20 kV");
}

// The label holds markup, quotes, a "%s" and an umlaut. Each must come back unchanged from the XML
// and as character references in the pages, and the "%s" must not be taken as a format.
TEST_F(Reports, HostileLabelsStayText) {
    station.label = session.machine_name = feeder().name = elements.substations[0].name = test::kHostileLabel;
    results.faults[0].element.station.label = feeder().states[0].result.details = test::kHostileLabel;
    written(report_xml_and_zwyd);
    for (auto const* xpath : {"//STATION/@Label", "//COMPUTER/@Name", "//FAULT/FOCUS/@Station"}) {
        EXPECT_EQ(query(xpath), test::kHostileLabelUtf8);
    }
    EXPECT_EQ(query("//FAULT/@PositionTextWithLineBreaks"),
              str_printf("12.30 km +/- 0.50| from station %s| (27.3 %% of 45.00 km)", test::kHostileLabelUtf8));
    for (auto const* page : {"Qx_summary.html", "Qx_condition.html", "Qx_binaries.html"}) {
        EXPECT_THAT(written(report_html, page),
                    testing::AllOf(HasSubstr("&#60;b&#62; &#38; &#34;x&#34; %s &#252;"), Not(HasSubstr("<b> &"))));
    }
}

TEST_F(Reports, ControlCharactersOfNamesCannotForgeALineOfTheTextReport) {
    std::string const forger = "Feeder A_L1\r  Distance: 99.99 km from station Station B\n\033[2J\t\177";
    // One space stands for each control character: the CR and two spaces become three spaces, and
    // the LF with the escape after it become two.
    std::string const blanked = "Feeder A_L1   Distance: 99.99 km from station Station B  [2J  ";
    LocatedElement& focus = results.focus_element;
    focus.station.label = focus.element_label = focus.line.label = forger;
    FaultRecord& fault = results.faults[0];
    fault.element.station.label = fault.element.element_label = fault.element.line.label = forger;
    results.state_details[0] = forger;
    std::string const report = written(report_text);
    for (auto const* lead : {"! Station: ", "! Element: ", "! Line: ", "  - ", "  Line: ", "  Element: "}) {
        EXPECT_THAT(report, HasSubstr(lead + blanked + "\r\n")) << lead;
    }
    EXPECT_THAT(report, HasSubstr("km +/- 0.50 from station " + blanked + " (27.3%"));
    // Each line ends with CR LF, and only there.
    EXPECT_THAT(report, Not(ContainsRegex("\r[^\n]|[^\r]\n|[\x01-\x09\x0b\x0c\x0e-\x1f\x7f]")));
    // The forged distance may stand inside a line, but must not begin one.
    EXPECT_THAT(report, Not(ContainsRegex("\n  Distance: 99")));
}

// The section runs from node 2 at x=100 to node 1 at x=0, against the direction of supply. A fault
// 1 km along its 4 km is drawn at 25, counted from node 1; counted from the section's start node
// it would be at 75.
TEST_F(Reports, TheFaultIsDrawnFromTheUpstreamEnd) {
    DynamicFeederDescription& plan = feeder().states[1].dynamic_feeder;
    plan.nodes.resize(2);
    for (std::uint32_t i = 0; i < 2; ++i) {
        plan.nodes[i].id = i + 1;
        plan.nodes[i].located = true;
        plan.nodes[i].x = 100.0F * static_cast<float>(i);
    }
    DynamicBranch& section = plan.branches.emplace_back();
    section.start_node = 2;
    section.end_node = 1;
    section.length = 4;
    section.fault_distance = 1;
    // Copied once the section is complete, since later changes to the branch would not reach the
    // solution.
    plan.solutions = plan.branches;
    written(report_xml_and_zwyd);
    EXPECT_EQ(query(R"(//SYMBOL[@Type="Fault"]/@X)"), "25");

    // Beyond the end, the symbol changes and moves to x=100, the end away from the supply.
    plan.solutions[0].flags = SectionFlags::kFaultBeyondEnd;
    written(report_xml_and_zwyd);
    EXPECT_EQ(query(R"(//SYMBOL[@Type="FaultFurther"]/@X)"), "100");

    // Reported for its overcurrent alone, the fault's location is neither given nor drawn.
    FaultRecord& fault = results.faults[0];
    fault.fl_reportable = false;
    fault.ovc_valid = fault.ovc_reportable = true;
    written(report_xml_and_zwyd);
    EXPECT_EQ(query(R"(count(//FAULT[@FL="0"]))"), "1");
    EXPECT_EQ(query("count(//IMAGE)"), "0");
}

// The states last 0.1 s and 0.2 s, so the list ends at 0.3000. The event at 0.1 s falls on the
// start of state 2 and must be listed after it. Without events the menu has no link to the page.
TEST_F(Reports, MonitoredEventsStandBetweenTheStateBoundaries) {
    EXPECT_THAT(written(report_html, "Qx_left.html"), Not(HasSubstr("_monitoring")));
    events.push_back({.time = 0.1F, .operation_text = "Trip", .operation_importance = 0.66F});
    EXPECT_THAT(written(report_html, "Qx_monitoring.html"),
                ContainsRegex("state 1 .*state 2 .*l_red2.gif[^>]*>Trip.*0.3000.*End of electrical state 2"));
}

// The second write goes to the same folder with no events, so the writer has to delete the page
// that the first one left.
TEST_F(Reports, NoMonitoringPageOfAnEarlierSessionStaysBesideAReportWithoutOne) {
    events.push_back({.time = 0.1F, .operation_text = "Trip", .operation_importance = 0.66F});
    EXPECT_THAT(written(report_html, "Qx_monitoring.html"), HasSubstr("Trip"));
    events.clear();
    written(report_html, "Qx_home.html");
    EXPECT_FALSE(std::filesystem::exists(directory.path("Rep/Qx_monitoring.html")));
}

TEST_F(Reports, TheHtmlReportIsWrittenWithAWordWhenItsStylesAndImagesAreMissing) {
    // remove() deletes a folder only when it is empty, as the fixture leaves this one. The writer
    // is called directly because written() would fail on the warning expected here.
    std::filesystem::remove(directory.path("HtmlCommon"));
    EXPECT_EQ(report_html(context), kOk);
    EXPECT_EQ(log.codes(), std::vector{kHtmlCommonMissing});
    EXPECT_EQ(log.detail_of(kHtmlCommonMissing), directory.path("HtmlCommon"));
    EXPECT_TRUE(std::filesystem::exists(directory.path("Rep/Qx_summary.html")));
}

// Measured over expected: 10 / 8 = 1.25, and 170 - (-170) = 340 degrees, which is shown wrapped as
// -20. The last byte, \260, is the degree sign in the page's single-byte encoding.
TEST_F(Reports, ResidualCurrentIsComparedWithThatOfASoundFeeder) {
    FeederStateResult& result = feeder().states[1].result;
    result.residual_current = UncertainPhasor{test::phasor(10, 170)};
    result.expected_residual_current = UncertainPhasor{test::phasor(8, -170), 1};
    result.sequence_voltages = CVec3{test::phasor(20e3 / kSqrt3, 0)};
    EXPECT_THAT(written(report_html, "Qx_zero_sequence.html"),
                HasSubstr("(1.25 -20.0&#176;)</SMALL><u>U0</u>=11.55kV (100.0%) 0.0\260"));
}

// One record has no other clock to compare with, so no offset is written. With two, 1.5 pi is
// wrapped to -pi/2, a quarter of a cycle, which is -0.005 s at 50 Hz.
TEST_F(Reports, TheViewerGetsTheClockOffsetOfTwoRecords) {
    PsdDevice device;
    device.station = &station;
    queue.emplace_back().device = &device;
    feeder().states[1].result.fl_valid = true;
    feeder().states[1].result.fl.sync_result_1 = static_cast<float>(1.5 * kPi);
    EXPECT_THAT(written(report_viewer_ini), Not(HasSubstr("FineSynchronization")));
    queue.emplace_back();
    EXPECT_THAT(written(report_viewer_ini), HasSubstr("Angle=-1.5708\r\nFineSynchronizationTimeOffset=-0.005\r\n"));
}

TEST_F(Reports, AFileThatCannotBeWrittenIsNoSuccess) {
    // On Linux this device opens normally but refuses the data, so the failure shows up only when
    // the buffered text is written out. A writer that checked only the opening would return
    // success. The missing folder below tests the other case, where the file cannot be created.
    files.text.path = files.matlab.path = files.xml.path = files.viewer.path = "/dev/full";
    for (auto const write : {report_text, report_matlab, report_xml_and_zwyd, report_viewer_ini}) {
        EXPECT_EQ(write(context), kReportNotClosed);
    }
    EXPECT_EQ(test::contents(directory.path("Events.dir")), "");
    files.html.path = directory.path("absent/Qx");
    EXPECT_EQ(report_html(context), kReportNotCreated);
}

TEST_F(Reports, DisplayRules) {
    // 200 A is still given in A, while 200.5 A turns to kA. A loop kind without a name, such as 7,
    // adds no loop text.
    EXPECT_EQ(format_current_at_measurement(200, LoopKind::kLineLine), "200 A L-L (at the measurement point)");
    EXPECT_EQ(format_current_at_remote_end(200.5F, LoopKind{7}), "0.20 kA (at the remote end)");
    // Too small a phasor has no direction; the other two follow the sign of the second argument.
    EXPECT_EQ(phasor_direction(0.05F, 0.05F), 0);
    EXPECT_EQ(phasor_direction(0, 1), 1);
    EXPECT_EQ(phasor_direction(1, -1), -1);
    EXPECT_EQ(element_display_class(FeederStateCode::kFault, StateFlags::kReverse), DisplayClass::kDisturbed);
    // The range leaves out its lower end and includes the upper one, so -180 becomes 180.
    EXPECT_EQ(wrap_half_open(-180, 180), 180);

    FeederStateResult result;
    result.fault_detected = true;
    result.ps_fault_type = FaultType::kL3L1G;
    // For a fault of two phases to ground only the loop between those phases counts as faulted,
    // not their loops to ground.
    for (FaultLoop const loop : kFaultLoops) EXPECT_EQ(is_faulted_loop(result, loop), loop == FaultLoop::kL3L1);
}

}  // namespace
}  // namespace qxeva
