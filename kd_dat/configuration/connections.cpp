// How devices are reached: the computer's cards, their ports, and the connections that leave by those.
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/table.hpp"
#include "kd_dat/frame/table_buffer.hpp"

using namespace kd_dat;

namespace {

// Upper limit of the card numbers that setCard accepts.
constexpr int kHighestCard = 99;
// The modes of countPort and getAllPort.
constexpr int kAllPorts = -1;
// Needs the card table as well, since a port itself does not record whether its card is active.
constexpr int kPortsOfActiveCards = -2;

auto const kCards =
    KD_TABLE(CardRecord, "card", KD_KEY(card_id), KD_COLUMN(card_name), KD_COLUMN(card_adr), KD_COLUMN(type_nr),
             KD_COLUMN(int_ctltyp), KD_COLUMN(int_ctladr), KD_COLUMN(int_nr), KD_COLUMN(chip_nr), KD_COLUMN(state_wto8),
             KD_COLUMN(active), KD_COLUMN(usart), KD_COLUMN(status_adr));

// The card is optional: a card_id of 0 marks a port without one, and getPort then loads no card.
auto const kPorts =
    KD_TABLE(PortRecord, "port", KD_KEY(port_id), KD_OPTIONAL(card_id), KD_COLUMN(ch_name), KD_COLUMN(ch_adr),
             KD_COLUMN(modem_type), KD_COLUMN(modem_prot), KD_COLUMN(handshake), KD_COLUMN(baudrate),
             KD_COLUMN(datenbits), KD_COLUMN(stopbits), KD_COLUMN(paritaet), KD_BYTE(pc_port), KD_BYTE(x25_exist));

auto const kConnections =
    KD_TABLE(ConnectionRecord, "connection", KD_KEY(connection_id), KD_OPTIONAL(port_id), KD_COLUMN(trans_type),
             KD_COLUMN(handshake), KD_COLUMN(baudrate), KD_COLUMN(datenbits), KD_COLUMN(stopbits), KD_COLUMN(parity),
             KD_COLUMN(modem_type), KD_COLUMN(modem_prot), KD_COLUMN(address), KD_COLUMN(v24_network),
             KD_COLUMN(v24_network_adr));

// Each connection is completed with its port and card before it is buffered, so the buffer also
// holds data from those two tables. KD_CONNECTION must not be passed here, or loadConnection would
// look in the very buffer that is being filled. One port or card that fails to load fails the
// whole selection.
std::vector<ConnectionRecord> connections_with_ports(Where const& where) {
    auto connections = kConnections.select(where);
    for (ConnectionRecord& connection : connections) check(loadConnection(&connection, KD_PORT | KD_CARD));
    return connections;
}

TableBuffer<ConnectionRecord> connectionBuffer{
    {.id = Buffer::kConnections, .name = "Connection", .cache_file = "Connectn.kdc"}, connections_with_ports};

// Replaces the whole record, including its port and card, by the buffered one.
void selectFromConnectionDir(ConnectionRecord& connection) {
    trace_line("Funktion selectFromConnectionDir. connectionId : %d", connection.connection_id);
    connection = connectionBuffer.find_first(kConnections.key_of(connection), [&](ConnectionRecord const& candidate) {
        return candidate.connection_id == connection.connection_id;
    });
}

// Nothing stands for an unknown mode, which the callers answer with 0. An empty condition could
// not express that, because it selects all ports.
std::optional<Where> ports_of_mode(std::int32_t mode) {
    if (mode == kAllPorts) return Where{};
    if (mode == kPortsOfActiveCards) return Where{}.also("card_id IN (SELECT card_id FROM card WHERE active = 1)");
    return std::nullopt;
}

}  // namespace

KdStatus getCard(CardRecord* card) {
    return guarded({card}, [&] {
        trace_line("Funktion getCard. card_id : %d", card->card_id);
        kCards.get(*card);
    });
}

