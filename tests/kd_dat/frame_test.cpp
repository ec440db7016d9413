/*
 * Checks what the tables rest on: Dirs, global memory, sorting, times, texts, the trace and disk
 * figures without a connection, and then, with one, cache files, new ids and passwords. Where a
 * result depends on the present time, a fake clock fixes it for the life of the test. Several
 * expectations add up results of 1 and 0, so that the sum counts the calls that succeeded.
 */
#include "kd_dat/configuration/device_table.hpp"
#include "kd_dat/frame/dir_cache.hpp"
#include "kd_dat/frame/sorted_records.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "tests/kd_dat/database_fixture.hpp"

namespace kd_dat::test {
namespace {

using Frame = Installation;

// Takes the whole block, not the first count bytes, so a comparison also shows that the block has
// no spare bytes.
std::string letters(Dir const& dir) { return {bytes_of(dir.data).data(), bytes_of(dir.data).size()}; }

TEST_F(Frame, ADirGrowsAndShrinksAndRefusesWhatDoesNotFit) {
    LocalDir dir;
    EXPECT_EQ(addAtEnd(&dir, "a"), 0);
    ASSERT_EQ(setSize(&dir, 1, 0), 1);
    EXPECT_EQ(addAtEnd(&dir, "b") + insertAt(&dir, 0, "a") + insertAt(&dir, 2, "c"), 3);
    EXPECT_EQ(insertDirAt(&dir, 1, &dir) + removeAt(&dir, 0) + setAt(&dir, 4, "d"), 3);
    char letter = 0;
    // With five elements, index 5 is the last place to insert at but none to remove from. A null
    // element and a resize of the filled Dir are refused too.
    EXPECT_EQ(insertAt(&dir, 6, "x") + removeAt(&dir, 5) + getAt(&dir, -1, &letter) + setAt(&dir, 0, nullptr) +
                  setSize(&dir, 1, 1),
              0);
    // The letters abc with themselves inserted at 1 are aabcbc; without the first letter that is
    // abcbc, and d at 4 makes it abcbd.
    EXPECT_EQ(letters(dir), "abcbd");
    EXPECT_EQ(*static_cast<char*>(getBuffer(&dir)), 'a');
    releaseBuffer(&dir);

    LocalDir part;
    // Two elements from index 4 would pass the end, so nothing is extracted rather than the one
    // that is there.
    EXPECT_EQ(extractDir(&part, &dir, 4, 2), 0);
    ASSERT_EQ(extractDir(&part, &dir, 4, 1), 1);
    EXPECT_EQ(letters(part), "d");
    ASSERT_EQ(removeAt(&part, 0), 1);
    EXPECT_FIELD(part.data, 0U);
    EXPECT_EQ(getSizeOfElement(&part), 1);

    ASSERT_EQ(setSize(&part, 1, 32767), 1);
    EXPECT_EQ(addAtEnd(&part, "x"), 0);
    dir.count = 100;  // more than its memory holds
    EXPECT_EQ(getAt(&dir, 99, &letter), 0);
}

TEST_F(Frame, GlobalMemoryKeepsItsContentAndCountsItsLocks) {
    KdHandle const block = GlobalAlloc(0, 1);
    *static_cast<char*>(GlobalLock(block)) = 'x';
    ASSERT_EQ(GlobalReAlloc(block, 3, 0), block);
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(block)), GlobalSize(block)), std::string("x\0\0", 3));
    // Two locks are held, so the first unlock leaves one and the second leaves none.
    EXPECT_NE(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalUnlock(block), 0);
    // Freeing returns 0 on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(block), 0U);
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalLock(block), nullptr);
}

TEST_F(Frame, HeapSortAndSearchAgreeWithTheStandardLibrary) {
    Compare<char> const compare = [](char const* a, char const* b) { return order_by({*a}, {*b}); };
    for (std::size_t const size : {0, 1, 2, 7, 100}) {
        std::string bytes = noise(size);
        heapSort(std::span{bytes}, compare);
        EXPECT_TRUE(std::ranges::is_sorted(bytes) && std::ranges::is_permutation(bytes, noise(size)));
        // A letter that is absent still gets an index, the place where it would have to be
        // inserted to keep the order.
        SearchResult const place = searchDir('x', std::span{bytes}, compare);
        EXPECT_EQ(place.found, std::ranges::binary_search(bytes, 'x'));
        EXPECT_EQ(place.index, std::ranges::lower_bound(bytes, 'x') - bytes.begin());
    }
}

