// Networks and substations.
#include "kd_dat/events_topology/topology_tables.hpp"
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/table_buffer.hpp"

using namespace kd_dat;

// Only network_id matters on entry. reload takes the key out of the record and clears the rest, so
// after a failed look-up the caller's id is gone as well.
KdStatus loadNetwork(NetworkRecord* network) {
    return guarded({network}, [&] {
        trace_line("Funktion loadNetwork. NetworkId : %d", network->network_id);
        reload(kNetworks, *network);
    });
}

KdStatus storeNetwork(NetworkRecord* network) {
    return guarded({network}, [&] {
        trace_line("Funktion storeNetwork. lNetworkId : %d", network->network_id);
        // Id 0 asks for a new row. The fresh id goes into the caller's record, which is how the
        // caller learns it.
        if (network->network_id == 0) network->network_id = new_id(KD_ID_NETWORK);
        kNetworks.store(*network, "Neuen Eintrag in Tabelle network einf\374gen.");
    });
}

KdStatus deleteNetwork(int32_t network_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteNetwork. NetworkId : %d", network_id);
        // Ids of 0 or below are refused here, so they never reach the remove.
        if (network_id < 1) {
            trace_line("Error in deleteNetwork. Illegal network_id %d", network_id);
            fail(KD_WRONG_PARAMETER);
        }
        kNetworks.remove({{"network_id", network_id}});
    });
}

KdStatus loadNetworkDir(Dir* dir) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadNetworkDir.");
        // There is no condition, so dir->filter plays no part: all networks are listed, sorted by
        // name.
        deliver(*dir, kNetworks.select({}, "network_name"));
    });
}

KdStatus deleteNetworkDirContents(Dir* dir) { return free_plain_dir(dir); }

KdStatus loadSubstation(SubstationRecord* substation) {
    return guarded({substation}, [&] {
        trace_line("Funktion loadSubstation. SubstationId : %d", substation->substation_id);
        reload(kSubstations, *substation);
    });
}

KdStatus findSubstation(char const* name, SubstationRecord* substation) {
    return guarded({name, substation}, [&] {
        // Clearing the record below would wipe the name as well if it pointed into
        // substation_name, and the search would then run with an empty text.
        std::string const wanted{
            bounded_text(name, sizeof substation->substation_name)};  // It may be the record's own.
        trace_line("Funktion findSubstation. SubstationName : %s", wanted.c_str());
        *substation = {};
        // On failure the record stays zeroed. If several substations share the name, one of them
        // is taken, with no order asked for.
        auto const found = kSubstations.first({{"substation_name", wanted}});
        if (!found) fail(KD_NOT_FOUND);
        *substation = *found;
    });
}

KdStatus storeSubstation(SubstationRecord* substation) {
    return guarded({substation}, [&] {
        trace_line("Funktion storeSubstation. lSubstationId : %d", substation->substation_id);
        // The buffer is dropped before the row is written, so later reads cannot go on using
        // devices with the old name.
        discard({Buffer::kDevices});  // They carry its name.
        if (substation->substation_id == 0) substation->substation_id = new_id(KD_ID_SUBSTATION);
        kSubstations.store(*substation, "Neuen Eintrag in Tabelle substation einf\374gen.");
    });
}

KdStatus deleteSubstation(int32_t substation_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteSubstation. SubstationId : %d", substation_id);
        // Unlike a store, a deletion also drops the buffered analog channels.
        discard({Buffer::kDevices, Buffer::kAnalogChannels});
        kSubstations.remove({{"substation_id", substation_id}});
    });
}

KdStatus loadSubstationDir(Dir* dir) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadSubstationDir.");
        deliver(*dir, kSubstations.select({}, "substation_name"));
    });
}

KdStatus deleteSubstationDirContents(Dir* dir) { return free_plain_dir(dir); }
