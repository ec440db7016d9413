#include "kd_dat/frame/new_ids.hpp"

#include <algorithm>
#include <iterator>

#include "kd_dat/frame/statements.hpp"
#include "kd_dat/frame/trace.hpp"

namespace kd_dat {
namespace {

struct IdSeries {
    std::uint32_t flag;
    char const* column;
    char const* table;
    std::int32_t element_type = 0;
    std::int32_t starts_above = 0;
};

constexpr IdSeries kSeries[] = {
    {KD_ID_TEXT, "text_id", "text"},
    {KD_ID_USER, "user_id", "user"},
    {KD_ID_CONNECTION, "connection_id", "connection"},
    {KD_ID_MESSAGE_LIST, "message_list_id", "message_list"},
    {KD_ID_REGION, "region_id", "region"},
    {KD_ID_NETWORK, "network_id", "network"},
    {KD_ID_GATEWAY, "device_id", "_device_"},
    {KD_ID_DEVICE, "device_id", "_device_"},
    {KD_ID_RECORDING, "record_id", "recording"},
    {KD_ID_SUBSTATION, "substation_id", "substation"},
    {KD_ID_FEEDER, "element_id", "substation_element", KD_FEEDER},
    {KD_ID_BUSBAR, "element_id", "substation_element", KD_BUSBAR, 32768},
    {KD_ID_LINE, "line_id", "line"},
    {KD_ID_OUTPUT_DEVICE, "output_device_id", "output_device"},
    {KD_ID_PATTERN, "pattern_id", "statistic_pattern"},
    {KD_ID_EVENT, "event_id", "event"},
};

IdSeries const& series_of(std::uint32_t flag) {
    auto const* const series = std::ranges::find(kSeries, flag, &IdSeries::flag);
    if (series == std::end(kSeries)) fail(KD_SQL_ERROR);
    return *series;
}

std::int32_t successor(std::int32_t id) {
    if (id == kMaxLongId) fail(KD_SQL_ERROR);
    return id + 1;
}

}  // namespace

std::int32_t new_id(std::uint32_t table) {
    IdSeries const& series = series_of(table);
    take_write_lock();  // Otherwise two processes get one id, and the second's update overwrites the first's row.
    std::int32_t const largest =
        select_int("MAX(" + std::string{series.column} + ")", series.table,
                   Where{}.equal_if(series.element_type != 0, {"element_type", series.element_type}));
    std::int32_t id = successor(std::max(largest, series.starts_above));
    // Feeders and busbars share one key, and a host may have stored one kind among the ids of the other.
    while (series.element_type != 0 && count_rows(series.table, {{series.column, id}}) > 0) id = successor(id);
    return id;
}

std::int16_t new_short_id(std::uint32_t table) {
    std::int32_t const id = new_id(table);
    check_id(id, series_of(table).column);
    return static_cast<std::int16_t>(id);
}

}  // namespace kd_dat

int32_t getNewId(uint32_t table) {
    return std::max(kd_dat::guarded_wide({}, [&] { return kd_dat::new_id(table); }), KD_SQL_ERROR);
}