TEST_F(Frame, TimesAreEasternWhateverTheHostsZone) {
    platform::FakeClock const clock{42};
    // In winter the zone is five hours behind UTC, hence 18000 for midnight, and in summer four.
    // Summer time began in April in 2006 but in March in 2009. 29.10.2006 01:59:59 occurs twice,
    // and the earlier one, in summer time, is taken.
    for (auto const& [text, seconds] : {std::pair{"01.01.1970 00:00:00", 18000},
                                        {"05.03.2009 14:22:01", 1236280921},
                                        {"01.07.2009 12:00:00", 1246464000},
                                        {"08.03.2009 03:00:00", 1236495600},
                                        {"01.11.2009 02:00:00", 1257058800},
                                        {"02.04.2006 01:59:59", 1143961199},
                                        {"29.10.2006 01:59:59", 1162101599},
                                        {"18.01.2038 22:14:07", 2147483647}}) {
        char buffer[20];
        EXPECT_EQ(stringToUnix(text), seconds) << text;
        EXPECT_EQ(unixToString(seconds, buffer), 19);
        EXPECT_STREQ(buffer, text);
    }
    // What cannot be read, or lies outside 0 to 2147483647, gives the time of the clock. The third
    // text is one second too late, and the fourth is -1.
    for (char const* failing :
         {"", "05.03.2009", "18.01.2038 22:14:08", "31.12.1969 18:59:59", "no time, but long enough"}) {
        EXPECT_EQ(stringToUnix(failing), 42) << failing;
    }
}

TEST_F(Frame, TextsAreCutAndFaultTypesSpelled) {
    char text[12] = "  7  ";
    strcut(text, ' ', 3);
    strcut(text, ' ', 2);
    EXPECT_STREQ(text, "007");
    strncpycut(text, "abc defgh", 5);
    EXPECT_STREQ(text, "abc");
    for (auto const& [bits, phases] : {std::pair{0x6U, "L1-L2"},
                                       {0x22U, "L1,L1"},
                                       {0x100U, ",EW"},
                                       {0U, ""},
                                       {0x109U, "L3-N,EW"},
                                       {0x1FFU, "L1-L2-L3-N,"}}) {
        // The last text fills the 12 bytes with 11 characters and a zero, so the rest of it is
        // cut.
        EXPECT_STREQ(getOldFaultTypeString(bits, text, sizeof text), phases);
    }
}

