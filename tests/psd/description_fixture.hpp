/*
 * Builds a small power network description in memory for the tests that derive from it: the
 * constructor creates one network and two stations, and the helpers add further records to the
 * same psd. Records refer to one another by name, and the constructor runs before a derived test
 * adds anything, so "N", "A" and "B" are there to refer to. Where a test may want to read or
 * change the new record, the helper returns a reference to the last one of its table.
 */
#pragma once

#include <gmock/gmock.h>

#include "psd/creation.hpp"
#include "psd/lookup.hpp"
#include "support/message_log.hpp"

namespace qxeva::test {

/// The network N and the stations A and B. What the helpers add has its name for a label.
class Description : public testing::Test {
protected:
    Description() {
        created(PsdAllocate(psd));
        created(PsdCreateNetwork(psd, {.name = "N", .label = "N", .data = {.nominal_voltage = 20e3F}}));
        for (char const* name : {"A", "B"}) created(PsdCreateStation(psd, {.name = name, .label = name}));
    }

    // A mismatch is recorded as a failure but does not stop the test, so a helper still goes on to
    // return back(), whatever its table then holds last.
    static void created(Status status) { EXPECT_EQ(status, kOk); }

    void add_bay(char const* station, char const* name, PsdBayType type = {}) {
        created(PsdCreateBay(psd, {.name = name, .label = name, .station_name = station, .bay_type = type}));
    }

    // The result refers to the record inside psd.feeders, so it can be held only as long as the
    // table keeps that record in place.
    PsdFeeder const& add_feeder(char const* station, char const* name, char const* bay = "") {
        created(PsdCreateFeeder(psd, {.name = name,
                                      .label = name,
                                      .feeder_type = PsdFeederType::kTransmission,
                                      .network_name = "N",
                                      .station_name = station,
                                      .bay_name = bay,
                                      .data = {.nominal_current = 400}}));
        return psd.feeders.back();
    }

    /// An end that does not exist yet becomes a plain node.
    PsdLineSection& add_section(std::string const& name, std::string const& from = "", std::string const& to = "",
                                char const* line = "", PsdLineTechnology technology = PsdLineTechnology::kOverhead) {
        // Both ends are tried for each section and the status is left unchecked, because an end
        // may be there already: with s1 from F to P and s2 from Q to P, the second call asks for P
        // again. An empty name, the default for an open end, passes through here too.
        for (auto const& end : {from, to}) {
            PsdCreateNode(psd, {.name = end, .node_kind = PsdNodeKind::kNode, .network_name = "N"});
        }
        created(PsdCreateLineSection(psd, {.name = name,
                                           .line_technology = technology,
                                           .network_name = "N",
                                           .node1_name = from,
                                           .node2_name = to,
                                           .line_name = line,
                                           .data = {.length = 10, .l0 = 0.004F, .l1 = 0.0013F}}));
        return psd.line_sections.back();
    }

    /// A recorder with its name for a key.
    PsdDevice& add_device(char const* station, char const* name) {
        created(PsdCreateDevice(psd, {.name = name,
                                      .label = name,
                                      .station_name = station,
                                      .data = {.key_type = PsdDeviceKeyType::kComtradeRecDevId,
                                               .key_id = name,
                                               .device_type = PsdDeviceType::kRecorder,
                                               .digital = true,
                                               .transients_recorder_function = true}}));
        return psd.devices.back();
    }

    PsdAnalogChannel& add_analog(char const* device, char const* key, PsdMonitoredObjects const& monitored = {}) {
        created(PsdCreateAnalogChannel(psd, {.device_name = device,
                                             .key_type = PsdChannelKeyType::kComtradeAnalogNumber,
                                             .key_id = key,
                                             .label = key,
                                             .monitored = monitored,
                                             .data = {.value_type = PsdValueType::kSampleValue}}));
        return psd.analog_channels.back();
    }

    void relate(char const* family, PsdRelationshipType type, PsdObjectType object_type, char const* object) {
        // The initializers are positional: the family's name and type come first, then the
        // object's name and type, then inclusion or exclusion.
        created(PsdCreateRelationship(
            psd, {family, PsdObjectType::kFamily, object, object_type, type, PsdOperationType::kOperates}));
    }

    // Declared ahead of psd, so it exists before the constructor body creates the first record and
    // is destroyed after psd.
    MessageLog log;
    Psd psd;
};

}  // namespace qxeva::test
