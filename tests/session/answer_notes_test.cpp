// What an answer says of itself where it rests on less than the records and the description hold.
#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

using test::contents;
using test::demo_description;
using test::demo_records;
using test::Host;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// The samples of a COMTRADE 1999 record, ASCII or BINARY, as the file holds them.
struct Samples {
    std::vector<std::string> cfg;  ///< its lines
    std::size_t analog = 0;
    std::size_t digital = 0;
    std::size_t rate_line = 0;  ///< "rate,last sample"; the start time follows it
    std::vector<std::vector<std::int32_t>> rows;
};

Samples read_record(std::string const& cfg_path) {
    Samples record;
    std::string const cfg = contents(cfg_path);
    for (std::string_view line : tokens(cfg, "\n")) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        record.cfg.emplace_back(line);
    }
    auto const counts = tokens(record.cfg[1], ",");
    record.analog = std::stoul(std::string{counts[1]});
    record.digital = std::stoul(std::string{counts[2]});
    record.rate_line = 2 + record.analog + record.digital + 2;
    std::string const data = contents(platform::with_extension(cfg_path, ".dat"));
    if (record.cfg[record.rate_line + 3] == "BINARY") {
        std::size_t const words = (record.digital + 15) / 16;
        std::size_t const size = 8 + 2 * (record.analog + words);
        for (std::size_t at = 0; at + size <= data.size(); at += size) {
            auto const word = [&](std::size_t k) {
                std::uint16_t value;
                std::memcpy(&value, data.data() + at + 8 + 2 * k, 2);
                return value;
            };
            std::vector<std::int32_t>& row = record.rows.emplace_back();
            for (std::size_t k = 0; k < record.analog; ++k) row.push_back(static_cast<std::int16_t>(word(k)));
            for (std::size_t k = 0; k < record.digital; ++k)
                row.push_back((word(record.analog + k / 16) >> k % 16) & 1);
        }
    } else {
        for (std::string_view const line : tokens(data, "\n")) {
            auto const fields = tokens(line, ",");
            if (fields.size() < 2 + record.analog + record.digital) continue;
            std::vector<std::int32_t>& row = record.rows.emplace_back();
            for (std::size_t k = 2; k < fields.size(); ++k) row.push_back(std::stoi(std::string{fields[k]}));
        }
    }
    return record;
}

using Rows = std::vector<std::vector<std::int32_t>>;

/// Writes the record as ASCII with these samples at this rate, its start time moved by `start_shift` seconds.
std::string write_record(test::TempDirectory const& directory, std::string const& name, Samples record,
                         Rows const& rows, double rate, double start_shift) {
    std::string dat;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        dat += str_printf("%zu,%lld", i + 1, std::llround(i * 1e6 / rate));
        for (std::int32_t const value : rows[i]) dat += str_printf(",%d", value);
        dat += '\n';
    }

    // "dd/mm/yyyy,hh:mm:ss.ffffff"; the events start late enough in their day.
    std::string& start = record.cfg[record.rate_line + 1];
    double const seconds = std::stoi(start.substr(11, 2)) * 3600 + std::stoi(start.substr(14, 2)) * 60 +
                           std::stod(start.substr(17)) + start_shift;
    auto const whole = static_cast<int>(seconds);
    start = start.substr(0, 11) +
            str_printf("%02d:%02d:%09.6f", whole / 3600, whole / 60 % 60, seconds - whole + whole % 60);
    record.cfg[record.rate_line] = str_printf("%g,%zu", rate, rows.size());
    record.cfg[record.rate_line + 3] = "ASCII";
    std::string cfg;
    for (std::string const& line : record.cfg) cfg += line + '\n';
    directory.write(name + ".dat", dat);
    return directory.write(name + ".cfg", cfg);
}

double rate_of(Samples const& record) {
    return std::stod(record.cfg[record.rate_line].substr(0, record.cfg[record.rate_line].find(',')));
}

