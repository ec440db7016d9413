/*
 * Checks which stations, bays, devices and lines a family may operate, given its inclusions and
 * exclusions. Each test adds relationships to the objects made by the constructor and compares the
 * names that operated_by joins into one string.
 */
#include "psd/rights.hpp"

#include "psd/description_fixture.hpp"

namespace qxeva::test {
namespace {

using enum PsdRelationshipType;

class Rights : public Description {
protected:
    Rights() {
        for (char const* name : {"ours", "theirs"}) created(PsdCreateFamily(psd, {.name = name, .label = name}));
        add_bay("A", "a");
        add_bay("B", "b");
        // Device 1 belongs to bay a and device 2 to no station or bay, so they get their rights by
        // different ways.
        add_device("A", "1").bay = &psd.bays[0];
        add_device("", "2");
        created(PsdCreateLine(psd, {.name = "L", .label = "L"}));
    }

    /// The names of all that the family operates.
    std::string operated_by(std::size_t family) const {
        std::string names;
        auto const collect = [&](auto const& table, auto has_rights) {
            for (auto const& record : table) names += has_rights(psd, psd.families[family], record) ? record.name : "";
        };
        collect(psd.stations, PsdFamilyHasRightsOnStation);
        collect(psd.bays, PsdFamilyHasRightsOnBay);
        collect(psd.devices, PsdFamilyHasRightsOnDevice);
        collect(psd.lines, PsdFamilyHasRightsOnLine);
        return names;
    }
};

// The exclusion comes first and still holds: "ours" loses bay a and with it device 1, but keeps
// device 2 through "*". "theirs" gets just what lies in A, and both get L.
TEST_F(Rights, FlowDownFromStationsAndAnExclusionAlwaysWins) {
    relate("ours", kExclude, PsdObjectType::kBay, "a");
    relate("ours", kInclude, PsdObjectType::kStation, "*");
    relate("theirs", kInclude, PsdObjectType::kStation, "A");
    relate("*", kInclude, PsdObjectType::kLine, "L");
    EXPECT_EQ(operated_by(0), "ABb2L");
    EXPECT_EQ(operated_by(1), "Aa1L");
}

TEST_F(Rights, AMisspeltFamilyOrObjectGrantsNothing) {
    relate("misspelt", kInclude, PsdObjectType::kStation, "*");
    relate("Nobody", kInclude, PsdObjectType::kStation, "*");
    relate("ours", kInclude, PsdObjectType::kBay, "misspelt");
    // relate expects kOk for all three, so a misspelling shows in the log and not in the status.
    EXPECT_EQ(log.count(kPsdObjectNotFound), 2);
    EXPECT_EQ(operated_by(0), "");
}

}  // namespace
}  // namespace qxeva::test
