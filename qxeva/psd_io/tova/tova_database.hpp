#pragma once

#include <array>
#include <string>
#include <vector>

#include "frame/status.hpp"

// The Tova topology text database describes distribution networks as nodes, segments between two nodes (with a switch
// at either end), the line sections of each segment and the loads at the nodes. Its keywords are French.

namespace qxeva {

struct TovaPoint {
    float x = 0;
    float y = 0;
};

enum class TovaStationType { kSupply, kConnection };
enum class TovaNodeType { kSupply, kFeeder, kSimple };
enum class TovaSwitchKind { kNone, kCircuitBreaker, kDrr, kLoadSwitch, kAutomatedLoadSwitch, kAutomaticChangeover };
enum class TovaNature { kOverhead, kBuried, kTwisted, kFeeder, kSupply };
enum class TovaLoadType { kConsumer, kProducer, kInductor, kCapacitor };
enum class TovaPriority { kHumanLives, kEquipment, kSensitive, kSheddingAllowed };

struct TovaStation {
    std::string name{};
    std::string label{};
    TovaStationType type = TovaStationType::kSupply;
    TovaPoint position{};
};

struct TovaNode {
    std::string name{};
    std::string label{};
    std::string station_name{};
    TovaNodeType type = TovaNodeType::kSimple;
    std::string symbol{};
    TovaPoint position{};

    [[nodiscard]] bool is_busbar() const { return symbol == "BARRE"; }
};

struct TovaSwitch {
    TovaSwitchKind kind = TovaSwitchKind::kNone;
    bool open = false;
    bool remote_controlled = false;
    bool ei = false;

    [[nodiscard]] bool exists() const { return kind != TovaSwitchKind::kNone; }
};

struct TovaSegment {
    std::string node1_name{};
    std::string node2_name{};
    std::string name{};
    std::string label{};
    std::array<TovaPoint, 15> drawing_points{};
    TovaSwitch switch1{};
    TovaSwitch switch2{};
};

struct TovaSection {
    std::string segment_name{};
    int number = 0;    ///< Within the segment, from 0 at its node 1.
    float length = 0;  ///< m
    TovaNature nature = TovaNature::kOverhead;
    std::string metal = "DI";
    float cross_section = 0;   ///< mm²
    float r = 0;               ///< Ohm/km
    float x = 0;               ///< Ohm/km
    float c0 = 0;              ///< nF/km
    float current_rating = 0;  ///< A
    float css_factor = 1;      ///< Overload that is allowed while the section backs up another feeder.
    float txd_rate = 0;        ///< Rate of permanent faults.
    int year = 0;
    std::string technique{};
};

struct TovaLoad {
    std::string node_name{};
    int number = 0;  ///< At the node, from 0.
    std::string label{};
    TovaLoadType type = TovaLoadType::kConsumer;
    float power = 0;  ///< Apparent power, VA.
    float cos_phi = 0.9F;
    int customer_class = 0;
    int nb_lv_customers = 0;
    float foi_factor = 1;
    TovaPriority priority = TovaPriority::kSheddingAllowed;
};

/// The five tables, each in file order.
struct TovaDatabase {
    std::vector<TovaStation> stations;
    std::vector<TovaNode> nodes;
    std::vector<TovaSegment> segments;
    std::vector<TovaSection> sections;
    std::vector<TovaLoad> loads;
};

/// Appends the records of a file to the tables. Unknown records and keys are skipped, and a number that does not parse
/// leaves its field as it was. Names and labels are cut to the lengths that the description can hold.
/// Fails with kTovaCannotOpen or kTovaNoMemoryForRecord.
Status tova_load_description(TovaDatabase& database, std::string const& path);

/// Empties the tables.
void tova_free(TovaDatabase& database);

}  // namespace qxeva