/// The record with every `decimation`th sample kept, and its pre-fault made longer by repeating its first cycle, so
/// that the fault stays the same event in a record of `samples` samples. The start time moves back by what was added.
/// Fewer samples cut the record short. `edit` may then change the samples, a row each, analog channels first.
std::string lengthened_record(test::TempDirectory const& directory, std::string const& name, std::string const& source,
                              int decimation, int samples, std::function<void(Rows&)> const& edit = {}) {
    Samples const record = read_record(source);
    std::vector<std::vector<std::int32_t>> kept;
    for (std::size_t i = 0; i < record.rows.size(); i += decimation) kept.push_back(record.rows[i]);
    double const rate = rate_of(record) / decimation;
    auto const cycle = static_cast<std::size_t>(std::lround(rate / std::stod(record.cfg[record.rate_line - 2])));
    std::size_t const added = std::max<std::size_t>(samples, kept.size()) - kept.size();

    Rows rows;
    for (std::size_t i = 0; i < std::size_t(samples); ++i)
        rows.push_back(i < added ? kept[i % cycle] : kept[i - added]);
    if (edit) edit(rows);
    return write_record(directory, name, record, rows, rate, -static_cast<double>(added) / rate);
}

/// The samples `first` to `first + count - 1` of the record, as a recorder with a shorter window would have taken
/// them: the start time moves on by the samples left out before.
std::string windowed_record(test::TempDirectory const& directory, std::string const& name, std::string const& source,
                            int first, int count) {
    Samples const record = read_record(source);
    Rows const rows(record.rows.begin() + first, record.rows.begin() + first + count);
    double const rate = rate_of(record);
    return write_record(directory, name, record, rows, rate, first / rate);
}

std::string accuracy_event(std::string_view name) {
    return test::source_path(str_printf("tests/accuracy/events/line220/%.*s.cfg", int(name.size()), name.data()));
}

/// The line220 fault e03, L3 to earth, at 1 kHz: the breaker clears it 277 ms after the record's first sample.
std::string e03_lengthened(test::TempDirectory const& directory, int samples) {
    return lengthened_record(directory, str_printf("e03_%d", samples), accuracy_event("e03_A"), 4, samples);
}

TEST(AnswerNotes, AnAnswerOnAllOfItsRecordsHasNone) {
    Host host;
    host.describe(demo_description());
    auto const diagnosis = host.diagnose(demo_records());
    ASSERT_TRUE(diagnosis.valid);
    EXPECT_EQ(diagnosis.notes, "");
    EXPECT_THAT(contents(host.output("Qx000001.txt")), Not(HasSubstr("Note")));
}

TEST(AnswerNotes, NoDistanceIsGivenWhereTheSummarySaysNotLocated) {
    Host host;
    host.describe(demo_description());
    host.set("Reports", "MinimumFaultLocationQuality", "1");  // no location is good enough to report
    auto const diagnosis = host.diagnose(demo_records());
    ASSERT_TRUE(diagnosis.valid);
    EXPECT_THAT(diagnosis.summary, HasSubstr("not located"));
    EXPECT_EQ(diagnosis.distance, -1);
    EXPECT_EQ(diagnosis.uncertainty, -1);
    EXPECT_EQ(diagnosis.resistance, 0);
}

TEST(AnswerNotes, BreakerChangesCountWhereverTheRecordHoldsThem) {
    test::TempDirectory const directory;
    Host host;
    host.describe(test::source_path("tests/accuracy/events/line220/description/load.txt"));
    auto const ending_at_30_s = host.diagnose({e03_lengthened(directory, 30000)});
    auto const one_sample_longer = host.diagnose({e03_lengthened(directory, 30001)});
    EXPECT_EQ(ending_at_30_s.conclusion, "Fault inception and clearance by local breaker");
    EXPECT_EQ(one_sample_longer.conclusion, ending_at_30_s.conclusion);
    EXPECT_EQ(one_sample_longer.summary, ending_at_30_s.summary);
    EXPECT_EQ(one_sample_longer.notes, "");
}

