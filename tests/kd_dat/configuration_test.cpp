/*
 * Checks how records of devices, DAUs, channels, groups and what they refer to are stored, loaded,
 * counted, filtered and deleted, and what a change to one does to the others. The tests on
 * Configuration are parameterised and instantiated by RUN_EITHER_WAY; those on Database are plain
 * tests. The helpers at the top store minimal records or read back one column, so that a test can
 * state the effect of a store as a list of element ids in channel order. Result codes are often
 * joined with |, and the language does not fix the order of such calls, so none may depend on
 * another.
 */
#include "platform/byte_locks.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "tests/kd_dat/database_fixture.hpp"

namespace kd_dat::test {
namespace {

class Configuration : public EitherWay {
protected:
    static void add_dau(std::int16_t device_id, std::int16_t dau_id, std::int16_t group_id, std::int16_t type = 0) {
        DauRecord dau{};
        dau.device_id = device_id;
        dau.dau_id = dau_id;
        dau.group_id = group_id;
        dau.type_nr = type;
        EXPECT_OK(setDau(&dau));
    }

    /// A channel of the three-phase group 1 of device 1. Input 0 is virtual.
    static void add_channel(std::int16_t dau_id, std::int16_t chn_id, std::int16_t input = 0, bool source = false) {
        auto channel = analog_channel(1, dau_id, chn_id);
        channel.physical_chn_nr = channel.phase = input;
        channel.channel_group_nr = channel.quantity = 1;
        channel.is_source_channel = source ? 1 : 0;
        // Only the scaling and quantity groups are stored. The assignment is left out, and a
        // channel reads as element 0 until assign() or a related channel gives it one.
        EXPECT_OK(storeAnalogChannel(&channel, KD_CHANNEL_SCALING | KD_CHANNEL_QUANTITY));
    }

    // Stores the assignment alone. This is the call that spreads an element to derived and virtual
    // channels and takes it from rivals, so one call can change several entries of
    // channel_elements().
    static void assign(std::int16_t dau_id, std::int16_t chn_id, std::int32_t element_id) {
        auto channel = analog_channel(1, dau_id, chn_id);
        channel.substation_id = 3;
        channel.element_id = element_id;
        EXPECT_OK(storeAnalogChannelAssignment(&channel));
    }

    static std::vector<int> channel_elements(std::int16_t dau_id = 0) {
        LocalDir dir;
        dir.filter.filter_device_id = 1;
        // Here 0 means the channels of every DAU; the tests depend on it when they list two DAUs
        // at once.
        dir.filter.filter_dau_id = dau_id;
        EXPECT_OK(loadAnalogChannelDir(&dir, 0));
        return EACH(AnalogChannelRecord, element_id, dir);
    }