KdStatus isCard(int16_t card_id) {
    return guarded({}, [&] {
        trace_line("Funktion isCard. card_id : %d", card_id);
        if (kCards.count({{"card_id", card_id}}) == 0) report_and_fail(KD_NOT_FOUND);
    });
}

KdStatus setCard(CardRecord const* card) {
    return guarded({card}, [&] {
        trace_line("Funktion setCard. card_id : %d", card->card_id);
        // Numbers 1 and 99 are accepted, 0 and 100 are not.
        checkRange(card->card_id, 1, kHighestCard, "card_id");
        // Buffered connections contain a copy of their card, which would otherwise go stale.
        connectionBuffer.discard();
        kCards.store(*card, "Neue Zeile in Tabelle einf\374gen.");
    });
}

KdStatus countPort(int16_t mode) {
    return guarded({}, [&] {
        trace_line("Funktion countPort.");
        auto const where = ports_of_mode(mode);
        return where ? as_count(kPorts.count(*where)) : 0;
    });
}

KdStatus getPort(PortRecord* port, uint32_t flags) {
    return guarded({port}, [&] {
        trace_line("Funktion getPort. port_id : %d", port->port_id);
        check_id(port->port_id, "port_id");
        kPorts.get(*port);
        // Clears whatever card the caller's record held, so that without KD_CARD, or for a port
        // without a card, no old one remains.
        port->card = {};
        if (port->card_id == 0 || (flags & KD_CARD) == 0) return;
        // The port holds the number in a different type from the card, hence the cast.
        port->card.card_id = static_cast<int16_t>(port->card_id);
        // A card that cannot be loaded makes the whole call fail, although the port itself has
        // been read by then.
        check(getCard(&port->card));
    });
}

KdStatus getAllPort(PortRecord* ports, int16_t capacity) {
    return guarded({ports}, [&] {
        trace_line("Funktion getAllPort.");
        // The mode arrives in the card_id of the first record, which is read before the array is
        // filled: -1 for all ports, -2 for those of active cards.
        auto const where = ports_of_mode(ports->card_id);
        return where ? copy_out_and_count_all(kPorts.select(*where, "ch_name"), ports, capacity) : 0;
    });
}

KdStatus setPort(PortRecord const* port) {
    return guarded({port}, [&] {
        trace_line("Funktion setPort. port_id : %d", port->port_id);
        check_id(port->port_id, "port_id");
        // As with the cards, buffered connections carry a copy of their port.
        connectionBuffer.discard();
        kPorts.store(*port, "Neue Zeile in Tabelle port einf\374gen.");
    });
}

// KD_CONNECTION fetches the connection from the buffer. Without it the caller's record is kept,
// and only its port_id is used to look up the port.
KdStatus loadConnection(ConnectionRecord* connection, uint32_t flags) {
    return guarded({connection}, [&] {
        trace_line("Funktion loadConnection. nConnectionId : %d", connection->connection_id);
        // Must come before the port is handled, because it replaces port_id.
        if ((flags & KD_CONNECTION) != 0) selectFromConnectionDir(*connection);
        if ((flags & KD_PORT) == 0) return;
        connection->port.port_id = connection->port_id;
        // The flags are passed on, so KD_CARD brings the card along with the port. A connection
        // without a port is not an error.
        if (connection->port_id >= 1) check(getPort(&connection->port, flags));
    });
}

KdStatus storeConnection(ConnectionRecord* connection) {
    return guarded({connection}, [&] {
        trace_line("Funktion storeConnection. nConnectionId : %d", connection->connection_id);
        connectionBuffer.discard();
        // An id of 0 asks for a new connection; the id drawn is left in the caller's record.
        if (connection->connection_id == 0) connection->connection_id = new_short_id(KD_ID_CONNECTION);
        check_id(connection->connection_id, "connection_id");
        kConnections.store(*connection, "Neuen Eintrag in Tabelle connection einf\374gen.");
    });
}

KdStatus deleteConnection(int16_t connection_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteConnection. nConnectionId : %d", connection_id);
        connectionBuffer.discard();
        kConnections.remove({{"connection_id", connection_id}});
    });
}