TEST(AnswerNotes, AContactThatChattersPastItsStatesIsNamedAndNoTimeIsMeasuredFromWhereItWasCut) {
    constexpr int kPulses = 150;
    constexpr int kFirstPulseMs = 1000;
    constexpr int kPulsePeriodMs = 20;
    struct Contact {
        std::size_t column;  // after the seven analog channels
        char const* label;
        int real_changes;  // the trip rises and falls; the breaker opens once
    };
    for (Contact const contact : {Contact{7, "L1 TRIP", 2}, Contact{8, "L1 CB OPEN", 1}}) {
        SCOPED_TRACE(contact.label);
        test::TempDirectory const directory;
        Host host;
        host.describe(test::source_path("tests/accuracy/events/line220/description/load.txt"));
        // 10 s at 1 kHz: the contact is set for 10 ms every 20 ms from t=1 s on, long before the fault.
        auto const chatter = [&contact](Rows& rows) {
            for (int pulse = 0; pulse < kPulses; ++pulse) {
                for (int ms = 0; ms < kPulsePeriodMs / 2; ++ms)
                    rows[kFirstPulseMs + pulse * kPulsePeriodMs + ms][contact.column] = 1;
            }
        };
        auto const diagnosis =
            host.diagnose({lengthened_record(directory, "e03_chatter", accuracy_event("e03_A"), 4, 10000, chatter)});
        ASSERT_TRUE(diagnosis.valid);

        // 99 changes fit into 100 states; the 100th, the first left out, is the drop of pulse 50, at the last sample
        // that is still set. The real changes are among those left out.
        std::smatch found;
        ASSERT_TRUE(std::regex_search(
            diagnosis.notes, found,
            std::regex{std::string{"Channel "} + contact.label +
                       R"( of record e03_chatter\.cfg holds more than 100 states: its ([0-9]+) changes from )"
                       R"(t=([0-9.]+) s on were left out, and no time is measured from its last state\.\n)"}))
            << diagnosis.notes;
        EXPECT_EQ(std::stoi(found[1]), 2 * kPulses + contact.real_changes - 99);
        EXPECT_NEAR(std::stod(found[2]), (kFirstPulseMs + 49 * kPulsePeriodMs + kPulsePeriodMs / 2 - 1) * 1e-3, 1e-4);

        std::string const xml = contents(host.output("Qx000001.xml"));
        EXPECT_THAT(xml, Not(HasSubstr("Break time"))) << "no time runs to or from a change that the cap left out";
        EXPECT_THAT(xml, Not(HasSubstr("delay:")));
        EXPECT_THAT(xml, Not(HasSubstr("too long")));
    }
}

// The demo's fault at 2 kHz begins at sample 310 of A and 317 of B; a cycle is 40 samples. Its distances from either
// end, and how near to them an answer from records cut short must come.
constexpr int kDemoInceptionA = 309;
constexpr int kDemoInceptionB = 317;
constexpr float kDemoKmFromA = 18.084F;
constexpr float kDemoKmFromB = 100 - kDemoKmFromA;
constexpr float kCutToleranceKm = 1;

