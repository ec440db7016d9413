/*
 * Fills a finished analysis by hand and passes it to the report writers. The constructor sets up
 * two states and one located fault; a test then changes what it needs, calls written() and checks
 * the text of the file it gets back. For the XML report, query() reads values from the file as
 * last written, so that report must be the latest one.
 */
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "frame/strings.hpp"
#include "reports/reports.hpp"
#include "support/element_bench.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/xml_query.hpp"

namespace qxeva::test {

/// The finished analysis of one 20 kV feeder at its rated 400 A, with one located fault. Tests may change any of it.
struct ReportBench : testing::Test {
    ReportBench() {
        bench.add_state({balanced(20e3 / kSqrt3), balanced(400)}, 0.1);
        bench.add_state({}, 0.2);
        bench.feeder.psd_feeder = &described_feeder;
        bench.feeder.nominal_current = 400;
        // In MVA: sqrt(3) * 20 kV * 0.4 kA is about 13.856, the feeder's rated power.
        bench.feeder.states[0].result.power = UncertainPhasor{{kSqrt3 * 8, 0}};
        bench.feeder.states[0].result.loop_impedances[0] = Complex{20e3 / kSqrt3 / 400, 0};
        elements.feeders.push_back(bench.feeder);
        EvaSubstation& substation = elements.substations.emplace_back();
        substation.station = &station;
        substation.nominal_voltage = 20e3F;
        // Pointers are taken from the stored feeder, since push_back() made a copy and
        // bench.feeder is no longer the one reported.
        substation.feeders = {&feeder()};

        results.valid = true;
        FaultRecord& fault = results.faults.emplace_back();
        fault.fl_valid = fault.fl_reportable = true;
        fault.first_state = fault.last_state = 1;
        fault.feeder = &feeder();
        fault.element.station = {"A", "North"};
        fault.fl.distance = 12.3F;
        fault.fl.tolerance = 0.5F;
        fault.fl.line_length = 45;
        fault.fl.percent = 27.34F;

        session.language = "UK";
        session.output_root = directory.path();
        // Four reports share one path, so each write replaces the one before.
        files.text.path = files.matlab.path = files.xml.path = files.viewer.path = directory.path("report");
        // Beside the pages' folder, as the pages look for their styles and images.
        std::filesystem::create_directories(directory.path("Rep"));
        std::filesystem::create_directories(directory.path("HtmlCommon"));
        files.html = {"Qx", directory.path("Rep/Qx")};
    }

    EvaFeeder& feeder() { return elements.feeders[0]; }

    // Fails on a warning too, so a test that expects one calls the writer itself.
    std::string written(decltype(report_text) write, char const* name = "report") {
        EXPECT_EQ(write(context), kOk);
        EXPECT_EQ(log.lines(QX_SEVERITY_WARNING), "");
        return contents(directory.path((write == report_html ? "Rep/" : "") + std::string{name}));
    }

    std::string query(std::string const& xpath) const { return xml_query(files.xml.path, xpath); }

    TempDirectory directory;
    MessageLog log;
    ElementBench bench{PsdFeederType::kDistribution, 20e3F};
    PsdStation station;
    PsdNode node;
    PsdFeeder described_feeder{{.node = &node}, {}};
    SessionFacts session;
    ReportFiles files;
    RecordQueue queue;
    EvaElements elements;
    EvaResults results;
    MessageList facts;
    MonitorEventList events;
    // Initialised before the constructor's body runs, yet it shows what that body and the tests
    // set later, as it refers to these members.
    ReportContext context{session, files, bench.context, queue, elements, results, facts, events};
};

}  // namespace qxeva::test
