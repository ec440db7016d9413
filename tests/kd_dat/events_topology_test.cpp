/*
 * Checks how events, texts, message lists and the elements of a network are stored, found and
 * deleted. A test stores records through the module, loads them back singly or as a Dir, and uses
 * SQL to see the effect on other rows. The event tests run with the table buffers on and off. New
 * ids follow the order of storing, so the numbers expected depend on the calls before them.
 */
#include "tests/kd_dat/database_fixture.hpp"

namespace kd_dat::test {
namespace {

using Events = EitherWay;

TEST_P(Events, ASummaryBecomesTheEventOfItsRecordingUntilThatIsDeleted) {
    add_device("recorder");
    Recording recording{"05.03.2009 14:22:01,007"};
    recording.event.fault_distance = 12.5F;
    set_text(recording.event.conclusion, "L1-N");
    ASSERT_OK(storeRecording(&recording, KD_RECORDING | KD_EVENT));

    EventRecord event{};
    event.event_id = recording.event_id;
    ASSERT_OK(loadEvent(&event, KD_EVENT | KD_ASSIGNMENT));
    ASSERT_EQ(getSize(&event.recordings), 1);
    EXPECT_FIELD(elements<RecordingRecord>(event.recordings)[0].event.fault_distance, 12.5F);
    ASSERT_OK(deleteEventContents(&event));

    // Id 0 is accepted but deletes nothing: the recording still refers to event 1. Deleting event
    // 1 keeps the recording and only clears its reference.
    ASSERT_OK(deleteEvent(0));
    EXPECT_EQ(committed("SELECT event_id FROM recording"), "1");
    ASSERT_OK(deleteEvent(1));
    EXPECT_EQ(loadEvent(&event, KD_EVENT), KD_NOT_FOUND);
    EXPECT_EQ(committed("SELECT event_id FROM recording"), "NULL");
}

TEST_P(Events, AreFoundByIdAndTimeAlsoWhenNoDirCouldHoldThemAll) {
    // A Dir takes at most 32767 elements, so 33000 events cannot be searched by loading them all.
    // The second round keeps the rows of the first, for OR IGNORE skips ids that exist.
    for (char const* last : {"300", "33000"}) {
        committed(std::string{"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "} + last +
                  ") "
                  "INSERT OR IGNORE INTO event (event_id, time_sec, tefl_type_short, tefl_type_translated, line_name, "
                  "from_station_name, faulted_element_name, fault_loc_algorithm, conclusion) SELECT i, -i, '', '', '', "
                  "'', '', '', '' FROM n");
        Dir dir{};
        // Event i has the time -i, so this window, which includes both its ends, holds just the
        // events 200 and 201.
        dir.filter.filter_start_time = -201;
        dir.filter.filter_end_time = -200;
        ASSERT_OK(loadEventDir(&dir, 0));
        EXPECT_THAT(EACH(EventRecord, event_id, dir), ElementsAre(200, 201));
        deleteEventDirContents(&dir);
        EventRecord event{};
        event.event_id = std::stoi(last);
        EXPECT_OK(loadEvent(&event, KD_EVENT));
    }
}

RUN_EITHER_WAY(Events);

TEST_F(Database, OptimisingDeletesExactlyTheOrphanedEventWithItsTexts) {
    for (char const* time : {"05.03.2009 14:22:01,000", "05.03.2009 14:22:02,000", "05.03.2009 14:22:03,000"}) {
        Recording recording{time, noise(100000)};
        std::int32_t text_id = 0;
        ASSERT_OK(storeTextEx(&text_id, "text", 4));
        recording.event.full_text_id = text_id;
        // The text ids run 1, 2, 3, so the third recording gets no event and its text belongs to
        // none.
        ASSERT_OK(storeRecording(&recording, kWholeRecording | (text_id < 3 ? KD_EVENT : 0)));
    }
    ASSERT_OK(deleteRecording(2));
    ASSERT_OK(optimizeDatabase());
    // Event 2 lost its recording and goes, and text 2 with it. Text 3 stays, though no event ever
    // referred to it. The large values free many pages, so a freelist of 0 shows that the file was
    // compacted.
    EXPECT_EQ(sql("SELECT event_id FROM event; SELECT text_id FROM text; PRAGMA freelist_count"), "1 1 3 0");
}

TEST_F(Database, TextsAndMessageListsKeepAnyBytes) {
    std::string const bytes = noise(70000);
    std::int32_t id = 0;
    ASSERT_OK(storeTextEx(&id, "first", 5) | storeTextEx(&id, bytes.data(), 70000));
    TextRecord text{id, 0, 0};
    ASSERT_OK(loadText(&text));
    // Of 70000 bytes 65535 come back, and the zero after them makes a block of 65536.
    EXPECT_TRUE(std::ranges::equal(bytes_of(text.hText), bytes.substr(0, 65535) + '\0'));
    text.text_len = 70000;  // more than its memory holds
    EXPECT_EQ(storeText(&text), KD_WRONG_PARAMETER);
    ASSERT_OK(deleteTextContents(&text) | deleteText(id));
    text.text_id = id;
    EXPECT_EQ(loadText(&text), KD_NOT_FOUND);

    // Unlike a text, a list is neither cut nor ended with a zero. The block given holds 70000
    // bytes in each round, so length alone decides how many are stored.
    for (std::int32_t const length : {70000, 32768, 0}) {
        MessageListRecord list{5, length, allocate_copy(bytes)};
        ASSERT_OK(storeMessageList(&list));
        GlobalFree(list.hMessageList);
        ASSERT_OK(loadMessageList(&list));
        EXPECT_TRUE(std::ranges::equal(bytes_of(list.hMessageList), bytes.substr(0, length)));
        deleteMessageListContents(&list);
    }
}

/// Substation S1 has the busbars BB1 and BB2, each with a feeder F7 (ids 1 and 2); S2 has the loose feeder A (id 3).
class Topology : public Database {
protected:
    void SetUp() override {
        Database::SetUp();
        NetworkRecord network{0, "110 kV", 110000, 0, 50, 0};
        SubstationRecord substations[] = {{0, "S1", "", "", 0}, {0, "S2", "", "", 0}};
        ASSERT_OK(storeNetwork(&network) | storeSubstation(&substations[0]));
        ASSERT_OK(storeSubstation(&substations[1]));
        // The inner call runs first, so the busbar has its id before the feeder refers to it.
        // Busbars are numbered from 32769 here and feeders from 1.
        add("F7", KD_FEEDER, 1, add("BB1", KD_BUSBAR, 1));
        add("F7", KD_FEEDER, 1, add("BB2", KD_BUSBAR, 1));
        add("A", KD_FEEDER, 2);
    }