TEST(AnswerNotes, ARecordThatEndsWithinTheFirstCycleAfterAChangeSaysSoAndTheFaultIsLocatedFromTheOtherEndAlone) {
    struct Case {
        int fault_at_a, fault_at_b;  // samples of fault each record holds; 0 for all of it
        bool noted_a, noted_b;
        char const* from;  // the station that the distance counts from; null for none
    };
    for (Case const c :
         {Case{4, 4, true, true, nullptr}, Case{21, 21, true, true, nullptr}, Case{30, 30, true, true, nullptr},
          Case{30, 0, true, false, "Southgate"}, Case{0, 30, false, true, "Northfield"},
          Case{100, 100, false, false, "Northfield"}, Case{0, 0, false, false, "Northfield"}}) {
        SCOPED_TRACE(str_printf("%d samples of fault at A, %d at B", c.fault_at_a, c.fault_at_b));
        test::TempDirectory const directory;
        auto const record = [&](char const* end, int inception, int fault) {
            std::string const source = test::source_path(str_printf("examples/demo/e01_%s.cfg", end));
            if (fault == 0) return source;
            return lengthened_record(directory, str_printf("%s%d", end, fault), source, 1, inception + fault);
        };
        Host host;
        host.describe(demo_description());
        auto const diagnosis =
            host.diagnose({record("A", kDemoInceptionA, c.fault_at_a), record("B", kDemoInceptionB, c.fault_at_b)});
        ASSERT_TRUE(diagnosis.valid);
        std::regex const note{R"(Record ([AB])[0-9]+\.cfg ends [0-9.]+ ms after a change at t=0\.15[5-7] s, within )"
                              R"(the change's first cycle: what followed it is too short to analyse or locate\.\n)"};
        std::string noted;
        for (std::sregex_iterator it{diagnosis.notes.begin(), diagnosis.notes.end(), note}, end; it != end; ++it)
            noted += (*it)[1];
        EXPECT_EQ(noted, std::string{c.noted_a ? "A" : ""} + (c.noted_b ? "B" : "")) << diagnosis.notes;
        if (c.from == nullptr) {
            EXPECT_LT(diagnosis.distance, 0) << "the phasors of less than a cycle gave " << diagnosis.distance << " km";
            EXPECT_EQ(diagnosis.distance_from, "");
            continue;
        }
        EXPECT_EQ(diagnosis.distance_from, c.from);
        EXPECT_NEAR(diagnosis.distance, c.from == std::string{"Northfield"} ? kDemoKmFromA : kDemoKmFromB,
                    kCutToleranceKm);
        bool const one_end_cut = c.noted_a != c.noted_b;
        EXPECT_EQ(diagnosis.notes.find("the line's other end was not used to locate it.") != std::string::npos,
                  one_end_cut)
            << diagnosis.notes;
    }
}

/// The milliseconds of the fault that a note gives a record, for each note that gives one.
std::vector<double> fault_spans(std::string const& notes) {
    std::regex const span{R"(holds only ([0-9.]+) ms of the fault from)"};
    std::vector<double> spans;
    for (std::sregex_iterator it{notes.begin(), notes.end(), span}, end; it != end; ++it)
        spans.push_back(std::stod((*it)[1]));
    return spans;
}

TEST(AnswerNotes, AShortRecordIsLocatedWhereItsPhasorsAllowAndEveryNoteTellsTheRecordAsItIs) {
    constexpr double kMsPerSample = 0.5;  // the demo records at 2 kHz
    struct Case {
        int before, after;  // samples of each record around its inception
    };
    for (Case const c :
         {Case{30, 30}, Case{40, 40}, Case{50, 50}, Case{60, 40}, Case{60, 60}, Case{50, 60}, Case{120, 80}}) {
        SCOPED_TRACE(str_printf("%d samples before the inception and %d after", c.before, c.after));
        test::TempDirectory const directory;
        auto const window = [&](char const* end, int inception) {
            return windowed_record(directory, end, test::source_path(str_printf("examples/demo/e01_%s.cfg", end)),
                                   inception - c.before, c.before + c.after);
        };
        Host host;
        host.describe(demo_description());
        auto const diagnosis = host.diagnose({window("A", kDemoInceptionA), window("B", kDemoInceptionB)});
        ASSERT_TRUE(diagnosis.valid);
        // The fault current is many times the load: whatever could be analysed, a change was seen.
        EXPECT_NE(diagnosis.summary, "Nothing special") << diagnosis.notes;
        // A distance is right, or its note says that it may be off.
        if (diagnosis.distance >= 0 && diagnosis.notes.find("the location may be off.") == std::string::npos) {
            EXPECT_NEAR(diagnosis.distance, diagnosis.distance_from == "Northfield" ? kDemoKmFromA : kDemoKmFromB,
                        kCutToleranceKm)
                << diagnosis.notes;
        }
        // No note gives a record more of the fault than it holds after the inception, a sample either way.
        for (double const span : fault_spans(diagnosis.notes))
            EXPECT_LE(span, (c.after + 1) * kMsPerSample) << diagnosis.notes;
        EXPECT_THAT(diagnosis.notes, Not(HasSubstr("too little to find a change")));
    }
}

/// A fault of the simulated events, recorded at both ends.
struct SimulatedFault {
    char const* network;
    char const* event;
    int inception_a, inception_b;  // the samples of the records
    float km_from_a, line_km;
    double ms_per_sample;
};

