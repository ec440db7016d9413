/*
 * Turns each folder that holds an expected.ini into a test of its own. The test describes the
 * station named there, diagnoses all .dat files of the folder, and compares conclusion, conductors
 * and distance with the file. A message in the host's lines also fails the case, even if the
 * answer is right.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "platform/ini_profile.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

namespace fs = std::filesystem;

fs::path cases_directory() { return test::source_path("tests/validation"); }

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (auto const& folder : fs::directory_iterator{cases_directory()}) {
        if (fs::exists(folder.path() / "expected.ini")) names.push_back(folder.path().filename());
    }
    // Directory iteration has no specified order; sorting keeps the order of the tests the same on
    // every machine.
    std::ranges::sort(names);
    return names;
}

std::vector<std::string> records_in(fs::path const& folder) {
    std::vector<std::string> records;
    for (auto const& file : fs::directory_iterator{folder}) {
        if (file.path().extension() == ".dat") records.push_back(file.path());
    }
    // Sorted by name, so that the diagnosis gets the records in a fixed order.
    std::ranges::sort(records);
    return records;
}

// Writes the conductors as the expected files do: L1 and L3 with earth become "L3L1E", while all
// three phases stay "L1L2L3" with or without earth.
std::string conductors_text(std::uint32_t phases) {
    std::string text;
    if ((phases & QX_PHASE_L1) != 0) text += "L1";
    if ((phases & QX_PHASE_L2) != 0) text += "L2";
    if ((phases & QX_PHASE_L3) != 0) text += "L3";
    if (text == "L1L3") text = "L3L1";
    if ((phases & QX_PHASE_EARTH) != 0 && text != "L1L2L3") text += "E";
    return text;
}

// The distance to the nearest of several true places: 8.6 against "8.5 11.8" gives 0.1. An empty
// list or unreadable numbers give infinity, which no finite tolerance accepts.
double distance_error(double found, std::string_view true_distances) {
    double error = HUGE_VAL;
    for (std::string_view const distance : tokens(true_distances, " ")) {
        error = std::min(error, std::abs(found - scan_double(distance).value_or(HUGE_VAL)));
    }
    return error;
}

class Validation : public testing::TestWithParam<std::string> {};

TEST_P(Validation, GivesTheKnownAnswer) {
    fs::path const folder = cases_directory() / GetParam();
    platform::IniProfile const file{folder / "expected.ini"};
    auto const expected = [&file](char const* key) { return file.get_string("Expected", key); };

    test::Host host;
    host.describe(test::source_path(file.get_string("Case", "Description")));
    test::Diagnosis const diagnosis = host.diagnose(records_in(folder));
    EXPECT_EQ(host.messages.lines(), "");
    ASSERT_EQ(diagnosis.status, kOk);
    EXPECT_THAT(diagnosis.conclusion, testing::HasSubstr(expected("Conclusion")));

    // A negative distance means that no place was found, so conductors and tolerance are not
    // looked at.
    if (expected("DistanceKm") == "none") {
        EXPECT_LT(diagnosis.distance, 0);
        return;
    }
    EXPECT_EQ(conductors_text(diagnosis.phases), expected("Phases"));
    // Without a readable tolerance only an exact match passes.
    EXPECT_LE(distance_error(diagnosis.distance, expected("DistanceKm")),
              scan_double(expected("ToleranceKm")).value_or(0))
        << "found at " << diagnosis.distance << " km";
}

// The folder name becomes the test name, so it may hold only letters, digits and underscores, as
// GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(, Validation, testing::ValuesIn(case_names()), [](auto const& test) { return test.param; });

}  // namespace
}  // namespace qxeva