    static DeviceRecord device(std::int16_t id, std::uint32_t flags = 0) {
        DeviceRecord record{};
        record.device_id = id;
        EXPECT_OK(loadDevice(&record, KD_DEVICE | flags));
        return record;
    }
};

TEST_P(Configuration, AChannelStoreTakesOnlyTheFieldGroupsAskedFor) {
    add_channel(1, 1, 2, true);
    assign(1, 1, 7);
    auto channel = analog_channel(1, 1, 1);
    channel.color_nr = 5;
    channel.auto_prn = 300;
    ASSERT_OK(storeAnalogChannel(&channel, KD_CHANNEL_DISPLAY));
    // The same values a second time change nothing, and the trace must show that the channel
    // directory was left alone.
    EXPECT_THAT(trace_of([&] { storeAnalogChannel(&channel, KD_CHANNEL_DISPLAY); }),
                Not(HasSubstr("updateAnalogChannelDir")));

    channel.device_id = 0;  // by what it measures, which the store has filled in
    ASSERT_OK(getKanal(&channel));
    // The colour was stored. 300 comes back as 44, which is 300 - 256. The phase is still the 2 of
    // add_channel(), since the display group does not cover it.
    EXPECT_THAT((std::vector<int>{channel.color_nr, channel.auto_prn, channel.phase}), ElementsAre(5, 44, 2));
    // A virtual channel that joins the group later takes over the element 7 that its source
    // channel already has, without an assignment of its own.
    add_channel(1, 2);
    add_channel(2, 1);
    EXPECT_THAT(channel_elements(1), ElementsAre(7, 7));

    AnalogChannelRecord two[2] = {analog_channel(1, 0, 0)};
    // Three channels are stored by now and the array has room for two: the result is 2.
    EXPECT_EQ(getAllKanal(two, 2), 2);
    ASSERT_OK(delKanal(1, 1, 1));
    EXPECT_EQ(channel_elements().size(), 2U);
    // For this count -2 takes in every DAU, while 0 is taken as it stands and matches none, unlike
    // the 0 in the directory filter.
    EXPECT_THAT((std::vector<int>{countKanal(1, -2), countKanal(1, 2), countKanal(1, 0)}), ElementsAre(2, 1, 0));
}

TEST_P(Configuration, AnAssignmentSpreadsToDerivedAndVirtualChannelsAndReleasesRivals) {
    // DAU 1 gets source channels on inputs 1 to 3, channel 4 derived from input 2 and the virtual
    // channel 5. DAU 2 gets a source on input 2, the rival of channel 2. The lists below give them
    // in this order.
    for (std::int16_t input = 1; input <= 3; ++input) add_channel(1, input, input, true);
    add_channel(1, 4, 2);
    add_channel(1, 5);
    add_channel(2, 1, 2, true);
    assign(1, 1, 9);
    assign(1, 3, 8);
    assign(1, 2, 9);
    // Channel 4 has followed source 2 to element 9. The virtual channel stays at 0 because the
    // three sources do not agree: 9, 9 and 8.
    EXPECT_THAT(channel_elements(), ElementsAre(9, 9, 8, 9, 0, 0));
    assign(1, 3, 9);
    // All three sources are on 9 now, so the virtual channel gets it as well.
    EXPECT_THAT(channel_elements(), ElementsAre(9, 9, 9, 9, 9, 0));
    assign(2, 1, 9);
    // DAU 2 now measures phase 2 of element 9, so channel 2 of DAU 1 is released. Channel 4 goes
    // with its source, and the virtual channel loses the agreement it needs. Phases 1 and 3 have
    // no rival and stay.
    EXPECT_THAT(channel_elements(), ElementsAre(9, 0, 9, 0, 0, 9));
    // In the table a released channel holds NULL; only the loaded record shows it as 0.
    EXPECT_EQ(committed("SELECT element_id FROM analog_channel"), "9 NULL 9 NULL NULL 9");
}

TEST_P(Configuration, GroupsAndDausLoadAndStoreTheAssignmentOfTheirOwnChannels) {
    add_device("recorder");
    for (std::int16_t id = 1; id <= 3; ++id) {
        // Groups 1 and 2 each get a DAU with one channel, group 3 gets none. Group n is put on
        // element 6 + n, which gives 7, 8 and 9.
        if (id < 3) add_dau(1, id, id), add_channel(id, 1);
        GroupRecord const group{1, id, {static_cast<char>('0' + id)}, 0, 0, 0, 0, 0, 0, 3, 6 + id, 0};
        ASSERT_OK(storeGroup(&group, KD_ASSIGNMENT));
    }
    GroupRecord groups[3] = {{1, KD_LOOK_UP, "2", 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    ASSERT_OK(loadGroup(groups, KD_ASSIGNMENT));
    // Found by its name "2", the group reports the element of its own channel: 6 + 2 = 8.
    EXPECT_FIELD(groups->element_id, 8);
    EXPECT_FIELD(device(1, KD_ASSIGNMENT).substation_id, 3);
    // The device's channels agree on substation 3 but lie on elements 7 and 8, so no single
    // element can be given and it reads 0.
    EXPECT_FIELD(device(1, KD_ASSIGNMENT).element_id, 0);
    EXPECT_THAT((std::vector<int>{getAllGroup(groups, 3), countGroup(1, 1), countGroup(1, -1), countDau(1, 2)}),
                ElementsAre(2, 2, 3, 1));

    DauRecord daus[2] = {};
    daus->device_id = 1;
    // With -1 the DAUs of both groups are found; a group id would narrow the search.
    daus->group_id = -1;
    ASSERT_EQ(getAllDau(daus, 2), 2);
    ASSERT_OK(loadDau(daus, KD_ASSIGNMENT));
    daus->element_id += 10;  // all that changes
    ASSERT_OK(storeDau(daus, KD_ASSIGNMENT));
    // The first DAU's 7 became 7 + 10 = 17. The channel of the other DAU keeps its 8.
    EXPECT_THAT(channel_elements(), ElementsAre(17, 8));
}

TEST_P(Configuration, ADauLosesTheChannelsThatItsTypeLacks) {
    for (std::int16_t id = 1; id <= 6; ++id) {
        add_channel(1, id);
        BinaryChannelRecord const binary{1, 1, id, "", "", {"a name of more than sixteen"}, {}, 0, {}, "", "", 0, {}};
        ASSERT_OK(setBingroup(&binary));
    }
    // The type decides which channels a DAU may keep: of six binary groups type 4 leaves 5 and 6.
    // Type 2, stored further down, leaves no analog channel.
    add_dau(1, 1, 0, 4);
    BinaryChannelRecord left[3] = {{1, 1, 0, "", "", {}, {}, 0, {}, "", "", 0, {}}};
    EXPECT_EQ(getAllBingroup(left, 3), 2);
    // Names are cut to 16 characters, here within the word "than".
    EXPECT_STREQ(left[1].legend_chn[0], "a name of more t");
    LocalDir all;
    ASSERT_OK(loadBinaryChannelDir(&all, 0));
    EXPECT_THAT(EACH(BinaryChannelRecord, chn_id, all), ElementsAre(5, 6));
    ASSERT_OK(delBingroup(1, 1, 5));
    EXPECT_EQ(isBingroup(1, 1, 5), KD_NOT_FOUND);
    add_dau(1, 1, 0, 2);
    EXPECT_THAT(channel_elements(), IsEmpty());
    // Group 5 was deleted by hand above, so only 6 is left, and deleting the DAU takes that one
    // too.
    EXPECT_EQ(countBingroup(1, 1), 1);
    ASSERT_OK(deleteDau(1, 1));
    EXPECT_EQ(isBingroup(1, 1, 6), KD_NOT_FOUND);
}

TEST_P(Configuration, ADeviceStoredByNameLoadsAsStoredAlsoInAnotherKind) {
    add_device("Rec1");
    DeviceRecord changed = device(1);
    // With this id the store finds the row by the device's name. The kind may differ from the
    // stored one, but the name must match in case: "REC1" finds nothing below.
    changed.device_id = KD_LOOK_UP;
    changed.device_type = KD_KIND_BRANDOLIX;
    ASSERT_OK(storeDevice(&changed, 0));
    EXPECT_FIELD(device(1).device_type, KD_KIND_BRANDOLIX);
    changed.device_id = KD_LOOK_UP;
    set_text(changed.device_name, "REC1");
    EXPECT_EQ(storeDevice(&changed, 0), KD_NOT_FOUND);
}

TEST_P(Configuration, ADeviceComesWithWhatItRefersToAsThatIsNow) {
    // An id of 0 asks the store for a new one. In the empty database each of these gets 1, and the
    // recorder's references below are written with that in mind.
    RegionRecord region{0, "North"};
    SubstationRecord substation{0, "Old name", "", "", 0};
    PortRecord port{};
    port.port_id = 1;
    ConnectionRecord connection{};
    connection.port_id = 1;
    ASSERT_OK(setRegion(&region) | storeSubstation(&substation) | setPort(&port) | storeConnection(&connection));
    DeviceRecord recorder{};
    // The gateway has to be stored before the recorder: it becomes device 1, and the recorder
    // device 2.
    recorder.gateway_id = add_device("gate", KD_KIND_GATEWAY);
    recorder.device_type = KD_KIND_QUALITY_RECORDER;
    recorder.region_id = recorder.connection_id = 1;
    recorder.substation_id = 1;
    recorder.kind.quality_recorder.hSpecificDevice = allocate_copy("a\0b");
    // The data has a zero byte in its middle, so it needs its size; measured as a string it would
    // end after the "a".
    recorder.kind.quality_recorder.specificDeviceSize = 3;
    ASSERT_OK(storeDevice(&recorder, KD_VALUES));
    // The handle still belongs to the caller after the store. The loaded record further down
    // brings a handle of its own, which is freed there.
    GlobalFree(recorder.kind.quality_recorder.hSpecificDevice);
    // Loaded once before the changes: a copy kept from here would show up below as the old name.
    device(2, KD_CONNECTION);

    set_text(substation.substation_name, "New name");
    port.baudrate = 9600;
    ASSERT_OK(storeSubstation(&substation) | setPort(&port));
    LocalDir dir;
    dir.filter.filter_device_type_mask = 0xFFFF;
    dir.filter.filter_gateway_id = 1;
    ASSERT_OK(loadDeviceDir(&dir, KD_REGION | KD_GATEWAY | KD_CONNECTION | KD_VALUES));
    ASSERT_EQ(getSize(&dir), 1);
    DeviceRecord const& loaded = elements<DeviceRecord>(dir)[0];
    EXPECT_STREQ(loaded.substation_name, "New name");
    EXPECT_STREQ(loaded.region.region_name, "North");
    EXPECT_STREQ(loaded.gateway.device_name, "gate");
    EXPECT_FIELD(loaded.connection.port.baudrate, 9600);
    EXPECT_THAT(bytes_of(loaded.kind.quality_recorder.hSpecificDevice), ElementsAre('a', 0, 'b'));
    GlobalFree(loaded.kind.quality_recorder.hSpecificDevice);
    LocalDir gateways;
    ASSERT_OK(loadGatewayDir(&gateways, KD_REGION));
    EXPECT_THAT(EACH(GatewayRecord, device_id, gateways), ElementsAre(1));

    ASSERT_OK(delRegion(1) | deleteSubstation(1) | deleteGateway(1) | deleteConnection(1));
    // References to the deleted region, substation and gateway read 0, while the id of the deleted
    // connection is still given.
    DeviceRecord const bare = device(2, KD_CONNECTION);
    EXPECT_THAT((std::vector<int>{bare.region_id, bare.substation_id, bare.gateway_id, bare.connection.connection_id}),
                ElementsAre(0, 0, 0, 1));
}

TEST_P(Configuration, ADeviceThatReusesAnIdInheritsNothing) {
    add_device("first");
    add_dau(1, 1, 1);
    add_channel(1, 1);
    add_channel(7, 1);  // of no DAU
    committed("INSERT INTO device_privilege VALUES (1, 1, 1, 0, 9)");
    ASSERT_OK(deleteParametrisation(1));
    EXPECT_EQ(channel_elements().size(), 1U);
    ASSERT_OK(deleteDevice(1));
    // The new device gets the freed id 1 again, so every row left under that id would now count as
    // its own.
    ASSERT_EQ(add_device("second", 0), 1);
    EXPECT_FIELD(device(1).device_type, 0);
    EXPECT_THAT(channel_elements(), IsEmpty());
    EXPECT_EQ(committed("SELECT * FROM device_privilege"), "");
}

TEST_P(Configuration, TheFiltersTakeACallersOwnDirAndRefuseOneOfOtherRecords) {
    auto const expect_one = [](auto filter, auto record) {
        LocalDir source;
        // The source holds an empty record and the one wanted, and just the second may pass. Apart
        // from the fields set here, the target's filter is a pattern, so a function that consulted
        // a field of another family would show by a wrong count.
        deliver(source, std::vector{decltype(record){}, record});
        LocalDir target;
        target.filter = patterned<DirFilter>();
        target.filter.filter_device_id = 2;
        target.filter.filter_dau_id = target.filter.filter_group_id = target.filter.filter_gateway_id =
            target.filter.filter_region_id = -1;
        target.filter.filter_device_type_mask = -1;
        target.filter.filter_start_time = 1;
        EXPECT_OK(filter(&source, &target));
        EXPECT_EQ(getSize(&target), 1);
        // The element size tells which records a directory holds; one that does not fit must be
        // refused before any element is read as something else.
        source.elementSize = 1;
        EXPECT_EQ(filter(&source, &target), KD_WRONG_PARAMETER);
    };
    auto const of_device_2 = [](auto record) {
        record.device_id = 2;
        return record;
    };
    expect_one(filterAnalogChannelDir, of_device_2(AnalogChannelRecord{}));
    expect_one(filterBinaryChannelDir, of_device_2(BinaryChannelRecord{}));
    expect_one(filterDauDir, of_device_2(DauRecord{}));
    expect_one(filterGroupDir, of_device_2(GroupRecord{}));
    DeviceRecord gateway{};
    // This record differs from the empty one in its kind alone, so it is the kind that lets it
    // through.
    gateway.device_type = KD_KIND_GATEWAY;
    expect_one(filterDeviceDir, gateway);
    expect_one(filterGatewayDir, gateway);
    EventRecord event{};
    // The filter starts at second 1, and an event at exactly that second passes while one at 0
    // does not.
    event.time_sec = 1;
    expect_one(filterEventDir, event);
}

TEST_P(Configuration, TheCatalogueFillsTheChannelsOfProtectionDevices) {
    ASSERT_TRUE(platform::write_file(path("vdew.ini"),
                                     "[D1]\nAnalog2=Current L2;5;IL2;A\nBinary160.68=General trip command;4\n"));
    DeviceRecord relay{};
    relay.device_type = KD_KIND_PROTECTION;
    relay.nominal_frequency = 60;
    set_text(relay.kind.protection_device.protection_type, "D1");
    ASSERT_OK(storeDevice(&relay, 0));

    auto analog = analog_channel(1, 1, 2);
    // Without a protection type of its own the call takes the one stored with device 1, "D1". The
    // "D2" passed further down has no section, and nothing is found.
    ASSERT_OK(loadVDEWAnalogChannel(&analog, nullptr));
    EXPECT_THAT((std::vector<std::string>{analog.chn_leg, analog.chn_short, analog.unit}),
                ElementsAre("Current L2", "IL2", "A"));
    EXPECT_THAT((std::vector<int>{analog.color_nr, analog.sigfreq, analog.physical_chn_nr}), ElementsAre(5, 60, 2));
    EXPECT_EQ(loadVDEWAnalogChannel(&analog, "D2"), KD_NOT_FOUND);

    // Two bytes choose the entry: \xA0 is 160 and \x44 is 68, hence Binary160.68. The text
    // replaces the second, cut to 16 characters, and the other legends stay.
    BinaryChannelRecord binary{1, 1, 1, "", "", {"\xA0", "kept"}, {"\x44"}, 0, {}, "", "", 0, {}};
    ASSERT_OK(loadVDEWBinaryChannel(&binary));
    EXPECT_THAT((std::vector<std::string>{binary.text_chn[0], binary.legend_chn[1]}),
                ElementsAre("General trip com", "kept"));
    binary.device_id = add_device("recorder", KD_KIND_BRANDOLIX);
    EXPECT_EQ(loadVDEWBinaryChannel(&binary), KD_NOT_FOUND);
}

/// A program that writes the catalogue keeps it locked meanwhile: the call fails after the bound, and names the file.
TEST_P(Configuration, ACatalogueThatAnotherProgramKeepsLockedFailsTheCallAndIsNamed) {
    ASSERT_TRUE(platform::write_file(path("vdew.ini"), "[D1]\nAnalog2=Current L2;5;IL2;A\n"));
    DeviceRecord relay{};
    relay.device_type = KD_KIND_PROTECTION;
    set_text(relay.kind.protection_device.protection_type, "D1");
    ASSERT_OK(storeDevice(&relay, 0));
    platform::LockedFile writer{path("vdew.ini"), platform::LockedFile::Open::kFileCreated};
    ASSERT_TRUE(writer.try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
    // With the fake clock the wait costs no real time, and its length can be checked to within 100
    // ms.
    platform::FakeClock const clock{1'000'000'000};
    std::int64_t const start = platform::now_ms();
    testing::internal::CaptureStderr();
    auto analog = analog_channel(1, 1, 2);
    EXPECT_EQ(loadVDEWAnalogChannel(&analog, nullptr), KD_DATABASE_IN_USE);
    std::string const said = testing::internal::GetCapturedStderr();
    EXPECT_GE(platform::now_ms() - start, platform::kLongestLockWaitMs);
    EXPECT_LT(platform::now_ms() - start, platform::kLongestLockWaitMs + 100);
    EXPECT_THAT(said, HasSubstr("Error: another program has kept " + path("vdew.ini") +
                                " locked for 10 s: this call names no channel from it, and fails"));
}

RUN_EITHER_WAY(Configuration);

TEST_F(Database, ArrayReadsCopyWhatFitsAndCountAsTheirFamilyDoes) {
    for (std::int16_t id = 1; id <= 3; ++id) {
        AnselRecord const analog{1, id, 1, 0, 0, 0, 0, 0, 0};
        BinselRecord const binary{1, id, 1, {-1, 31, 0, 126, -129, 0, 0, 31}, {}, {}, {}, {}};
        StartselRecord const start{1, id, 1, 0, 0, 0, 0, 0, 0, 0};
        // The texts run 8, 7, 6 against the ids 1, 2, 3, so a list in the order of the texts
        // begins with id 3.
        AutoTimeRecord const window{id, {static_cast<char>('9' - id)}, ""};
        PortRecord port{};
        port.port_id = port.card.card_id = id;
        port.card_id = id;
        // Card 2 alone is active, and the card id -2 below finds one port out of three.
        port.card.active = id == 2 ? 1 : 0;
        ASSERT_OK(setAnsel(&analog) | setBinsel(&binary) | setStartsel(&start) | setAutoTime(&window) | setPort(&port) |
                  setCard(&port.card));
    }
    AnselRecord analog[2] = {{1, -1, 0, 0, 0, 0, 0, 0, 0}};
    BinselRecord binary[2] = {{1, 2, 0, {}, {}, {}, {}, {}}};
    StartselRecord start[2] = {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    AutoTimeRecord windows[2] = {};
    PortRecord ports[2] = {};
    ports->card_id = -2;
    // Each table has three rows and each array two places. getAllAnsel() gives the 2 it copied,
    // but getAllStartsel() and getAllAutoTime() give the 3 they found, so their result may exceed
    // the number of elements filled.
    EXPECT_THAT((std::vector<int>{getAllAnsel(analog, 2), getAllBinsel(binary, 2), getAllStartsel(start, 2),
                                  getAllAutoTime(windows, 2), getAllPort(ports, 2)}),
                ElementsAre(2, 1, 3, 3, 1));
    EXPECT_THAT((std::vector<int>{binary->regist[0], binary->regist[4], binary->regist[7], windows->auto_t_id}),
                ElementsAre(-1, -129, 31, 3));

    // No row has the id 0: deleting it is no error and removes nothing, so two of three are left.
    ASSERT_OK(delStartsel(1, 0, 1) | delStartsel(1, 2, 1));
    EXPECT_THAT((std::vector<int>{countAnsel(1, -2), countBinsel(1, 3), countStartsel(1), countAutoTime(),
                                  countPort(-1), countPort(3), isCard(4)}),
                ElementsAre(3, 1, 2, 3, 3, 0, KD_NOT_FOUND));
    start->sel_id = 33;
    EXPECT_EQ(setStartsel(start), KD_WRONG_KEY);
}

TEST_F(Database, RegionsComeByNameFromACopyThatEachWriteDrops) {
    RegionRecord regions[] = {{0, "South"}, {0, "North"}};
    for (RegionRecord& region : regions) ASSERT_OK(setRegion(&region));
    // Without an array the call only tells about the copy in memory: -1 while there is none, 2
    // once a read has filled it, and -1 again after the next store.
    EXPECT_EQ(getAllRegion(nullptr, 0), -1);
    EXPECT_EQ(getAllRegion(regions, 1), 1);
    EXPECT_STREQ(regions->region_name, "North");
    EXPECT_EQ(getAllRegion(nullptr, 0), 2);

    regions->region_id = KD_LOOK_UP;
    ASSERT_OK(setRegion(regions));
    EXPECT_FIELD(regions->region_id, 2);
    EXPECT_EQ(getAllRegion(nullptr, 0), -1);
    RegionRecord unknown{KD_LOOK_UP, "West"};
    EXPECT_EQ(setRegion(&unknown), KD_NOT_FOUND);
}

TEST_F(Database, MissingRowsOfATriggerMatrixAreAdded) {
    TriggerMatrixRecord matrix{1, {}};
    ASSERT_OK(setFolgetrigger(&matrix));
    // The matrix is read whole or not at all, so one missing row makes it "not found". The store
    // has to insert that row, not merely update those that exist.
    committed("DELETE FROM group_trigger_matrix WHERE row_id = 7");
    EXPECT_EQ(getFolgetrigger(&matrix), KD_NOT_FOUND);
    ASSERT_OK(setFolgetrigger(&matrix));
    EXPECT_OK(getFolgetrigger(&matrix));
}

TEST_F(Database, JoinedDirectoriesLeaveOutRowsWhosePartnerIsGone) {
    OutputDeviceRecord printer{};
    StatisticPatternRecord pattern{};
    ASSERT_OK(storeOutputDevice(&printer) | storeStatisticPattern(&pattern));
    // The second device_output row has NULL for its partner, which is different from a partner
    // that was deleted.
    committed(
        "INSERT INTO device_output VALUES (1, 1, 1, 0, 0, 0, 0, 0, 0, 0), (2, NULL, 1, 0, 0, 0, 0, 0, 0, 0);"
        "INSERT INTO feeder_pattern VALUES (1, 5, ''); INSERT INTO pattern_output VALUES (1, 1)");
    auto const sizes = [] {
        std::vector<int> counts;
        for (auto const load : {loadOutputDeviceDir, loadDeviceOutputDir, loadFeederPatternDir, loadPatternOutputDir}) {
            LocalDir dir;
            EXPECT_OK(load(&dir, KD_CONNECTION));
            counts.push_back(getSize(&dir));
        }
        return counts;
    };
    EXPECT_THAT(sizes(), ElementsAre(1, 2, 1, 1));
    ASSERT_OK(deleteOutputDevice(1) | deleteStatisticPattern(1));
    // Each row whose partner was deleted drops out. The one with NULL never had a partner and is
    // still listed, which leaves 1 of the 2.
    EXPECT_THAT(sizes(), ElementsAre(0, 1, 0, 0));
}

}  // namespace
}  // namespace kd_dat::test