TEST_F(Frame, TheTraceTakesLongsAs32BitsAndObeysNoOtherFormat) {
    platform::FakeClock const clock{1236280921};
    // A long of -1 gives eight hexadecimal digits, not sixteen, and %n, which is not supported,
    // comes out as a plain n.
    EXPECT_THAT(trace_of([] { trace("%ld %lx %-4s| %03d %.2s %c %n%%", -1, -1, "ab", -5, "xyz", 'c'); }),
                testing::EndsWith("------- 05.03.2009 19:22:01,000 - -1 ffffffff ab  | -05 xy c n%\n"));
    DauRecord const dau{1, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_THAT(trace_of([&] { EXPECT_EQ(setDau(&dau), KD_WRONG_KEY); }), HasSubstr("- dau_id = 0\n"));
}

TEST_F(Frame, WhatTheArgumentsOfATraceLineBringCannotForgeAnother) {
    platform::FakeClock const clock{1236280921};
    // Each control character becomes one blank, so the return and the escape after x leave two.
    EXPECT_THAT(
        trace_of([] { trace("Name: %s|%c|%.3s", "A\n------- 01.01.2000 00:00:00,000 - x\r\033", '\n', "b\tcd"); }),
        testing::EndsWith("- Name: A ------- 01.01.2000 00:00:00,000 - x  | |b c\n"));
}

TEST_F(Frame, AShortBufferDoesNotShortenTheStoredSchemaPath) {
    char buffer[3];
    GetSchemaPath(buffer, sizeof buffer);
    EXPECT_EQ(buffer, database().substr(0, 2));
    EXPECT_EQ(in_schema_directory("KADEL_P.db"), database());
}

TEST_F(Frame, CapacityFollowsTheDiskLessItsReserve) {
    DatabaseInfo info{};
    info.freeDiskKb = 50000;
    info.maxSizeKb = 1000;
    ASSERT_OK(GetQbV4DatabaseInfo(&info));
    EXPECT_THAT((std::vector<int>{info.capacityKb, info.availablePermille, info.blocked}), ElementsAre(0, 0, 1));
    // The disk limits the capacity to 600, below the maximum of 1000, and all of it is still
    // available: 1000 permille.
    info.freeDiskKb = 103000;
    ASSERT_OK(GetQbV3DatabaseInfo(&info));
    EXPECT_THAT((std::vector<int>{info.capacityKb, info.availablePermille, info.blocked}), ElementsAre(600, 1000, 0));

    std::int32_t total = 0;
    std::int32_t free = 0;
    getDriveInfo(path("").c_str(), &total, &free);
    EXPECT_TRUE(0 < free && free <= total);
    EXPECT_EQ(isEnoughDiskSpace(), 1);
    EXPECT_EQ(isTaskCollector() + InfoDialogProc(nullptr, 0, 0, 0), 0);
}

TEST_F(Database, ACacheFileIsReadOnceAndOnlyWhenItIsWhole) {
    add_device("cached");
    ASSERT_OK(deviceBuffer.fill());
    deviceBuffer.write_cache_file();
    std::string const file = platform::read_file(path("Device.kdc")).value_or("");
    ASSERT_EQ(file.size(), 25 + 1320 + 136);
    // The device was never committed, so after this only the cache file can bring it back.
    ASSERT_OK(save_db(KD_ROLLBACK));

    DeviceRecord device{};
    device.device_id = 1;
    // A changed first byte, a byte too many and a cut file are refused, and each attempt removes
    // the file. The whole file must come last, for once it is read the device is in the buffer.
    for (std::string const& bytes : {"x" + file.substr(1), file + "x", file.substr(0, 24), file}) {
        ASSERT_TRUE(platform::write_file(path("Device.kdc"), bytes));
        deviceBuffer.read_cache_file();
        EXPECT_EQ(loadDevice(&device, KD_DEVICE), bytes == file ? KD_OK : KD_NOT_FOUND);
        EXPECT_FALSE(platform::is_readable_file(path("Device.kdc")));
    }
}

TEST_F(Database, AStoreFailsWhenThereIsNoNewId) {
    EXPECT_EQ(getNewId(KD_ID_BUSBAR), 32769);
    EXPECT_EQ(getNewId(KD_ID_GATEWAY), 1);
    // These rows hold the highest ids, 32767 and 2147483647, so no number after them is left.
    committed("INSERT INTO region VALUES (32767, 'last'); INSERT INTO text VALUES (2147483647, 0, NULL)");
    RegionRecord region{0, "one more"};
    EXPECT_EQ(setRegion(&region), KD_WRONG_KEY);
    std::int32_t text_id = 0;
    EXPECT_EQ(storeTextEx(&text_id, "x", 1), KD_SQL_ERROR);
    EXPECT_EQ(committed("SELECT count(*) FROM text"), "1");
}

TEST_F(Database, ANewFeederNeverTakesTheIdOfABusbar) {
    SubstationElementRecord busbar{};
    // Feeders are otherwise numbered from 1. Both kinds share the column element_id, so the feeder
    // below must take 2.
    busbar.element_id = 1;
    busbar.element_type = KD_BUSBAR;
    ASSERT_OK(storeSubstationElement(&busbar));
    SubstationElementRecord feeder{};
    feeder.element_type = KD_FEEDER;
    ASSERT_OK(storeSubstationElement(&feeder));
    EXPECT_EQ(committed("SELECT element_id, element_type FROM substation_element"), "1,1 2,2");
}

TEST_F(Database, PasswordsOpenTheirLevelWhateverBytesTheyScrambleTo) {
    auto const add_user = [](char const* name, std::string password, std::int16_t random_no, std::int16_t level) {
        UserRecord user{0, "", {}, random_no, level, 0};
        set_text(user.user_name, name);
        password.resize(16);
        // The key 0x41 turns each A into 0, and 0x20 does so with the blank in the longer
        // password, so the stored bytes cannot be handled as a terminated text.
        for (int i = 0; i < 16; ++i) user.user_password[i] = static_cast<std::uint8_t>(password[i] ^ random_no);
        EXPECT_OK(setUser(&user));
        return +user.user_id;
    };
    EXPECT_EQ(checkPassword(""), 0);
    EXPECT_EQ(add_user("ann", "ABBA", 0x41, 2), 1);
    EXPECT_EQ(add_user("bob", "sixteen letters\1", 0x20, 3), 2);
    committed("");
    EXPECT_EQ(checkPassword("ABBA"), 2);
    // Only fifteen characters count: the sixteenth differs and the rest is ignored.
    EXPECT_EQ(checkPassword("sixteen letters~ and more"), 3);
    EXPECT_EQ(checkPassword("ABB"), 0);
    // An existing name keeps its id, while its password and level are replaced.
    EXPECT_EQ(add_user("ann", "ABBA", 0x20, 4), 1);
    EXPECT_EQ(checkPassword("ABBA"), 4);
    write_setting("MasterPassword", "Sesame");
    EXPECT_EQ(checkPassword("Sesame") - checkPassword("sesame"), 1);

    committed("INSERT INTO device_privilege VALUES (1, 2, NULL, 0, 9)");
    // The privilege row of user 2 goes with the user, so the second query returns nothing.
    ASSERT_OK(delUser("bob"));
    EXPECT_EQ(committed("SELECT user_name FROM user; SELECT * FROM device_privilege"), "ann");
}

}  // namespace
}  // namespace kd_dat::test
