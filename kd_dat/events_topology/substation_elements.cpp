// Busbars and feeders.
#include "kd_dat/events_topology/topology_tables.hpp"
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/table_buffer.hpp"

using namespace kd_dat;

namespace {

// Bound for the names given to findSubstationElement, matching the %.32s of its trace line.
constexpr std::size_t kLongestName = 32;

auto const kElements =
    KD_TABLE(SubstationElementRecord, "substation_element", KD_KEY(element_id), KD_COLUMN(element_name),
             KD_SHORT(element_type), KD_COLUMN(substation_id), KD_COLUMN(network_id), KD_OPTIONAL(busbar_id),
             KD_COLUMN(tefl_device_id), KD_COLUMN(feeder_type), KD_COLUMN(nominal_current), KD_COLUMN(maximum_current),
             KD_COLUMN(ct_starpoint), KD_COLUMN(auto_reclosing));

// LEFT JOIN keeps an element whose network, substation or busbar row is missing. A busbar is
// itself a row of substation_element, so the table is joined a second time under the name busbar,
// and conditions must say which of the two they mean.
constexpr std::string_view kSurroundings =
    "LEFT JOIN substation ON substation.substation_id = substation_element.substation_id "
    "LEFT JOIN network ON network.network_id = substation_element.network_id "
    "LEFT JOIN substation_element AS busbar ON busbar.element_id = substation_element.busbar_id";

// The same element rows, but with the joined tables at hand, so that conditions can name a
// substation or busbar.
auto const kElementsInPlace = kElements.joining(kSurroundings);

// One row fills four nested records. The element's own columns are shifted to the feeder member by
// nested_at; of the busbar only the name and tefl_device_id are read, and spread_ids supplies its
// ids.
auto const kFeeders =
    KD_TABLE(FeederRecord, "substation_element", kElements.columns().nested_at(offsetof(Row, feeder)),
             KD_JOINED(network, kNetworks), KD_JOINED(substation, kSubstations),
             KD_COLUMN(busbar.element_name).of("busbar"), KD_COLUMN(busbar.tefl_device_id).of("busbar"))
        .joining(kSurroundings);

void require_room_for_all(Dir const& dir) {
    // Counts the whole table, not the filtered rows, so a narrow filter does not get past the
    // limit.
    if (kElements.count() > kMaxDirCount) fail(KD_OUT_OF_MEMORY);
    require_empty(dir);
}

// A filter id below 1 sets no condition: network 3 with substation 0 selects the whole of network
// 3. The columns carry their table name because the joined select in loadFeederDir has several of
// the same name.
Where selected_by(DirFilter const& filter) {
    return Where{}
        .equal_if(filter.filter_network_id >= 1, {"substation_element.network_id", filter.filter_network_id})
        .equal_if(filter.filter_substation_id >= 1, {"substation_element.substation_id", filter.filter_substation_id})
        .equal_if(filter.filter_element2_id >= 1, {"substation_element.busbar_id", filter.filter_element2_id});
}

/// The ids are the feeder's, also where the rows that they name are missing.
void spread_ids(FeederRecord& record) {
    // A missing joined row supplies no ids. A feeder with network_id 7 still reports network 7
    // when that network has no row.
    record.network.network_id = record.busbar.network_id = record.feeder.network_id;
    record.substation.substation_id = record.busbar.substation_id = record.feeder.substation_id;
    record.substation.text_id = 0;
    record.busbar.element_id = record.feeder.busbar_id;
}

// Two names mean a feeder on a busbar, a single one means a busbar. "BB1" with "F3" looks for
// feeder F3 whose busbar is called BB1; "F3" alone, in either place, looks for a busbar F3.
Where named(std::string_view substation, std::string_view busbar, std::string_view element, std::int32_t type) {
    bool const is_feeder = !busbar.empty() && !element.empty();
    Where where{{"substation.substation_name", substation},
                {"substation_element.element_name", element.empty() ? busbar : element},
                {"substation_element.element_type", is_feeder ? KD_FEEDER : KD_BUSBAR}};
    if (is_feeder) where.also("busbar.element_name = :busbar", {{"busbar", busbar}});
    // Added to the type derived above, not put in its place. Asking for KD_FEEDER with only one
    // name given therefore finds nothing, while other type values are ignored.
    if (type == KD_BUSBAR || type == KD_FEEDER) where.also("substation_element.element_type = :type", {{"type", type}});
    return where;
}

}  // namespace