/// L2 to L3 at 209.004 km of 240 km and L3 to earth at 76.995 km of 100 km, at 4 kHz; L2 to earth at 36.49 km of
/// 100 km, at 2 kHz.
constexpr SimulatedFault kLine400E05{"line400", "e05", 653, 645, 209.004F, 240, 0.25};
constexpr SimulatedFault kLine220E03{"line220", "e03", 669, 670, 76.995F, 100, 0.25};
constexpr SimulatedFault kLine220E02{"line220", "e02", 340, 345, 36.49F, 100, 0.5};

TEST(AnswerNotes, ShortRecordsOfAFaultAtBothEndsAreLocatedAsTheirPhasorsAllow) {
    struct Case {
        char const* what;
        SimulatedFault fault;
        int before_a, after_a;  // samples kept around the inception at A; -1 before: the record's start
        int before_b, after_b;  // at B; -1 after: to the record's end
        float km_tolerance;     // of a distance given without a note that it may be off
        char const* not_noted;  // no note says this
        bool change_seen;       // the inception lies where a change can be found
        bool located = true;
    };
    for (Case const& c : {
             // 15 ms before the inception and 30 ms of the fault at both ends: the change is found at the inception.
             Case{"45 ms at each end", kLine400E05, 60, 120, 60, 120, 0.5F, "too little for its phasors", true},
             // The cut end holds less than a cycle of the fault: the whole end locates it as it does alone.
             Case{"A cut 30 samples after the inception", kLine220E03, -1, 30, -1, -1, 0.5F,
                  "the fault was not located", true},
             // Too short for a change to be found in it: the fault is seen by its currents and voltages alone.
             Case{"30 ms at each end, no change found", kLine220E03, 40, 80, 40, 80, 2.0F,
                  "too little to find a change", false},
             // A cycle before and after the inception: too little after it to tell the change from the noise.
             Case{"20 ms at each end, no change found", kLine220E02, 40, 40, 40, 40, 2.0F,
                  "too little to find a change", false, false},
         }) {
        SCOPED_TRACE(str_printf("%s of %s %s", c.what, c.fault.network, c.fault.event));
        test::TempDirectory const directory;
        auto const part = [&](char const* end, int inception, int before, int after) {
            std::string const source = test::source_path(
                str_printf("tests/accuracy/events/%s/%s_%s.cfg", c.fault.network, c.fault.event, end));
            if (before < 0 && after < 0) return source;
            int const first = before < 0 ? 0 : inception - before;
            return windowed_record(directory, end, source, first, inception + after - first);
        };
        Host host;
        host.describe(test::source_path(str_printf("tests/accuracy/events/%s/description/load.txt", c.fault.network)));
        auto const diagnosis = host.diagnose({part("A", c.fault.inception_a, c.before_a, c.after_a),
                                              part("B", c.fault.inception_b, c.before_b, c.after_b)});
        ASSERT_TRUE(diagnosis.valid);
        EXPECT_NE(diagnosis.summary, "Nothing special");
        if (c.located) {
            ASSERT_GE(diagnosis.distance, 0) << diagnosis.summary << "\n" << diagnosis.notes;
        }
        if (diagnosis.distance >= 0 && diagnosis.notes.find("the location may be off.") == std::string::npos) {
            float const from_b = c.fault.line_km - c.fault.km_from_a;
            EXPECT_NEAR(diagnosis.distance, diagnosis.distance_from == "Station B" ? from_b : c.fault.km_from_a,
                        c.km_tolerance)
                << diagnosis.notes;
        }
        EXPECT_THAT(diagnosis.notes, Not(HasSubstr(c.not_noted)));
        // No note gives a record more of the fault than it holds after the inception, a sample either way.
        int const fault_at_a = c.after_a >= 0 ? c.after_a : 1 << 20;
        for (double const span : fault_spans(diagnosis.notes))
            EXPECT_LE(span, (fault_at_a + 1) * c.fault.ms_per_sample) << diagnosis.notes;
        if (!c.change_seen) continue;
        EXPECT_THAT(diagnosis.notes, Not(HasSubstr("shows no change")));
        // The located fault begins where the records show the inception, within a sixth of a cycle.
        ASSERT_TRUE(diagnosis.report_copy);
        std::smatch from;
        std::string const report = contents(*diagnosis.report_copy);
        ASSERT_TRUE(std::regex_search(report, from, std::regex{R"(From t=([0-9.]+) to)"})) << report;
        int const first_kept = c.before_a < 0 ? 0 : c.fault.inception_a - c.before_a;
        EXPECT_NEAR(std::stod(from[1]), (c.fault.inception_a - first_kept) * c.fault.ms_per_sample / 1000, 0.003);
    }
}

