// What an answer says of itself where it rests on less than the records and the description hold.
#include "session/answer_notes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <regex>

#include <gmock/gmock.h>

#include "frame/markup.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/text_file.hpp"
#include "preproc/status_codes.hpp"
#include "records/status_codes.hpp"
#include "support/host.hpp"
#include "support/xml_query.hpp"

namespace qxeva {
namespace {

using test::contents;
using test::demo_description;
using test::demo_records;
using test::Host;
using testing::AllOf;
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
/// The demo's answer from Northfield, to its last digit.
constexpr float kDemoAnswerKm = 18.127F;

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
        EXPECT_EQ(diagnosis.notes.find("The fault was located without record") != std::string::npos, one_end_cut)
            << diagnosis.notes;
    }
}

TEST(AnswerNotes, FlatCurrentsAreNamedAndALocationWithoutAnEndNamesTheStationItRestsOnAndWhy) {
    struct Case {
        char const* what;
        int flat_at_a, flat_at_b;  // the analog channel, from 1, that records nothing; 0 for none
        char const* from;          // the station that the distance counts from
        float km;                  // and the distance
        std::vector<char const*> notes;
    };
    Case const cases[] = {
        // A's residual current contradicts the sum of its phases, which are left out: B locates alone.
        {"A's 3I0 flat",
         7,
         0,
         "Southgate",
         kDemoKmFromB,
         {"The fault was located from station Southgate alone: the record of station Northfield left no usable IA IB "
          "IC "
          "in the fault."}},
        // Neither end can tell the other's flat current dead, as neither carries plain load in all phases.
        {"A's L3 and B's L1 flat",
         6,
         4,
         "Northfield",
         0,
         {"Feeder to Northfield: its current of L1 records nothing in any state, while another phase carries current.",
          "Feeder to Southgate: its current of L3 records nothing in any state, while another phase carries current.",
          "to Southgate: the fault was located at the end at Northfield, where its location was held (0.000 km of "
          "100.00 km), while the faulted loop's reactance puts it at 17.6 km. It may lie at that station, or the "
          "location may be off."}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDirectory const directory;
        auto const record = [&](char const* end, int flat) {
            std::string const source = test::source_path(str_printf("examples/demo/e01_%s.cfg", end));
            if (flat == 0) return source;
            int const samples = static_cast<int>(read_record(source).rows.size());
            return lengthened_record(directory, end, source, 1, samples, [&](Rows& rows) {
                for (auto& row : rows) row[flat - 1] = 0;
            });
        };
        Host host;
        host.describe(demo_description());
        auto const diagnosis = host.diagnose({record("A", c.flat_at_a), record("B", c.flat_at_b)});
        ASSERT_TRUE(diagnosis.valid);
        EXPECT_EQ(diagnosis.distance_from, c.from);
        EXPECT_NEAR(diagnosis.distance, c.km, kCutToleranceKm);
        std::string expected;
        for (char const* note : c.notes) expected += std::string{note} + "\n";
        EXPECT_EQ(diagnosis.notes, expected);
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

TEST(AnswerNotes, ARecordReadButLeftOutOfTheAnalysisIsNamedWithWhy) {
    struct {
        char const* name;
        test::TableChange description;
        char const* start_of_b;
        char const* noted;  ///< after "Left out: B.cfg: "
        char const* stem = "B";
        char const* stem_in_notes = "B";  ///< in the text's own encoding
    } const cases[] = {
        {"recorder not described", {"devices.txt", "REC_B\tyes", "REC_X\tyes"}, nullptr, "The recorder is not in"},
        {"no recorder", {"devices.txt", "REC_B\tyes", "REC_B\tno"}, nullptr, "not described as a disturbance recorder"},
        {"start unread", {}, "06/13/2026,20:05:15.325526", "The record has no valid start time"},
        {"a name in UTF-8",
         {"devices.txt", "REC_B\tyes", "REC_X\tyes"},
         nullptr,
         "The recorder is not in",
         "St\xC3\xB6rung_B",
         "St\xF6rung_B"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDirectory const directory;
        std::string cfg = contents(demo_records()[1]);
        if (c.start_of_b != nullptr) cfg.replace(cfg.find("09/06/2026,20:05:15.325526"), 26, c.start_of_b);
        directory.write(std::string{c.stem} + ".dat", contents(test::source_path("examples/demo/e01_B.dat")));
        std::string const b = directory.write(std::string{c.stem} + ".cfg", cfg);
        Host host;
        host.describe(c.description.table.empty() ? test::demo_description()
                                                  : test::changed_demo_description(directory, {c.description}));
        auto const diagnosis = host.diagnose({demo_records()[0], b});
        ASSERT_TRUE(diagnosis.valid);
        EXPECT_THAT(diagnosis.notes, HasSubstr(std::string{QX_NOTE_LEFT_OUT} + c.stem_in_notes + ".cfg: "))
            << diagnosis.notes;
        EXPECT_THAT(diagnosis.notes, HasSubstr(c.noted)) << diagnosis.notes;
        auto const alone = host.diagnose({demo_records()[0]});
        EXPECT_EQ(std::tie(diagnosis.distance, diagnosis.distance_from), std::tie(alone.distance, alone.distance_from));
    }
}

TEST(AnswerNotes, EachRecordGivenIsAnalysedOrLeftOutWithItsCause) {
    test::TempDirectory const directory;
    std::string const a_cfg = contents(demo_records()[0]);
    std::string const a_dat = contents(test::source_path("examples/demo/e01_A.dat"));
    std::string const b_dat = contents(test::source_path("examples/demo/e01_B.dat"));
    auto const record = [&](char const* stem, std::string const& cfg, std::string const* dat) {
        if (dat != nullptr) directory.write(std::string{stem} + ".dat", *dat);
        return directory.write(std::string{stem} + ".cfg", cfg);
    };
    std::string const a = record("A", a_cfg, &a_dat);
    std::string const b = record("B", contents(demo_records()[1]), &b_dat);
    std::string const no_dat = record("NoDat", a_cfg, nullptr);
    std::string const garbage = record("Garbage", "garbage\n", nullptr);
    std::string const absent = directory.path("Absent.cfg");
    std::string const copy = record("Copy", a_cfg, &a_dat);
    std::string unknown_cfg = contents(demo_records()[1]);
    unknown_cfg.replace(unknown_cfg.find(",REC_B,"), 7, ",REC_X,");
    std::string const unknown = record("Unknown", unknown_cfg, &b_dat);
    // The first line lacks its last field, which only the conversion reads.
    std::string short_dat = a_dat;
    auto const first_line_end = short_dat.find_first_of("\r\n");
    short_dat.erase(short_dat.rfind(',', first_line_end), first_line_end - short_dat.rfind(',', first_line_end));
    std::string const cut = record("Cut", a_cfg, &short_dat);
    std::size_t five_lines = 0;
    for (int line = 0; line < 5; ++line) five_lines = b_dat.find('\n', five_lines) + 1;
    std::string const few_dat = b_dat.substr(0, five_lines);
    std::string few_cfg = contents(demo_records()[1]);
    few_cfg.replace(few_cfg.find("\n2000,816"), 9, "\n2000,5");
    std::string const few = record("Few", few_cfg, &few_dat);

    struct {
        char const* name;
        std::vector<std::string> records;
        char const* analysed;  ///< the UIDs of the records analysed; null where the run fails
        std::vector<std::string> notes;
        bool terminate = false;  ///< TerminateIfPrimaryEntryIsLost=1; else as shipped
    } const cases[] = {
        {"no data file first", {no_dat, b}, "B.cfg", {"Left out: NoDat.cfg: The COMTRADE data file cannot be opened"}},
        {"no data file second", {a, no_dat}, "A.cfg", {"Left out: NoDat.cfg: The COMTRADE data file cannot be opened"}},
        {"garbage",
         {a, garbage, b},
         "A.cfg~B.cfg",
         {"Left out: Garbage.cfg: The first line of the COMTRADE configuration", "\"station,recorder,year\" (line 1)"}},
        {"no such name",
         {absent, a, b},
         "A.cfg~B.cfg",
         {"Left out: Absent.cfg: The configuration file of the COMTRADE record cannot be opened"}},
        {"a copy",
         {a, copy, b},
         "A.cfg~B.cfg",
         {"Left out: Copy.cfg: The record repeats another one and is dropped (a copy of A.cfg: the same recorder "
          "'Recorder A', start and samples)"}},
        {"one record named twice",
         {a, directory.path("A.dat")},
         "A.cfg",
         {"Left out: A.dat: ", "the same record as A.cfg, named twice"}},
        {"a data file that only the conversion cannot read",
         {cut, b},
         "B.cfg",
         {"Left out: Cut.cfg: A line of the data file lacks a value"}},
        {"a first recorder not described", {unknown, a}, "A.cfg", {"Left out: Unknown.cfg: The recorder is not in"}},
        {"five samples", {a, few}, "A.cfg~Few.cfg", {"Left out: Few.cfg: The record is too short and is skipped"}},
        // As shipped, a first record that cannot be used leaves its place to the next; these end the run where one
        // cannot be used.
        {"no data file first, and the run ends where the first cannot be used",
         {no_dat, b},
         "B.cfg",
         {"Left out: NoDat.cfg: "},
         true},
        {"a first recorder not described, and the run ends", {unknown, a}, nullptr, {}, true},
    };
    Host host;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        host.describe(demo_description());
        if (c.terminate) host.set("PreProcessing", "TerminateIfPrimaryEntryIsLost", "1");
        auto const diagnosis = host.diagnose(c.records);
        if (c.analysed == nullptr) {
            EXPECT_EQ(diagnosis.status, kPrimaryRecordLost);
            EXPECT_THAT(host.messages.detail_of(kPrimaryRecordLost),
                        AllOf(HasSubstr("Unknown.cfg"), HasSubstr("TerminateIfPrimaryEntryIsLost=1")));
            continue;
        }
        ASSERT_TRUE(diagnosis.valid) << host.messages.lines();
        EXPECT_EQ(diagnosis.record_uids, c.analysed);
        EXPECT_EQ(std::ranges::count(tokens(diagnosis.notes, "\n"), true,
                                     [](std::string_view note) { return note.starts_with(QX_NOTE_LEFT_OUT); }),
                  1)
            << diagnosis.notes;
        for (std::string const& note : c.notes) EXPECT_THAT(diagnosis.notes, HasSubstr(note));
        EXPECT_THAT(diagnosis.notes, Not(HasSubstr(directory.path()))) << "the name says which file";
        // Every report names the record and its cause.
        ASSERT_TRUE(diagnosis.report_copy);
        EXPECT_THAT(contents(*diagnosis.report_copy), HasSubstr("Note: " + c.notes.front()));
        std::string const named = c.notes.front().substr(0, c.notes.front().find(": ", 10) + 2);
        EXPECT_THAT(contents(host.output("Qx000001.xml")), HasSubstr("<NOTE Text=\"" + named));
        EXPECT_THAT(contents(host.output("Qx000001_summary.html")), HasSubstr("<td>" + named));
    }
}

TEST(AnswerNotes, ALocationFromOneEndBesideOtherRecordsSaysWhyTheOtherEndWasNotUsed) {
    test::TempDirectory const directory;
    std::string const a_cfg = contents(demo_records()[0]);
    std::string const b_cfg = contents(demo_records()[1]);
    std::string const a_dat = contents(test::source_path("examples/demo/e01_A.dat"));
    std::string const b_dat = contents(test::source_path("examples/demo/e01_B.dat"));
    auto const record = [&](std::string const& stem, std::string const& cfg, std::string const& dat) {
        directory.write(stem + ".dat", dat);
        return directory.write(stem + ".cfg", cfg);
    };
    std::string const a = record("A", a_cfg, a_dat);
    std::string const copy = record("Copy", a_cfg, a_dat);
    std::string unknown_cfg = b_cfg;
    unknown_cfg.replace(unknown_cfg.find(",REC_B,"), 7, ",REC_X,");
    std::string const unknown = record("Unknown", unknown_cfg, b_dat);
    // The first line of B's data lacks its last field, which only the conversion reads.
    std::string cut_dat = b_dat;
    auto const first_line_end = cut_dat.find_first_of("\r\n");
    auto const last_field = cut_dat.rfind(',', first_line_end);
    cut_dat.erase(last_field, first_line_end - last_field);
    std::string const cut = record("Cut", b_cfg, cut_dat);
    std::string const without_b = test::changed_demo_description(
        directory, {{"devices.txt", "B\tREC_B\tRecorder B\tRECORDER\tCOMTRADE_REC_DEV_ID\tREC_B\tyes",
                     "B\tREC_B\tRecorder B\tRECORDER\tCOMTRADE_REC_DEV_ID\tREC_B\tno"}});
    struct Case {
        char const* what;
        std::vector<std::string> records;
        bool b_described;  // as a recorder
        char const* why;   // after "alone: "
    };
    // Only a record that may have been the other end's is blamed: never a copy of the record kept.
    Case const cases[] = {
        {"A beside its copy", {a, copy}, true, "no record of station Southgate was given."},
        {"A beside its copy, B no recorder",
         {a, copy},
         false,
         "the description gives no recorder at station Southgate."},
        {"A beside B's record that the conversion left out",
         {a, cut},
         true,
         "record Cut.cfg of station Southgate was left out."},
        {"A beside a record of a recorder not described",
         {a, unknown},
         true,
         "record Unknown.cfg, which may be of station Southgate, was left out."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        host.describe(c.b_described ? demo_description() : without_b);
        auto const diagnosis = host.diagnose(c.records);
        ASSERT_TRUE(diagnosis.valid) << host.messages.lines();
        EXPECT_EQ(diagnosis.distance_from, "Northfield");
        EXPECT_NEAR(diagnosis.distance, kDemoKmFromA, kCutToleranceKm);
        EXPECT_THAT(diagnosis.notes,
                    HasSubstr(std::string{"The fault was located from station Northfield alone: "} + c.why + "\n"));
    }
}

TEST(AnswerNotes, AFaultAtTheStationAtTheLinesEndSaysItMayLieThereAndDoubtsNoLineData) {
    // The demo's fault lies 18.084 km from A: a line described just that long, or a little shorter, ends at it, as at
    // a bolted fault at Southgate's busbar. Much shorter, the fault lies beyond it.
    struct Case {
        char const* length;
        char const* note;
    };
    Case const cases[] = {
        {"18.084", "to Southgate: the fault was located at the end at Southgate, where its location was held"},
        {"18.0", "to Southgate: the fault was located at the end at Southgate, where its location was held"},
        {"15",
         "Line L1, section L1_S1 (line_sections.txt / line 4): the fault fitted no point of the line as "
         "described and lies beyond the end at Southgate, where its location was held (15.000 km of 15.00 km). "
         "The line's described length or constants may be wrong.\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(str_printf("%s km", c.length));
        test::TempDirectory const directory;
        Host host;
        host.describe(test::changed_demo_description(
            directory, {{"line_sections.txt", "FORTESCUE\t100\t", std::string{"FORTESCUE\t"} + c.length + "\t"}}));
        auto const diagnosis = host.diagnose({demo_records()[0]});
        ASSERT_TRUE(diagnosis.valid);
        EXPECT_NEAR(diagnosis.distance, std::stof(c.length), 0.0005F) << diagnosis.notes;
        EXPECT_THAT(diagnosis.notes, HasSubstr(c.note));
        bool const beyond = std::string_view{c.note}.find("fitted no point") != std::string_view::npos;
        EXPECT_EQ(diagnosis.notes.find("may be wrong") != std::string::npos, beyond) << diagnosis.notes;
        EXPECT_EQ(diagnosis.notes.find("ay lie at that station") != std::string::npos, !beyond) << diagnosis.notes;
    }
}

/// A location fitted at the line's far end says whether the faulted loop's reactance puts the fault there too, to the
/// last digit that the note shows of it.
TEST(AnswerNotes, ALocationFittedAtTheLinesEndSaysWhetherTheLoopsReactanceAgrees) {
    Host const host;
    ASSERT_EQ(qx_start_session(1), QX_OK);  // which starts the translation of the notes
    auto const psd = std::make_unique<Psd>();
    EvaFeeder feeder{};
    feeder.name = "L1";
    struct Case {
        std::optional<float> reactance_km;
        char const* said;
    };
    Case const cases[] = {
        {20.0F,
         "(20.000 km of 20.00 km), and the faulted loop's reactance puts it there too: it may lie at that station."},
        {19.9F, "(20.000 km of 20.00 km), while the faulted loop's reactance puts it at 19.9 km."},
        {std::nullopt, "(20.000 km of 20.00 km): it may lie at that station, or the location may be off."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.said);
        EvaResults results{};
        FaultRecord& fault = results.faults.emplace_back();
        fault.feeder = &feeder;
        fault.fl_valid = fault.fl_reportable = true;
        fault.fl.line_end = HeldAt::kRemoteEnd;
        fault.fl.distance = 20.0F;
        fault.fl.line_length = 20.0F;
        fault.fl.end_reactance_km = c.reactance_km;
        note_location_at_line_end(*psd, results);
        ASSERT_EQ(results.notes.size(), 1U);
        EXPECT_THAT(results.notes[0],
                    AllOf(HasSubstr("L1: the fault was located at the far end, where"), HasSubstr(c.said)));
    }
    EXPECT_EQ(qx_end_session(), QX_OK);
}

/// A network's file is named in the notes' own encoding, as every other name in them, whatever the host spelled it in.
TEST(AnswerNotes, NameTheFileOfANetworkInTheNotesOwnEncoding) {
    Host const host;
    ASSERT_EQ(qx_start_session(1), QX_OK);  // which starts the translation of the notes
    PsdNetwork network{};
    network.name = "N220";
    network.described_at = "/psd/Netz\xC3\xA9_\xCE\xA9.txt / line 4";  // UTF-8, with a letter that Latin-1 lacks
    QueuedFile record{};
    record.path = "/records/e01_A.cfg";
    RecordsAgainstNetwork const found{.kind = RecordsShow::kFrequencyTaken,
                                      .network = &network,
                                      .record = &record,
                                      .described = 60,
                                      .measured = 49.95,
                                      .fitting = 50};
    std::vector<std::string> notes;
    note_records_against_description(std::span{&found, 1}, notes);
    EXPECT_THAT(notes,
                testing::ElementsAre(HasSubstr("Network N220 (Netz\xE9_&#937;.txt, line 4) is described at 60 Hz")));
    EXPECT_EQ(qx_end_session(), QX_OK);
}

/// A frequency that the description gave but that names no network's, and was replaced, is said as it was given.
TEST(AnswerNotes, AReplacedFrequencyIsSaidAsTheDescriptionGaveIt) {
    Host const host;
    ASSERT_EQ(qx_start_session(1), QX_OK);
    PsdNetwork network{};
    network.name = "N15";
    network.described_at = "networks.txt / line 4";
    QueuedFile record{};
    record.path = "/records/e01_A.cfg";
    RecordsAgainstNetwork const found{.kind = RecordsShow::kFrequencyTaken,
                                      .network = &network,
                                      .record = &record,
                                      .described = 50,
                                      .given = 16.7,
                                      .measured = 16.65,
                                      .fitting = 16.7};
    std::vector<std::string> notes;
    note_records_against_description(std::span{&found, 1}, notes);
    EXPECT_THAT(notes, testing::ElementsAre("Network N15 (networks.txt, line 4) is described at 16.7 Hz, which was "
                                            "replaced by 50 Hz, while record e01_A.cfg runs at 16.65 Hz: 16.7 Hz was "
                                            "analysed with."));
    EXPECT_EQ(qx_end_session(), QX_OK);
}

TEST(AnswerNotes, NameRecordsApartByTheirFoldersAndWithEveryCharacter) {
    test::TempDirectory const directory;
    std::string const a_cfg = contents(demo_records()[0]);
    std::string const a_dat = contents(test::source_path("examples/demo/e01_A.dat"));
    std::string const cyrillic = "\xD0\x97\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C";  // in UTF-8, as the disk has it
    std::string const referenced = "&#1047;&#1072;&#1087;&#1080;&#1089;&#1100;";
    std::vector<std::string> records;
    for (char const* folder : {"r001/", "r002/"}) {
        directory.write(folder + cyrillic + ".dat", a_dat);
        records.push_back(directory.write(folder + cyrillic + ".cfg", a_cfg));
    }
    Host host{"FR"};
    host.describe(demo_description());
    auto const diagnosis = host.diagnose(records);
    ASSERT_TRUE(diagnosis.valid) << host.messages.lines();
    // The copy left out is told from the record kept, in the language's own letters beside the name's.
    std::string const left_out =
        std::string{QX_NOTE_LEFT_OUT} + "r002/" + referenced + ".cfg: L'enregistrement en r\351p\350te";
    EXPECT_THAT(diagnosis.notes, HasSubstr(left_out));
    EXPECT_THAT(diagnosis.notes, HasSubstr("(a copy of r001/" + referenced + ".cfg"));
    EXPECT_THAT(diagnosis.notes, Not(HasSubstr(directory.path()))) << "the host gave the folders";

    // Each report holds the name as its encoding can: the text report in references, the others read them.
    EXPECT_THAT(contents(*diagnosis.report_copy), HasSubstr("Remarque: " + left_out));
    std::string const in_utf8 = "Left out: r002/" + cyrillic + ".cfg: L'enregistrement en r\303\251p\303\250te";
    EXPECT_THAT(test::xml_query(host.output("Qx000001.xml"), "string(//CONCLUSION/NOTE[1]/@Text)"),
                testing::StartsWith(in_utf8));
    EXPECT_THAT(contents(host.output("Qx000001_summary.html")),
                HasSubstr("<td>Left out: r002/" + referenced + ".cfg: L'enregistrement en r&#233;p&#232;te"));

    // A message names a file by the path given, where the note beside the name needs only the line.
    directory.write("r003/Garbage.cfg", "garbage\n");
    platform::WithinDirectory const given_from{directory.path()};
    auto const refused = host.diagnose({records[0], "r003/Garbage.cfg"});
    ASSERT_TRUE(refused.valid);
    EXPECT_EQ(host.messages.detail_of(kCfgBadFirstLine), "r003/Garbage.cfg, line 1");
    EXPECT_THAT(refused.notes, HasSubstr("Left out: Garbage.cfg: La premi\350re ligne"));
    EXPECT_THAT(refused.notes, HasSubstr("\"poste,enregistreur,ann\351e\" (line 1)\n"));
}

TEST(AnswerNotes, RecordsWhoseClocksLieMoreThanADayApartAreSaidToBe) {
    struct {
        char const* date;  ///< of B, whose clock is 20:05:15 on 09/06/2026 as recorded
        char const* hour;
        char const* noted;  ///< null: no note
    } const cases[] = {
        {"06/09/2026", "20", "Records e01_A.cfg and B.cfg start 89.0 days apart by their clocks"},
        {"10/06/2026", "21", "Records e01_A.cfg and B.cfg start 1.0 days apart by their clocks"},
        {"10/06/2026", "19", nullptr},
    };
    test::TempDirectory const directory;
    directory.write("B.dat", contents(test::source_path("examples/demo/e01_B.dat")));
    Host host;
    host.describe(test::demo_description());
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string{c.date} + " " + c.hour);
        std::string cfg = contents(demo_records()[1]);
        for (std::size_t at; (at = cfg.find("09/06/2026,20:")) != std::string::npos;)
            cfg.replace(at, 14, std::string{c.date} + "," + c.hour + ":");
        auto const diagnosis = host.diagnose({demo_records()[0], directory.write("B.cfg", cfg)});
        ASSERT_TRUE(diagnosis.valid);
        if (c.noted != nullptr) {
            EXPECT_THAT(diagnosis.notes, HasSubstr(c.noted));
        } else {
            EXPECT_THAT(diagnosis.notes, Not(HasSubstr("apart by their clocks")));
        }
    }

    auto const same_day = host.diagnose(demo_records());
    EXPECT_EQ(same_day.notes, "");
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
/// L1 to earth at 43.207 km of 50 km, at 3.84 kHz and 60 Hz.
constexpr SimulatedFault kMixed138E06{"mixed138", "e06", 644, 662, 43.207F, 50, 1000.0 / 3840};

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
        EXPECT_THAT(diagnosis.notes, Not(HasSubstr("no change can be told in its first cycle")));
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
        EXPECT_THAT(cut.notes, HasSubstr("The fault was located without record A.cfg."));
        // The cut record holds 30 samples of the fault: a note gives it no more, a sample either way.
        for (double const span : fault_spans(cut.notes)) EXPECT_LE(span, 31 * c.ms_per_sample) << cut.notes;
    }
}

TEST(AnswerNotes, AShortEndThatFitsPoorlyBesideAWholeOneLeavesTheWholeEndsAnswerAsItGivesItAlone) {
    struct Case {
        SimulatedFault fault;
        bool short_at_a;
        int before, after;  // samples of the short end around its inception
    };
    // The short ends leave from 5% (tee220 e02) to some 25% of a signal unexplained; used with the whole end, each
    // pulled its answer 2 km or more away.
    constexpr SimulatedFault kTee220E02{"tee220", "e02", 856, 838, 29.954F, 110, 0.2};
    constexpr SimulatedFault kLine220E11{"line220", "e11", 861, 878, 25.874F, 100, 0.2};
    // Its window shows no change of its own: the change that B's record puts 4 ms before the inception is none of A's.
    constexpr SimulatedFault kTee220E10{"tee220", "e10", 844, 826, 81.66F, 110, 0.2};
    for (Case const& c :
         {Case{kLine220E03, false, 40, 80}, Case{kLine400E05, false, 40, 80}, Case{kTee220E02, true, 40, 80},
          Case{kLine220E11, true, 40, 80}, Case{kTee220E10, true, 40, 80}}) {
        SCOPED_TRACE(str_printf("%s %s, %c windowed", c.fault.network, c.fault.event, c.short_at_a ? 'A' : 'B'));
        test::TempDirectory const directory;
        auto const event = [&](char const* end) {
            return test::source_path(
                str_printf("tests/accuracy/events/%s/%s_%s.cfg", c.fault.network, c.fault.event, end));
        };
        auto const diagnose = [&](std::vector<std::string> const& records) {
            Host host;
            host.describe(
                test::source_path(str_printf("tests/accuracy/events/%s/description/load.txt", c.fault.network)));
            return host.diagnose(records);
        };
        char const* const short_end = c.short_at_a ? "A" : "B";
        int const inception = c.short_at_a ? c.fault.inception_a : c.fault.inception_b;
        std::string const windowed =
            windowed_record(directory, short_end, event(short_end), inception - c.before, c.before + c.after);
        auto const alone = diagnose({event(c.short_at_a ? "B" : "A")});
        auto const both =
            diagnose(c.short_at_a ? std::vector{windowed, event("B")} : std::vector{event("A"), windowed});
        ASSERT_TRUE(alone.valid && both.valid);
        ASSERT_GE(alone.distance, 0) << alone.summary;
        // The whole end's answer, and right: the short record still sets the event's states beside it.
        EXPECT_EQ(both.distance_from, alone.distance_from) << both.notes;
        EXPECT_NEAR(both.distance, alone.distance, 2 * kCutToleranceKm) << both.notes;
        float const from_a = both.distance_from.ends_with("A") ? both.distance : c.fault.line_km - both.distance;
        EXPECT_NEAR(from_a, c.fault.km_from_a, kCutToleranceKm) << both.notes;
        EXPECT_THAT(
            both.notes,
            HasSubstr("of a signal unexplained and the other end's record holds more of the fault, so the fault was "
                      "located without it."));
        EXPECT_THAT(both.notes, Not(HasSubstr("the location may be off.")));
        // A note gives the short record no more of the fault than it holds, a sample either way.
        for (double const span : fault_spans(both.notes))
            EXPECT_LE(span, (c.after + 1) * c.fault.ms_per_sample) << both.notes;
    }
}

TEST(AnswerNotes, WindowsAlikeAtBothEndsAreLocatedOnTogetherWhereOnlyOneIsTakenForShort) {
    // B's window is taken for short and fits less well than A's; from A alone the fault would be 2.5 km off.
    SimulatedFault const& fault = kMixed138E06;
    test::TempDirectory const directory;
    auto const window = [&](char const* end, int inception) {
        std::string const source =
            test::source_path(str_printf("tests/accuracy/events/%s/%s_%s.cfg", fault.network, fault.event, end));
        return windowed_record(directory, end, source, inception - 40, 120);
    };
    Host host;
    host.describe(test::source_path(str_printf("tests/accuracy/events/%s/description/load.txt", fault.network)));
    auto const diagnosis = host.diagnose({window("A", fault.inception_a), window("B", fault.inception_b)});
    ASSERT_TRUE(diagnosis.valid);
    ASSERT_GE(diagnosis.distance, 0) << diagnosis.notes;
    float const from_a =
        diagnosis.distance_from.ends_with("A") ? diagnosis.distance : fault.line_km - diagnosis.distance;
    EXPECT_NEAR(from_a, fault.km_from_a, 2 * kCutToleranceKm) << diagnosis.notes;
    EXPECT_THAT(diagnosis.notes, Not(HasSubstr("holds more of the fault")));
}

TEST(AnswerNotes, BesideAnEndCutShortAfterTheInceptionAShortWindowIsJudgedOnWhatEachEndHolds) {
    struct Case {
        char const* what;
        int before, after;  // samples of A around its inception; B ends 30 samples after its own
        char const* noted;
        char const* not_noted;
    };
    Case const cases[] = {
        // Neither end shows the inception, and no record splits the state: B holds mostly the load before the fault,
        // and is no longer end to leave A's short record out beside.
        {"A 5 ms before and 20 ms after", 10, 40,
         "The phasors of record A.cfg may mix the fault with what came before it.", "holds more of the fault"},
        // A shows the inception and locates alone; the note of B's record tells why B was not used, and no other
        // reason is made up for it.
        {"A 30 ms before and after", 60, 60, "The fault was located without record B.cfg.",
         "The fault was located from station"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDirectory const directory;
        std::string const a =
            windowed_record(directory, "A", demo_records()[0], kDemoInceptionA - c.before, c.before + c.after);
        std::string const b = windowed_record(directory, "B", demo_records()[1], 0, kDemoInceptionB + 30);
        Host host;
        host.describe(demo_description());
        auto const diagnosis = host.diagnose({a, b});
        ASSERT_TRUE(diagnosis.valid);
        EXPECT_THAT(diagnosis.notes, HasSubstr(c.noted));
        EXPECT_THAT(diagnosis.notes, Not(HasSubstr(c.not_noted)));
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
    EXPECT_THAT(diagnosis.notes,
                HasSubstr("Its phasors leave 8% of a signal unexplained, so the fault was not located on it."));
}

TEST(AnswerNotes, ALocationHeldAtAnEndOfTheLineIsHeldAtTheEndItLiesBeyondAndSaysThatTheLineMayBeDescribedWrong) {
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
        EXPECT_THAT(diagnosis.notes, HasSubstr("the fault fitted no point of the line as described"));
        EXPECT_THAT(diagnosis.notes, HasSubstr("The line's described length or constants may be wrong."));
        // From one end the fault, 18 km from A, lies beyond the far end of 10 km seen from either end.
        if (c.with_a != c.with_b) {
            EXPECT_NEAR(diagnosis.distance, length, 0.0005F);
            EXPECT_THAT(diagnosis.notes,
                        HasSubstr(c.with_a ? "lies beyond the end at Southgate" : "lies beyond the end at Northfield"));
        }
    }
}

TEST(AnswerNotes, ALocationFromOneEndThroughAResistanceThatTheOtherEndsInfeedTiltsSaysHowFarItMayBeOff) {
    struct Case {
        char const* network;
        char const* record;
        float km_from_a, line_km;
        bool noted;
    };
    // Far from the end that recorded them, 22 Ohm and 18 Ohm on 220 kV and 12 Ohm on 400 kV are seen there as two and
    // more times as much: each was located 2.7 to 6 km off. A bolted fault, one through 5 Ohm at 77 km, whose loop
    // reactance outweighs it, and a three-phase fault, whose resistance is not estimated, are not.
    for (Case const& c : {
             Case{"resistive220", "e13_A", 84.353F, 100, true},
             Case{"resistive220", "e12_B", 25.213F, 100, true},
             Case{"line400", "e02_A", 215.128F, 240, true},
             Case{"line220", "e02_A", 36.49F, 100, false},
             Case{"line220", "e03_A", 76.995F, 100, false},
             Case{"resistive220", "e10_A", 17.929F, 100, false},
         }) {
        SCOPED_TRACE(str_printf("%s %s", c.network, c.record));
        Host host;
        host.describe(test::source_path(str_printf("tests/accuracy/events/%s/description/load.txt", c.network)));
        auto const diagnosis =
            host.diagnose({test::source_path(str_printf("tests/accuracy/events/%s/%s.cfg", c.network, c.record))});
        ASSERT_TRUE(diagnosis.valid);
        ASSERT_GE(diagnosis.distance, 0) << diagnosis.summary;
        std::smatch shift;
        bool const noted = std::regex_search(
            diagnosis.notes, shift,
            std::regex{R"(seen from Station \S+, [0-9.]+ Ohm of fault resistance .* would move the location )"
                       R"(([0-9.]+) km\.)"});
        EXPECT_EQ(noted, c.noted) << diagnosis.notes;
        if (!noted) continue;
        // The answer stands as it is, and is off by no more than an angle of 5 degrees between the infeeds moves it.
        float const from_b = c.line_km - c.km_from_a;
        float const off =
            std::abs(diagnosis.distance - (diagnosis.distance_from == "Station B" ? from_b : c.km_from_a));
        EXPECT_GT(off, 2);
        EXPECT_LE(off, std::stod(shift[1]));
        std::string const note = shift.prefix().str().substr(shift.prefix().str().rfind('\n') + 1) + shift.str();
        EXPECT_THAT(contents(host.output("Qx000001.txt")), HasSubstr("Note: " + note));
        EXPECT_THAT(contents(host.output("Qx000001_summary.html")), HasSubstr(html_escape_value(note)));
        EXPECT_EQ(
            test::xml_query(host.output("Qx000001.xml"), "string(//CONCLUSION/NOTE[contains(@Text,'infeeds')]/@Text)"),
            note);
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

TEST(AnswerNotes, WhatTheReaderFoundDamagedInADataFileIsANoteOfTheAnswerAndOfEveryReport) {
    std::string const a_cfg = contents(demo_records()[0]);
    std::vector<std::string> const whole = [] {
        std::vector<std::string> lines;
        std::string const text = contents(test::source_path("examples/demo/e01_A.dat"));
        for (std::string_view line : tokens(text, "\n")) {
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (!line.empty()) lines.emplace_back(line);
        }
        return lines;
    }();
    auto joined = [](std::vector<std::string> const& lines, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < std::min(count, lines.size()); ++i) text += lines[i] + "\r\n";
        return text;
    };
    // Numbered again, with the count corrected, so that only the stamps show the loss.
    auto const renumbered_without_400 = [&] {
        auto lines = whole;
        lines.erase(lines.begin() + 399);
        for (std::size_t i = 399; i < lines.size(); ++i)
            lines[i] = std::to_string(i + 1) + lines[i].substr(lines[i].find(','));
        return joined(lines, 815);
    };
    struct Case {
        char const* name;
        std::function<std::string()> dat;
        std::string note;  ///< its start
        bool in_fault;     ///< the damage lies within the fault that the answer rests on
        std::string cfg_from = "2000,816", cfg_to = "2000,816";
    };
    std::vector<Case> const cases = {
        {"cut short", [&] { return joined(whole, 408); },
         "Record A.cfg: its data file holds only 408 of the 816 samples announced, and it was analysed to sample 408.",
         true},
        {"cut inside a line", [&] { return joined(whole, 415) + whole[415].substr(0, 7); },
         "Record A.cfg: its data file ends inside line 416, which was left out, and holds only 415 of the 816 samples "
         "announced: it was analysed to sample 415.",
         true},
        {"longer than announced", [&] { return joined(whole, 816); },
         "Record A.cfg: its data file holds 816 samples where 700 are announced, and those after sample 700 were left "
         "out.",
         false, "2000,816", "2000,700"},
        {"a line that is no sample",
         [&] {
             auto lines = whole;
             lines[299] = "xx#garbage";
             return joined(lines, 816);
         },
         "Record A.cfg: line 300 of its data file is no sample (\"xx#garbage\"), and sample 300 was read as missing, "
         "each channel repeating the sample before it.",
         true},
        {"a line with one field that is no number",
         [&] {
             auto lines = whole;
             lines[299] = "300,149500,4529,xx,8966,57,-144,86,-2,0,0";
             return joined(lines, 816);
         },
         "Record A.cfg: line 300 of its data file holds a field that is no number "
         "(\"300,149500,4529,xx,8966,57,-144,86,"
         "-2,0,\"), read as missing in sample 300, repeating the sample before it.",
         true},
        {"a sample missing by its number",
         [&] {
             auto lines = whole;
             lines.erase(lines.begin() + 399);
             return joined(lines, 816);
         },
         "Record A.cfg: by the numbers of its samples, sample 400 is missing before line 400 of its data file; it was "
         "placed there as a missing sample, each channel repeating the sample before it.",
         true},
        {"a sample missing by its time stamps alone", renumbered_without_400,
         "Record A.cfg: by the time stamps of its samples, sample 400 is missing before line 400 of its data file; it "
         "was placed there as a missing sample, each channel repeating the sample before it.",
         true, "2000,816", "2000,815"},
        {"the sample missing by its time stamps pushes the last beyond the count", renumbered_without_400,
         "Record A.cfg: with the samples that its time stamps show missing, it runs to 816 samples where 815 are "
         "announced, and those after sample 815 were left out.",
         false, "2000,816", "2000,815"},
        {"a sample given twice",
         [&] {
             auto lines = whole;
             lines.insert(lines.begin() + 400, lines[399]);
             return joined(lines, 817);
         },
         "Record A.cfg: line 401 of its data file numbers its sample 400 after sample 400, a place already taken, and "
         "was left out.",
         true},
        {"numbers that count no more from a line on",
         [&] {
             auto lines = whole;
             std::uint32_t number = 12345;
             for (std::size_t i = 400; i < lines.size(); ++i) {
                 number = number * 1103515245U + 12345U;
                 lines[i] = std::to_string(number) + lines[i].substr(lines[i].find(','));
             }
             return joined(lines, 816);
         },
         "Record A.cfg: the numbers of its samples count no more from line 401 of its data file on, whose rows from "
         "there on are taken as damaged: it was analysed to sample 400 of 816.",
         true},
        {"a sample early in the record missing by its number",
         [&] {
             auto lines = whole;
             lines.erase(lines.begin() + 19);
             return joined(lines, 816);
         },
         "Record A.cfg: by the numbers of its samples, sample 20 is missing before line 20 of its data file; it was "
         "placed there as a missing sample, each channel repeating the sample before it.",
         false},
    };
    std::string const inside = "This lies within the fault from t=";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDirectory const directory;
        std::string cfg = a_cfg;
        cfg.replace(cfg.find(c.cfg_from), c.cfg_from.size(), c.cfg_to);
        directory.write("A.dat", c.dat());
        std::string const a = directory.write("A.cfg", cfg);
        Host host;
        host.describe(demo_description());
        auto const diagnosis = host.diagnose({a});
        ASSERT_TRUE(diagnosis.valid) << diagnosis.status;
        std::vector<std::string> noted;
        for (std::string_view const line : tokens(diagnosis.notes, "\n")) {
            if (line.starts_with(c.note)) noted.emplace_back(line);
        }
        ASSERT_EQ(noted.size(), 1U) << diagnosis.notes;
        EXPECT_EQ(noted.front().find(inside) != std::string::npos, c.in_fault) << noted.front();
        EXPECT_THAT(contents(host.output("Qx000001.txt")), HasSubstr("Note: " + noted.front()));
        std::string const unquoted = c.note.substr(0, c.note.find('"'));  // each markup writes a quote its own way
        EXPECT_THAT(contents(host.output("Qx000001_summary.html")), HasSubstr(html_escape(unquoted)));
        EXPECT_THAT(contents(host.output("Qx000001.xml")), HasSubstr(xml_escape(unquoted)));
    }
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

TEST(AnswerNotes, AFeederIsNamedOnceWhereItsLabelNamesItAFeeder) {
    test::TempDirectory const directory;
    Host host;
    host.describe(
        test::changed_demo_description(directory, {{"line_sections.txt", "FORTESCUE\t100\t", "FORTESCUE\t0\t"},
                                                   {"feeders.txt", "\tto Southgate\t", "\tfeeder to Southgate\t"}}));
    auto const diagnosis = host.diagnose({demo_records().front()});
    ASSERT_TRUE(diagnosis.valid);
    EXPECT_THAT(diagnosis.notes,
                testing::StartsWith("feeder to Southgate: no length is described; 300.0 km was assumed"));
}

TEST(AnswerNotes, ASectionWithoutLengthIsReportedAndItsLineLocatesOnTheLengthAssumed) {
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

/// Text of the engine, Windows-1252, in UTF-8 as xmllint and these sources write it.
std::string utf8_of(std::string_view text) { return platform::utf8_of_windows_1252(text); }

/// The demo's record of one end as a recorder configured without one of its channels writes it: the channels behind
/// it in the same kind move up. `channel` counts from 0, the binary channels after the analog ones.
std::string without_channel(test::TempDirectory const& directory, std::string const& name, std::string const& source,
                            std::size_t channel) {
    Samples record = read_record(source);
    bool const analog = channel < record.analog;
    record.cfg.erase(record.cfg.begin() + 2 + static_cast<std::ptrdiff_t>(channel));
    if (analog) {
        --record.analog;
    } else {
        --record.digital;
    }
    --record.rate_line;
    std::size_t const first = analog ? 2 : 2 + record.analog;
    for (std::size_t k = 0; k < (analog ? record.analog : record.digital); ++k) {
        std::string& line = record.cfg[first + k];
        line = std::to_string(k + 1) + line.substr(line.find(','));
    }
    record.cfg[1] = str_printf("%zu,%zuA,%zuD", record.analog + record.digital, record.analog, record.digital);
    Rows rows = record.rows;
    for (auto& row : rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(channel));
    return write_record(directory, name, record, rows, rate_of(record), 0);
}

/// The demo's record of one end with its samples changed by `edit`, a row each, analog channels first.
std::string edited_record(test::TempDirectory const& directory, std::string const& name, std::string const& source,
                          std::function<void(Rows&)> const& edit) {
    Samples const record = read_record(source);
    return lengthened_record(directory, name, source, 1, static_cast<int>(record.rows.size()), edit);
}

TEST(AnswerNotes, EachDoubtIsANoteOfTheAnswerAndOfEveryReportInEachLanguageAndTheyTellOneStory) {
    using Records = std::vector<std::string>;
    std::string const a = test::source_path("examples/demo/e01_A.cfg");
    std::string const b = test::source_path("examples/demo/e01_B.cfg");
    constexpr std::size_t kCurrentL1 = 3;  // U1 U2 U3 I1 I2 I3 3I0, then L1 TRIP and L1 CB OPEN
    constexpr std::size_t kCurrentL2 = 4;
    constexpr std::size_t kBreakerOpen = 8;
    struct Case {
        char const* name;
        std::function<Records(test::TempDirectory const&, std::string&)> records;  // may change the description
        char const* from;  // the station the distance counts from; null where no fault is located
        float km;
        float tolerance;                  // km
        std::array<char const*, 3> note;  // a part of a note, in English, German and French
        std::function<void(Host const&)> configure = {};
    };
    Case const cases[] = {
        {"channels moved, and a file name with an umlaut",
         [&](auto const& directory, auto&) {
             return Records{without_channel(directory, "St\xC3\xB6rung_A", a, kCurrentL2), b};
         },
         "Southgate",
         kDemoKmFromB,
         kCutToleranceKm,
         {"Record Störung_A.cfg: 3 of its channels have moved against the description",
          "Schrieb Störung_A.cfg: 3 seiner Kanäle sind gegen die Beschreibung verschoben",
          "Enregistrement Störung_A.cfg : 3 de ses voies sont décalées par rapport à la description"}},
        {"a channel missing",
         [&](auto const& directory, auto&) {
             return Records{without_channel(directory, "A", a, kBreakerOpen), b};
         },
         "Northfield",
         kDemoKmFromA,
         kCutToleranceKm,
         {"Record A.cfg lacks channels that the description gives its recorder, and the analysis went without them: "
          "\"L1 CB OPEN\" (9).",
          "Dem Schrieb A.cfg fehlen Kanäle, die die Beschreibung seinem Gerät gibt, und die Analyse kam ohne sie aus: "
          "\"L1 CB OPEN\" (9).",
          "Il manque à l'enregistrement A.cfg des voies que la description donne à son enregistreur"}},
        {"chatter",
         [&](auto const& directory, auto&) {
             // 20 changes 0.5 ms apart from t=0.020 s, long before the fault.
             auto const chatter = [](Rows& rows) {
                 for (std::size_t i = 40; i < 60; ++i) rows[i][kBreakerOpen] = static_cast<std::int32_t>(i % 2);
             };
             return Records{edited_record(directory, "A", a, chatter), b};
         },
         "Northfield",
         kDemoKmFromA,
         kCutToleranceKm,
         {"Channel L1 CB OPEN of record A.cfg chatters: its 20 changes within 0.010 s from t=0.020 s were not taken "
          "as breaker operations.",
          "Kanal L1 CB OPEN des Schriebs A.cfg flattert: seine 20 Wechsel innerhalb von 0.010 s ab t=0.020 s",
          "La voie L1 CB OPEN de l'enregistrement A.cfg vibre : ses 20 changements en 0.010 s"}},
        {"a dead current",
         [&](auto const& directory, auto&) {
             auto const dead = [](Rows& rows) {
                 for (auto& row : rows) row[kCurrentL1] = 0;
             };
             return Records{edited_record(directory, "A", a, dead), b};
         },
         "Southgate",
         kDemoKmFromB,
         kCutToleranceKm,
         {"Feeder to Southgate: its current of L1 records nothing although the other end of the line carries load",
          "Abzweig to Southgate: sein Strom von L1 zeichnet nichts auf",
          "Départ to Southgate : son courant de L1 n'enregistre rien"}},
        {"a clipped current",
         [&](auto const& directory, auto&) {
             // A converter whose range ends at 500 steps, below the fault current's peak.
             Samples record = read_record(a);
             std::string& line = record.cfg[2 + kCurrentL1];
             line.replace(line.find(",-32767,32767,"), 14, ",-500,500,");
             Rows rows = record.rows;
             for (auto& row : rows) row[kCurrentL1] = std::clamp(row[kCurrentL1], -500, 500);
             return Records{write_record(directory, "A", record, rows, rate_of(record), 0), b};
         },
         "Northfield",
         kDemoKmFromA,
         20,
         {"Channel L1 I1 of record A.cfg reaches the limit of its measuring range: its waveform may be clipped",
          "Kanal L1 I1 des Schriebs A.cfg erreicht die Grenze seines Messbereichs",
          "La voie L1 I1 de l'enregistrement A.cfg atteint la limite de sa plage de mesure"},
         [](Host const& host) { host.set("VerifyInputs", "DetectADCSaturationMsg", "W"); }},
        {"a cut end",
         [&](auto const& directory, auto&) {
             return Records{lengthened_record(directory, "A", a, 1, kDemoInceptionA + 30), b};
         },
         "Southgate",
         kDemoKmFromB,
         kCutToleranceKm,
         {"within the change's first cycle: what followed it is too short to analyse or locate.",
          "in dessen erster Periode: was ihm folgte, ist zu kurz zum Auswerten oder Orten.",
          "dans sa première période : ce qui l'a suivi est trop court pour être analysé ou localisé."}},
        {"the line described as 10 km, from A",
         [&](auto const& directory, auto& description) {
             description = test::changed_demo_description(directory, {{"line_sections.txt", "\t100\t", "\t10\t"}});
             return Records{a};
         },
         "Northfield",
         10,
         0.0005F,
         {"Line L1, section L1_S1 (line_sections.txt / line 4): the fault fitted no point of the line as described "
          "and lies beyond the end at Southgate, where its location was held (10.000 km of 10.00 km).",
          "Leitung L1, Abschnitt L1_S1 (line_sections.txt / line 4): Der Fehler passte zu keinem Punkt der Leitung, "
          "wie sie beschrieben ist, und liegt hinter dem Ende bei Southgate",
          "Ligne L1, tronçon L1_S1 (line_sections.txt / line 4) : le défaut ne correspond à aucun point de la ligne "
          "telle que décrite et se trouve au-delà de l'extrémité de Southgate"}},
        {"the line described as 10 km, from B",
         [&](auto const& directory, auto& description) {
             description = test::changed_demo_description(directory, {{"line_sections.txt", "\t100\t", "\t10\t"}});
             return Records{b};
         },
         "Southgate",
         10,
         0.0005F,
         {"lies beyond the end at Northfield, where its location was held (10.000 km of 10.00 km)",
          "liegt hinter dem Ende bei Northfield, wo sein Ort gehalten wurde (10.000 km von 10.00 km)",
          "se trouve au-delà de l'extrémité de Northfield, où sa localisation a été tenue (10.000 km sur 10.00 km)"}},
        {"a nominal voltage in V given in kV",
         [&](auto const& directory, auto& description) {
             description = test::changed_demo_description(directory, {{"networks.txt", "\t220000\t", "\t220\t"}});
             return Records{a, b};
         },
         "Northfield",
         kDemoKmFromA,
         kCutToleranceKm,
         {"Network N220 (networks.txt, line 4): its nominal voltage of 0.22 kV does not fit record e01_A.cfg, which "
          "shows 131.6 kV on a phase before the fault, as a network of 228 kV does",
          "Netz N220 (networks.txt, Zeile 4): seine Nennspannung von 0.22 kV passt nicht zum Störschrieb e01_A.cfg, "
          "der vor dem Fehler 131.6 kV je Phase zeigt, wie ein Netz von 228 kV",
          "Réseau N220 (networks.txt, ligne 4) : sa tension nominale de 0.22 kV ne va pas avec l'enregistrement "
          "e01_A.cfg, qui montre 131.6 kV par phase avant le défaut, comme un réseau de 228 kV"}},
        {"a nominal voltage given as a phase's",
         [&](auto const& directory, auto& description) {
             description = test::changed_demo_description(directory, {{"networks.txt", "\t220000\t", "\t127017\t"}});
             return Records{a, b};
         },
         "Northfield",
         kDemoAnswerKm,
         0.0005F,
         {"its nominal voltage of 127.017 kV is that of one phase, as record e01_B.cfg shows 128.6 kV on each phase "
          "before the fault; 220 kV between phases was analysed with.",
          "seine Nennspannung von 127.017 kV ist die einer Phase, denn der Störschrieb e01_B.cfg zeigt vor dem Fehler "
          "128.6 kV je Phase; analysiert wurde mit 220 kV Leiter gegen Leiter.",
          "sa tension nominale de 127.017 kV est celle d'une phase, car l'enregistrement e01_B.cfg montre 128.6 kV par "
          "phase avant le défaut ; l'analyse a pris 220 kV entre phases."}},
        {"a nominal frequency of another kind of network",
         [&](auto const& directory, auto& description) {
             description = test::changed_demo_description(directory, {{"networks.txt", "\t50\t", "\t60\t"}});
             return Records{a, b};
         },
         "Northfield",
         kDemoAnswerKm,
         0.0005F,
         {"Network N220 (networks.txt, line 4) is described at 60 Hz, while record e01_A.cfg runs at 49.95 Hz: 50 Hz "
          "was analysed with.",
          "Netz N220 (networks.txt, Zeile 4) ist mit 60 Hz beschrieben, der Störschrieb e01_A.cfg läuft mit 49.95 Hz: "
          "analysiert wurde mit 50 Hz.",
          "Le réseau N220 (networks.txt, ligne 4) est décrit à 60 Hz, alors que l'enregistrement e01_A.cfg tourne à "
          "49.95 Hz : l'analyse a pris 50 Hz."}},
        {"a section without a length",
         [&](auto const& directory, auto& description) {
             description = test::changed_demo_description(directory, {{"line_sections.txt", "\t100\t", "\t0\t"}});
             return Records{a, b};
         },
         // The line's own constants are 0.06 + j0.4 Ohm/km, those assumed with the length differ.
         "Northfield",
         kDemoKmFromA,
         5,
         {"Feeder to Southgate: no length is described; 300.0 km was assumed for its fault distances.",
          "Abzweig to Southgate: keine Länge ist beschrieben; für seine Fehlerentfernungen wurden 300.0 km angenommen.",
          "Départ to Southgate : aucune longueur n'est décrite ; 300.0 km ont été supposés"}},
    };
    struct Language {
        char const* code;
        char const* not_located;
    };
    constexpr std::array<Language, 3> kLanguages{
        {{"UK", "not located"}, {"DE", "nicht geortet"}, {"FR", "non localisé"}}};
    for (Case const& c : cases) {
        for (std::size_t l = 0; l < kLanguages.size(); ++l) {
            SCOPED_TRACE(std::string{c.name} + ", " + kLanguages[l].code);
            test::TempDirectory const directory;
            std::string description = demo_description();
            Records const records = c.records(directory, description);
            Host host{kLanguages[l].code};
            host.describe(description);
            if (c.configure) c.configure(host);
            auto const diagnosis = host.diagnose(records);
            ASSERT_TRUE(diagnosis.valid);

            // The answer: where, from which station, and its notes.
            std::string const notes = utf8_of(diagnosis.notes);
            std::string const summary = utf8_of(diagnosis.summary);
            EXPECT_THAT(notes, HasSubstr(c.note[l]));
            EXPECT_THAT(summary, Not(HasSubstr(kLanguages[l].not_located)));
            EXPECT_EQ(diagnosis.distance_from, c.from);
            EXPECT_NEAR(diagnosis.distance, c.km, c.tolerance);

            // The text report: the same main result, and every note.
            std::string const text = utf8_of(contents(host.output("Qx000001.txt")));
            EXPECT_THAT(text, HasSubstr(str_printf("%.2f km", diagnosis.distance)));
            EXPECT_THAT(text, HasSubstr(summary));
            // The XML report: the same summary and main distance, and every note in order.
            std::string const xml = host.output("Qx000001.xml");
            EXPECT_EQ(test::xml_query(xml, "//CONCLUSION/@Simplified"), summary);
            EXPECT_EQ(test::xml_query(xml, "//DISTURBANCE_RECORD[1]/@TalvenRecordUID"),
                      platform::file_name(records.front()));
            EXPECT_NEAR(std::stof(test::xml_query(xml, "//FAULT[@Main=\"1\"]/@Distance")), diagnosis.distance, 0.001);
            // The viewer's report: its own section of notes.
            std::string const viewer = utf8_of(contents(host.output("Qx000001.ini")));
            std::size_t k = 0;
            for (std::string_view const note : tokens(notes, "\n")) {
                EXPECT_THAT(text, HasSubstr(std::string{note}));
                EXPECT_EQ(test::xml_query(xml, str_printf("//CONCLUSION/NOTE[%zu]/@Text", ++k)), note);
                EXPECT_THAT(viewer, HasSubstr(str_printf("Note%zu=", k) + std::string{note} + "\r\n"));
            }
            EXPECT_EQ(test::xml_query(xml, "count(//CONCLUSION/NOTE)"), std::to_string(k));
            EXPECT_THAT(viewer, HasSubstr(str_printf("[Notes]\r\nNumberOfNotes=%zu\r\n", k)));
        }
    }
}

/// The distances that a text gives as located ones, in a state's details ("14.63 +/-1.42 km  (77.0 % of ...").
std::vector<std::string> stated_distances(std::string const& text) {
    static std::regex const kStated{R"(([0-9]+\.[0-9]+)(?: \+/-\s*[0-9.]+)? km  \()"};
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator{text.begin(), text.end(), kStated}; it != std::sregex_iterator{}; ++it)
        found.push_back((*it)[1]);
    return found;
}

TEST(AnswerNotes, TheAnswerAndEveryReportGiveOneDistanceOrNoneOneConclusionAndTheSameNotesEachOnALine) {
    using Records = std::vector<std::string>;
    std::string const a = test::source_path("examples/demo/e01_A.cfg");
    std::string const b = test::source_path("examples/demo/e01_B.cfg");
    std::string const line220 = test::source_path("tests/accuracy/events/line220/description/load.txt");
    std::string const radial20 = test::source_path("tests/accuracy/events/radial20/description/load.txt");
    constexpr std::size_t kCurrentL2 = 4;  // U1 U2 U3 I1 I2 I3 3I0
    // line220 e07, L1 and L2 to earth 31.195 km from A, at 5 kHz: its inception at A and at B, in samples.
    constexpr int kE07InceptionA = 790;
    constexpr int kE07InceptionB = 786;
    // A recorder that the description gives 150 contacts more than its record holds: their names are a long list.
    std::string spares;
    for (int k = 10; k < 160; ++k)
        spares += str_printf(
            "\nREC_A\tCOMTRADE_B_CH_NBR\t%d\tSpare contact %d of the cubicle\tSWITCH\tA_L1_CB\t"
            "L1_L2_L3\tBREAKER_TRIP_CMD",
            k, k);
    struct Case {
        char const* name;
        std::function<Records(test::TempDirectory const&, std::string&)> records;  // may change the description
        std::optional<float> km;  // from the station that the answer names; none where not located
        std::string summary;      // and the conclusion, where given
        std::string conclusion;
        std::vector<char const*> notes;       // parts of notes that must be there
        std::vector<char const*> never = {};  // and that must not
        std::function<void(Host const&)> configure = {};
    };
    Case const cases[] = {
        {"both records whole",
         [&](auto const&, auto&) {
             return Records{a, b};
         },
         kDemoKmFromA,
         "Located phase to ground fault, breaker",
         "",
         {}},
        {"a radial feeder with one phase current flat",
         [&](auto const& directory, auto& description) {
             description = radial20;
             auto const flat = [](Rows& rows) {
                 for (auto& row : rows) row[kCurrentL2] = 0;
             };
             return Records{edited_record(directory, "e11_A",
                                          test::source_path("tests/accuracy/events/radial20/e11_A.cfg"), flat)};
         },
         std::nullopt,
         "Phase to ground fault, not located, breaker",
         "",
         {}},
        {"a statement too light to report its location",
         [&](auto const&, auto&) {
             return Records{a, b};
         },
         std::nullopt,
         "Phase to ground fault, not located, breaker",
         "",
         {},
         {},
         [](Host const& host) { host.set("Reports", "MinimumFaultWeight", "0.99"); }},
        {"both records cut 15 ms after the inception",
         [&](auto const& directory, auto&) {
             return Records{lengthened_record(directory, "A", a, 1, kDemoInceptionA + 30),
                            lengthened_record(directory, "B", b, 1, kDemoInceptionB + 30)};
         },
         std::nullopt,
         "Analog signal change",
         "Analog signal change",
         {"Record A.cfg ends 14.5 ms after a change at t=0.155 s", "Record B.cfg ends 14.5 ms after a change"}},
        {"both records windowed 8 ms before and 16 ms after the inception",
         [&](auto const& directory, auto& description) {
             description = line220;
             return Records{windowed_record(directory, "A", accuracy_event("e07_A"), kE07InceptionA - 40, 120),
                            windowed_record(directory, "B", accuracy_event("e07_B"), kE07InceptionB - 40, 120)};
         },
         31.195F,
         "Located multiple phase fault",
         "",
         {"The phasors of record A.cfg may mix the fault with what came before it. Its phasors leave"},
         {"shows no change"}},
        {"a recorder described with 150 channels that its record lacks",
         [&](auto const& directory, auto& description) {
             std::string const line =
                 "REC_A\tCOMTRADE_B_CH_NBR\t9\tL1 CB OPEN\tSWITCH\tA_L1_CB\tL1_L2_L3\tBREAKER_OPEN";
             description =
                 test::changed_demo_description(directory, {{"transients_binary_channels.txt", line, line + spares}});
             return Records{a, b};
         },
         kDemoKmFromA,
         "Located phase to ground fault, breaker",
         "",
         {"\"Spare contact 57 of the cubicle\" (57) ... and 102 more."}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDirectory const directory;
        std::string description = demo_description();
        Records const records = c.records(directory, description);
        Host host;
        host.describe(description);
        if (c.configure) c.configure(host);
        auto const diagnosis = host.diagnose(records);
        ASSERT_TRUE(diagnosis.valid);
        std::string const text = contents(host.output("Qx000001.txt"));
        std::string const html = contents(host.output("Qx000001_summary.html"));
        std::string const xml = host.output("Qx000001.xml");
        std::string const pages = text + contents(host.output("Qx000001_condition.html")) +
                                  contents(host.output("Qx000001_phasors.html")) + contents(xml);

        // The answer.
        EXPECT_EQ(diagnosis.summary, c.summary);
        if (!c.conclusion.empty()) {
            EXPECT_EQ(diagnosis.conclusion, c.conclusion);
        }
        if (c.km) {
            EXPECT_NEAR(diagnosis.distance, *c.km, kCutToleranceKm);
        } else {
            EXPECT_EQ(diagnosis.distance, -1);
        }
        for (char const* const part : c.notes) EXPECT_THAT(diagnosis.notes, HasSubstr(part));
        for (char const* const part : c.never) EXPECT_THAT(diagnosis.notes, Not(HasSubstr(part)));

        // Its conclusion in every report.
        EXPECT_THAT(text, HasSubstr("\r\nConclusion: " + diagnosis.summary + "\r\n"));
        EXPECT_THAT(text, HasSubstr("\r\n! Event: " + diagnosis.conclusion + "\r\n"));
        EXPECT_THAT(html, HasSubstr(html_escape_value(diagnosis.summary)));
        EXPECT_EQ(test::xml_query(xml, "//CONCLUSION/@Simplified"), diagnosis.summary);
        EXPECT_EQ(test::xml_query(xml, "//CONCLUSION/@Text"), diagnosis.conclusion);

        // Its distance, or none anywhere: a state's details give no distance that the answer withholds.
        if (c.km) {
            EXPECT_THAT(text, HasSubstr(str_printf("Distance: %.2f km", diagnosis.distance)));
            EXPECT_THAT(html, HasSubstr(str_printf("<b>%.2f</b> km", diagnosis.distance)));
            EXPECT_NEAR(std::stof(test::xml_query(xml, "//FAULT[@Main=\"1\"]/@Distance")), diagnosis.distance, 0.001);
        } else {
            EXPECT_THAT(text + html, Not(HasSubstr("Distance")));
            EXPECT_EQ(test::xml_query(xml, "count(//FAULT[@FL=\"1\"])"), "0");
            EXPECT_THAT(stated_distances(pages), IsEmpty());
        }

        // Its notes, whole, in order, one a line.
        std::size_t k = 0;
        for (std::string_view const note : tokens(diagnosis.notes, "\n")) {
            ++k;
            EXPECT_LE(note.size(), 2047U);
            EXPECT_THAT(text, HasSubstr("\r\nNote: " + std::string{note} + "\r\n"));
            EXPECT_THAT(html, HasSubstr(html_escape_value(note)));
            EXPECT_EQ(test::xml_query(xml, str_printf("//CONCLUSION/NOTE[%zu]/@Text", k)), note);
        }
        EXPECT_EQ(test::xml_query(xml, "count(//CONCLUSION/NOTE)"), std::to_string(k));
        std::size_t lines = 0;
        for (auto at = text.find("\r\nNote: "); at != std::string::npos; at = text.find("\r\nNote: ", at + 1)) ++lines;
        EXPECT_EQ(lines, k);
    }
}

TEST(AnswerNotes, ALineDeadBeforeTheFaultSaysNothingOfItsNominalVoltage) {
    test::TempDirectory const directory;
    // Voltage transformers on the line side of an open breaker: the voltages of the one record show nothing.
    auto const dead = [](Rows& rows) {
        for (auto& row : rows) std::fill_n(row.begin(), 3, 0);
    };
    Host host;
    host.describe(demo_description());
    auto const diagnosis =
        host.diagnose({edited_record(directory, "A", test::source_path("examples/demo/e01_A.cfg"), dead)});
    ASSERT_EQ(diagnosis.status, kOk);
    EXPECT_THAT(diagnosis.notes, Not(HasSubstr("nominal voltage")));
}

TEST(AnswerNotes, LabelsWithLettersBeyondIso8859OneKeepThemInTheAnswerAndEveryReport) {
    test::TempDirectory const directory;
    // Written by a Windows editor: "Besançon Cœur €" in Windows-1252.
    std::string const label = "Besan\347on C\234ur \200";
    std::string const description = test::changed_demo_description(directory, {{"stations.txt", "Northfield", label}});
    for (char const* const language : {"UK", "DE", "FR"}) {
        SCOPED_TRACE(language);
        Host host{language};
        host.describe(description);
        auto const diagnosis = host.diagnose(demo_records());
        ASSERT_TRUE(diagnosis.valid);
        EXPECT_EQ(utf8_of(diagnosis.distance_from), "Besançon Cœur €");
        EXPECT_THAT(contents(host.output("Qx000001.txt")), HasSubstr(" " + label + " "));
        EXPECT_EQ(test::xml_query(host.output("Qx000001.xml"), "//STATION[@Name=\"A\"]/@Label"), "Besançon Cœur €");
        EXPECT_THAT(contents(host.output("Qx000001_summary.html")), HasSubstr("Besan&#231;on C&#339;ur &#8364;"));
    }
}

}  // namespace
}  // namespace qxeva