KdStatus loadSubstationElement(SubstationElementRecord* element) {
    return guarded({element}, [&] {
        trace_line("Funktion loadSubstationElement. ElementId : %d", element->element_id);
        reload(kElements, *element);
    });
}

KdStatus storeSubstationElement(SubstationElementRecord* element) {
    return guarded({element}, [&] {
        trace_line("Funktion storeSubstationElement. lElementId : %d", element->element_id);
        bool const is_busbar = element->element_type == KD_BUSBAR;
        // Refused before the buffer is dropped or an id is drawn.
        if (!is_busbar && element->element_type != KD_FEEDER) fail(KD_WRONG_PARAMETER);
        discard({Buffer::kDevices});  // They carry its name and its busbar.
        // Busbars and feeders share a table but request their new ids under different kinds.
        if (element->element_id == 0) element->element_id = new_id(is_busbar ? KD_ID_BUSBAR : KD_ID_FEEDER);
        kElements.store(*element, "Neuen Eintrag in Tabelle substation_element einf\374gen.");
    });
}

KdStatus deleteSubstationElement(int32_t element_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteSubstationElement. SubstationElementId : %d", element_id);
        discard({Buffer::kDevices, Buffer::kAnalogChannels});
        // A negative id adds no condition; 0 is still compared like any other id.
        kElements.remove(Where{}.equal_if(element_id >= 0, {"element_id", element_id}));
    });
}

KdStatus findSubstationElement(char const* substation_name, char const* busbar_name, char const* element_name,
                               int32_t element_type, SubstationElementRecord* element) {
    return guarded({element}, [&] {
        // The precision stops reading after 32 characters, so a name that fills its field needs no
        // terminator.
        trace_line("Funktion findSubstationElement. SubstationName : %.32s, BusbarName: %.32s, ElementName : %.32s",
                   substation_name, busbar_name, element_name);
        Where const where = named(bounded_text(substation_name, kLongestName), bounded_text(busbar_name, kLongestName),
                                  bounded_text(element_name, kLongestName), element_type);
        *element = {};
        // The plain kElements would not do, as the conditions refer to substation and busbar
        // columns.
        auto const found = kElementsInPlace.first(where);
        if (!found) fail(KD_NOT_FOUND);
        *element = *found;
    });
}

KdStatus loadSubstationElementDir(Dir* dir) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadSubstationElementDir.");
        require_room_for_all(*dir);
        Where where = selected_by(dir->filter);
        auto const types = static_cast<int32_t>(dir->filter.filter_element_type_mask);
        // An element stays if its type shares a bit with the mask. A mask of 0 adds no condition
        // and so lists all types.
        if (types != 0) where.also("(element_type & :types) <> 0", {{"types", types}});
        // Sorted by ascending name and then turned round, so the last name comes first.
        deliver_reversed(*dir, kElements.select(where, "element_name"));
    });
}

KdStatus loadFeederDir(Dir* dir) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadFeederDir.");
        require_room_for_all(*dir);
        // Elements without a busbar are left out. Equal element names are ordered by substation.
        auto feeders = kFeeders.select(selected_by(dir->filter).also("substation_element.busbar_id IS NOT NULL"),
                                       "substation_element.element_name, substation.substation_name");
        // Has to run before the rows are moved into the delivery.
        std::ranges::for_each(feeders, spread_ids);
        deliver_reversed(*dir, std::move(feeders));
    });
}

KdStatus deleteSubstationElementDirContents(Dir* dir) { return free_plain_dir(dir); }

KdStatus deleteFeederDirContents(Dir* dir) { return free_plain_dir(dir); }