TEST(AnswerNotes, AnEndCutShortLeavesTheAnswerOfTheWholeEndAsItGivesItAlone) {
    struct Case {
        char const* network;
        char const* event;
        int inception_a;  // the sample of A's record
        double ms_per_sample;
    };
    // A single line at 4 kHz; a double circuit at 2 kHz, whose coupled line is recorded at both ends too; and a fault
    // through 42 Ohm, whose location from one end hangs on the frequency of the state before it.
    for (Case const c : {Case{"line220", "e03", 669, 0.25}, Case{"double220", "e03", 333, 0.5},
                         Case{"resistive220", "e10", 656, 0.25}}) {
        SCOPED_TRACE(str_printf("%s %s", c.network, c.event));
        test::TempDirectory const directory;
        auto const event = [&](char const* end) {
            return test::source_path(str_printf("tests/accuracy/events/%s/%s_%s.cfg", c.network, c.event, end));
        };
        auto const diagnose = [&](std::vector<std::string> const& records) {
            Host host;
            host.describe(test::source_path(str_printf("tests/accuracy/events/%s/description/load.txt", c.network)));
            return host.diagnose(records);
        };
        auto const alone = diagnose({event("B")});
        auto const cut = diagnose({windowed_record(directory, "A", event("A"), 0, c.inception_a + 30), event("B")});
        ASSERT_TRUE(alone.valid && cut.valid);
        ASSERT_GE(alone.distance, 0) << alone.summary;
        EXPECT_EQ(cut.distance_from, alone.distance_from);
        EXPECT_NEAR(cut.distance, alone.distance, 0.5) << cut.notes;
        EXPECT_THAT(cut.notes, HasSubstr("the line's other end was not used to locate it."));
        // The cut record holds 30 samples of the fault: a note gives it no more, a sample either way.
        for (double const span : fault_spans(cut.notes)) EXPECT_LE(span, 31 * c.ms_per_sample) << cut.notes;
    }
}

TEST(AnswerNotes, AFaultStateTooShortForPhasorsThatFitIsNotLocatedFromOneEnd) {
    // Station B's breaker clears the fault through 17 Ohm 19 ms after its inception: too little for a fit of the
    // fault's phasors, which from one end would put it at the line's end.
    Host host;
    host.describe(test::source_path("tests/accuracy/events/resistive220/description/load.txt"));
    auto const diagnosis = host.diagnose({test::source_path("tests/accuracy/events/resistive220/e05_B.cfg")});
    ASSERT_TRUE(diagnosis.valid);
    EXPECT_LT(diagnosis.distance, 0) << diagnosis.notes;
    EXPECT_THAT(diagnosis.notes, HasSubstr("too little for its phasors: the fault was not located on it."));
}

TEST(AnswerNotes, ALocationHeldAtAnEndOfTheLineSaysThatTheLineMayBeDescribedWrong) {
    struct Case {
        char const* length;  // km, described for the 100 km line
        bool with_a, with_b;
    };
    for (Case const c :
         {Case{"10", true, true}, Case{"10", true, false}, Case{"10", false, true}, Case{"1e-9", true, true}}) {
        SCOPED_TRACE(str_printf("%s km, %s", c.length, c.with_a && c.with_b ? "both ends" : c.with_a ? "A" : "B"));
        test::TempDirectory const directory;
        Host host;
        host.describe(test::changed_demo_description(
            directory, {{"line_sections.txt", "FORTESCUE\t100\t", std::string{"FORTESCUE\t"} + c.length + "\t"}}));
        std::vector<std::string> records;
        if (c.with_a) records.push_back(demo_records()[0]);
        if (c.with_b) records.push_back(demo_records()[1]);
        auto const diagnosis = host.diagnose(records);
        ASSERT_TRUE(diagnosis.valid);
        ASSERT_GE(diagnosis.distance, 0) << diagnosis.summary;
        float const length = std::stof(c.length);
        EXPECT_TRUE(diagnosis.distance <= 0.001F || diagnosis.distance >= length - 0.001F) << diagnosis.distance;
        EXPECT_THAT(diagnosis.notes, HasSubstr("the fault location came out at or beyond an end of the line and was "
                                               "held there"));
        EXPECT_THAT(diagnosis.notes, HasSubstr("the line's described length or constants may be wrong."));
    }
}