    static std::int32_t add(char const* name, std::int32_t type, std::int32_t substation_id,
                            std::int32_t busbar_id = 0) {
        SubstationElementRecord element{0, "", type, substation_id, 1, busbar_id, 0, 0, 0, 0, 0, 0};
        set_text(element.element_name, name);
        EXPECT_OK(storeSubstationElement(&element));
        return element.element_id;
    }
};

TEST_F(Topology, ElementsAreFoundByTheirNames) {
    auto const found = [](char const* substation, char const* busbar, char const* name, int type) {
        // No byte is 0 beforehand, so an element_id of 0 must have been written by the call that
        // found nothing.
        auto element = patterned<SubstationElementRecord>();
        KdStatus const status = findSubstationElement(substation, busbar, name, type, &element);
        EXPECT_EQ(status, element.element_id != 0 ? KD_OK : KD_NOT_FOUND);
        return +element.element_id;
    };
    // Without a name the busbar itself is found. A feeder is not found without its busbar, nor
    // under another type, and a quote in a name is plain text.
    EXPECT_THAT((std::vector{found("S1", "BB1", nullptr, 0), found("S1", "BB2", "F7", KD_FEEDER),
                             found("S1", nullptr, "F7", KD_FEEDER), found("S2", "BB1", "", 0),
                             found("S1", "BB1", "F7", KD_BUSBAR), found("S1' OR '1", "BB1", "", 0)}),
                ElementsAre(32769, 2, 0, 0, 0, 0));
    SubstationRecord substation{};
    // Trailing blanks do not count, but case does.
    EXPECT_OK(findSubstation("S2  ", &substation));
    EXPECT_EQ(findSubstation("s2", &substation), KD_NOT_FOUND);
}

TEST_F(Topology, DirectoriesAreFilteredAndDescendByName) {
    Dir dir{};
    ASSERT_OK(loadSubstationElementDir(&dir));
    // Names descend over both substations, F7, F7, BB2, BB1, A, and of the two equal names the
    // higher id comes first.
    EXPECT_THAT(EACH(SubstationElementRecord, element_id, dir), ElementsAre(2, 1, 32770, 32769, 3));
    deleteSubstationElementDirContents(&dir);
    dir.filter.filter_element_type_mask = KD_FEEDER;
    dir.filter.filter_substation_id = 2;
    ASSERT_OK(loadSubstationElementDir(&dir));
    EXPECT_THAT(EACH(SubstationElementRecord, element_id, dir), ElementsAre(3));
    deleteSubstationElementDirContents(&dir);

    // The elements keep the number of a deleted network, so the feeder still shows the id 1, but
    // with an empty name.
    ASSERT_OK(deleteNetwork(1));
    dir.filter.filter_element2_id = 32770;
    ASSERT_OK(loadFeederDir(&dir));
    ASSERT_EQ(getSize(&dir), 1);
    FeederRecord const feeder = elements<FeederRecord>(dir)[0];
    EXPECT_THAT((std::vector<std::string>{feeder.busbar.element_name, feeder.substation.substation_name,
                                          feeder.network.network_name}),
                ElementsAre("BB2", "S1", ""));
    EXPECT_FIELD(feeder.network.network_id, 1);
    // A Dir that still holds feeders is refused. Once emptied, it takes substations below.
    EXPECT_EQ(loadSubstationDir(&dir), KD_WRONG_PARAMETER);
    deleteFeederDirContents(&dir);

    ASSERT_OK(loadNetworkDir(&dir) | deleteNetworkDirContents(&dir));
    ASSERT_OK(loadSubstationDir(&dir));
    EXPECT_THAT(EACH(SubstationRecord, substation_id, dir), ElementsAre(1, 2));
    ASSERT_OK(deleteSubstationDirContents(&dir) | deleteDeviceDirContents(&dir) | deleteSubstationElement(-1));
    EXPECT_EQ(committed("SELECT count(*) FROM substation_element"), "0");
}

TEST_F(Topology, ALineIsAsLongAsItsSectionsAndLeadsToTheRemoteFeeder) {
    std::vector<SectionRecord> parts(3);
    for (int i = 0; auto const& [ordinal, length] : {std::pair{5, 1.5F}, {2, 2.0F}, {9, 0.5F}}) {
        parts[i].ordinal = static_cast<std::int16_t>(ordinal);
        parts[i++].length = length;
    }
    Dir sections{};
    LineRecord line{0, 1, "L", 0, 1, 3, "", "", "", "", 1, {}};
    EXPECT_EQ(storeLine(&line, &sections), KD_WRONG_PARAMETER);
    deliver(sections, parts);
    ASSERT_OK(storeLine(&line, &sections));
    deleteSectionDirContents(&sections);

    ASSERT_OK(loadLine(&line, &sections));
    EXPECT_FIELD(line.line_length, 4.0F);
    EXPECT_FIELD(line.line_mark, 1);
    // Sections come back by ordinal, so the first is the one with ordinal 2, stored second. It is
    // copied because the Dir is emptied before it is used.
    SectionRecord first = elements<SectionRecord>(sections)[0];
    deleteSectionDirContents(&sections);
    EXPECT_FIELD(first.length, 2.0F);
    // The line follows its sections: 1.5 + 10 + 0.5 makes 12.
    first.length = 10;
    ASSERT_OK(updateSection(&first));
    first.ordinal = 3;
    EXPECT_EQ(updateSection(&first), KD_WRONG_PARAMETER);
    Dir lines{};
    lines.filter.filter_network_id = 1;
    ASSERT_OK(loadLineDir(&lines));
    EXPECT_THAT(EACH(LineRecord, line_length, lines), ElementsAre(12));
    deleteLineDirContents(&lines);

    SubstationElementRecord remote;
    // Seen from feeder 3, the right end, the remote feeder is the left one, 1.
    ASSERT_OK(findRemoteFeeder(3, &remote, &line));
    EXPECT_FIELD(remote.element_id, 1);
    EXPECT_THAT((std::vector<std::string>{line.left_feeder_name, line.left_substation_name, line.right_feeder_name,
                                          line.right_substation_name}),
                ElementsAre("F7", "S1", "A", "S2"));
    ASSERT_OK(deleteLine(1));
    EXPECT_EQ(findRemoteFeeder(3, nullptr, nullptr), KD_NOT_FOUND);
}

}  // namespace
}  // namespace kd_dat::test
