#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/status.hpp"
#include "psd_io/tova/tova_database.hpp"

namespace qxeva {

enum class TovaHighLevelNodeKind { kPlain, kBusbar, kFeeder };
enum class TovaHighLevelSectionKind { kCircuitBreaker, kOtherSwitch, kOverhead, kBuriedCable, kTwistedCable };

struct TovaHighLevelNode {
    std::string name;
    TovaHighLevelNodeKind kind = TovaHighLevelNodeKind::kPlain;
    std::string label;
    std::string station_name;
    TovaPoint position;
};

/// A switch or a line section. A switch has no electrical values.
struct TovaHighLevelSection {
    std::string name{};
    std::string from_node{};
    std::string to_node{};
    TovaHighLevelSectionKind kind = TovaHighLevelSectionKind::kOverhead;
    bool open = false;
    bool closed = false;
    bool remote_controlled = false;
    float length = 0;  ///< km
    float r = 0;       ///< Ohm/km
    float x = 0;       ///< Ohm/km
    float c = 0;       ///< nF/km
    float r0 = 0;      ///< Ohm/km
    float x0 = 0;      ///< Ohm/km
    float c0 = 0;      ///< nF/km
    float current_rating = 0;
    float css_factor = 0;
    float txd_rate = 0;
    float lambda = 0;            ///< Rate of transient faults.
    std::string described_at{};  ///< the database record, for the findings
};

struct TovaHighLevelLoad {
    std::string node_name;
    int number = 0;
    std::string label;
    TovaLoadType type = TovaLoadType::kConsumer;
    std::string category;
    float p = 0;  ///< W, never negative.
    float q = 0;  ///< var, never negative.
};

/// All that hangs on one feeder, in the order in which a depth-first walk meets it. The feeder node comes first.
struct TovaHighLevelFeeder {
    std::vector<TovaHighLevelNode> nodes;
    std::vector<TovaHighLevelSection> sections;
    std::vector<TovaHighLevelLoad> loads;
};

/// The records of a database by the names that tie them together. Names are compared exactly.
/// The database must outlive the index, unchanged.
class TovaIndex {
public:
    explicit TovaIndex(TovaDatabase const& database);

    /// The first node of that name, or null.
    [[nodiscard]] TovaNode const* node(std::string_view name) const;
    /// The segments that end at a node, in table order.
    [[nodiscard]] std::vector<TovaSegment const*> const& segments_at(std::string_view node_name) const;
    /// The loads of a node, in table order.
    [[nodiscard]] std::vector<TovaLoad const*> const& loads_at(std::string_view node_name) const;
    /// The sections 0, 1, 2, ... of a segment, up to the first number that is missing.
    [[nodiscard]] std::vector<TovaSection const*> const& sections_of(std::string_view segment_name) const;

private:
    template <class Value>
    using ByName = std::unordered_map<std::string_view, Value>;

    ByName<TovaNode const*> nodes_;
    ByName<std::vector<TovaSegment const*>> segments_;
    ByName<std::vector<TovaLoad const*>> loads_;
    ByName<std::vector<TovaSection const*>> sections_;
};

/// Walks from a feeder node through the segments, never across a busbar, and appends what it meets to `feeder`.
/// Ends early with kTovaUnsupportedNature or kTovaNoMemoryForFeeder; `feeder` then holds the whole segments met so far.
Status tova_extract_high_level(TovaIndex const& index, TovaNode const& feeder_node, TovaHighLevelFeeder& feeder);

/// `base` followed by `suffix`. Where that is too long for a name the base is cut, so that the results stay distinct.
std::string tova_derived_name(std::string_view base, std::string_view suffix);

}  // namespace qxeva