TEST(AnswerNotes, ARecordCutAtTheSamplesLimitSaysWhichPartWasAnalysed) {
    test::TempDirectory const directory;
    Host host;
    host.describe(test::source_path("tests/accuracy/events/line220/description/load.txt"));
    host.set("PreProcessing", "SamplesLimit", "3000");
    // The fault lies in the last 408 ms of the 4 s, after the 3 s that are analysed.
    auto const diagnosis = host.diagnose({e03_lengthened(directory, 4000)});
    ASSERT_TRUE(diagnosis.valid);
    std::string const note =
        "Record e03_4000.cfg: only samples 1 to 3000 of 4000 were analysed, from t=0.000 to 3.000 s.";
    EXPECT_EQ(diagnosis.notes, note + '\n');
    EXPECT_THAT(contents(host.output("Qx000001.txt")), HasSubstr("Note: " + note));
    EXPECT_THAT(contents(host.output("Qx000001_summary.html")), HasSubstr(note));
}

TEST(AnswerNotes, ANameInANoteBeginsNoLineOfItsOwn) {
    test::TempDirectory const directory;
    Host host;
    host.describe(test::source_path("tests/accuracy/events/line220/description/load.txt"));
    host.set("PreProcessing", "SamplesLimit", "3000");
    auto const diagnosis =
        host.diagnose({lengthened_record(directory, "e03\ndistance_km: 99", accuracy_event("e03_A"), 4, 4000)});
    ASSERT_TRUE(diagnosis.valid);
    EXPECT_EQ(
        diagnosis.notes,
        "Record e03 distance_km: 99.cfg: only samples 1 to 3000 of 4000 were analysed, from t=0.000 to 3.000 s.\n");
}

TEST(AnswerNotes, ALocationOnARadialFeederNamesItsSectionAndThoseItCannotBeToldFrom) {
    Host host;
    host.describe(test::source_path("tests/accuracy/events/radial20/description/load.txt"));
    // The feeder branches at N2 into L1_S3 to N3 and L1_S5 to N5, of one kind of line. The simulation put e01 on L1_S3,
    // 3.6 km past N2 and beyond the end of L1_S5; e02 on L1_S5, 1.6 km past N2, where L1_S3 would give the same
    // currents; and e04 on L1_S1, before the branches.
    for (auto const& [event, sections] : {std::pair{"e01_A", "between node N2 and node N3"},
                                          {"e02_A", "between node N2 and node N5 or between node N2 and node N3"},
                                          {"e04_A", "between node A_L1 and node N1"}}) {
        auto const diagnosis =
            host.diagnose({test::source_path(str_printf("tests/accuracy/events/radial20/%s.cfg", event))});
        ASSERT_TRUE(diagnosis.valid) << event;
        std::string const note = str_printf("Feeder A_L1: the fault lies on the section %s.", sections);
        EXPECT_EQ(diagnosis.notes, note + '\n') << event;
        EXPECT_THAT(contents(host.output("Qx000001.txt")), HasSubstr("Note: " + note)) << event;
    }
}

TEST(AnswerNotes, SystemStatesThatRunOutBeforeTheRecordsEndAreNamed) {
    Host host;
    host.describe(demo_description());
    host.set("TransientMonitor", "MaxNbStates", "2");
    auto const diagnosis = host.diagnose({demo_records().front()});
    ASSERT_TRUE(diagnosis.valid);
    // The second state begins at the inception; the contacts part 235 ms after the first sample, and the current
    // ends at its next zero.
    std::smatch found;
    ASSERT_TRUE(std::regex_search(diagnosis.notes, found,
                                  std::regex{R"(^Record e01_A\.cfg: its 2 system states ran out at t=([0-9.]+) s; )"
                                             R"(no later transient was taken\.\n$)"}))
        << diagnosis.notes;
    EXPECT_NEAR(std::stod(found[1]), 0.240, 0.015);
}

/// The demo's description, with the line's sections, or with none.
std::string demo_description_in(test::TempDirectory const& directory, bool with_sections,
                                std::string_view before_sections = "") {
    std::string load;
    std::string const demo_load = contents(demo_description());
    for (std::string_view const line : tokens(demo_load, "\n")) {
        std::string_view const table = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
        if (table == "line_sections.txt") {
            load += before_sections;
            if (!with_sections) continue;
        }
        directory.write(table, contents(platform::join_path(platform::split_path(demo_description()).directory,
                                                            std::string{table})));
        load += std::string{line} + '\n';
    }
    return directory.write("load.txt", load);
}

TEST(AnswerNotes, ADescriptionCutShortAndAnAssumedLengthAreNamed) {
    test::TempDirectory const directory;
    Host host;
    host.describe(demo_description_in(directory, false));
    auto const without_sections = host.diagnose({demo_records().front()});
    ASSERT_TRUE(without_sections.valid);
    EXPECT_EQ(without_sections.notes,
              "Feeder to Southgate: no length is described; 300.0 km was assumed for its fault distances.\n");
    EXPECT_LT(without_sections.uncertainty, 0) << "a tolerance cannot include the error of the assumed length";

    // 20,000 nodes more than the two busbars and the two feeders fill the table.
    std::string nodes =
        "PSD:2.0:STATION_NODES\n"
        "{Network,Name,String}\t{Station,Name,String}\t{Node,Name,String,ADD}\t{Node,Label,String}\n\n";
    for (int k = 0; k < 20000; ++k) nodes += str_printf("N220\tA\tX%05d\tNode %d\n", k, k);
    directory.write("station_nodes.txt", nodes);
    host.describe(demo_description_in(directory, true, "load text \"station_nodes.txt\" line220\n"));
    auto const cut = host.diagnose({demo_records().front()});
    ASSERT_TRUE(cut.valid);
    EXPECT_THAT(cut.notes, HasSubstr("The description holds only the first 20000 nodes; 4 more were left out.\n"));
    EXPECT_LT(cut.uncertainty, 0);
}

TEST(AnswerNotes, ASectionWithoutLengthIsReportedAndNoDistanceIsMeasuredAlongIt) {
    constexpr Status kLengthNotPositive = 3140;
    constexpr float kAssumedKm = 300;
    constexpr float kTrueKm = 18.084F;
    constexpr float kTypicalLineErrorKm = 5;  // the line's own constants are 0.06 + j0.4 Ohm/km, typical ones differ
    for (char const* const length : {"0", "-5", "", "nan", "1e39"}) {
        SCOPED_TRACE(std::string{"Length="} + length);
        test::TempDirectory const directory;
        Host host;
        host.describe(test::changed_demo_description(
            directory, {{"line_sections.txt", "FORTESCUE\t100\t", std::string{"FORTESCUE\t"} + length + "\t"}}));
        auto const diagnosis = host.diagnose(demo_records());
        ASSERT_TRUE(diagnosis.valid);
        EXPECT_THAT(
            host.messages.detail_of(kLengthNotPositive),
            testing::MatchesRegex("Line section name='L1_S1', .* : Length=.* km, .*line_sections.txt / line 4"));
        EXPECT_THAT(diagnosis.notes, HasSubstr("300.0 km was assumed for its fault distances."));
        if (diagnosis.distance < 0) continue;  // not located: as good an answer as any
        EXPECT_LE(diagnosis.distance, kAssumedKm);
        EXPECT_NEAR(diagnosis.distance, kTrueKm, kTypicalLineErrorKm);
        EXPECT_LT(diagnosis.uncertainty, 0);
    }
}

}  // namespace
}  // namespace qxeva
