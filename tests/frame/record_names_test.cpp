/*
 * Checks how a record is named in messages and notes: by as much of its path as tells it from the
 * others, with its folders spelt as the host gave them and its letters carried into the encoding
 * in use. The remembered records lie behind free functions and are shared by all callers, so
 * GivenRecords fills them for a test and empties them afterwards. A name depends on the whole set,
 * which is why the records are remembered before any name is asked for.
 */
#include "frame/record_names.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.hpp"

namespace qxeva {
namespace {

/// Remembers the records for one test and forgets them at its end.
struct GivenRecords {
    // Each pair holds the path as the host gave it and the path under which the file is read; they
    // are remembered in the order listed.
    explicit GivenRecords(std::vector<std::pair<std::string, std::string>> const& given_and_read) {
        for (auto const& [given, read] : given_and_read) remember_given_record(given, read);
    }
    // Forgets everything, including records that a test remembered by itself after this object was
    // made.
    ~GivenRecords() { forget_given_records(); }
    // A copy's destructor would forget the records while the first object still stands for them.
    GivenRecords(GivenRecords const&) = delete;
    GivenRecords& operator=(GivenRecords const&) = delete;
};

TEST(RecordNames, TakeAsMuchOfThePathGivenAsTellsTheRecordsApart) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> named;
    };
    // In the third row the two A.cfg agree in r1 as well, so their names reach back to x and y,
    // while B.cfg is unique and stays short. In the fourth, A.cfg has no folder to add, and
    // old/A.cfg alone grows.
    Case const cases[] = {
        {{"r001/e01_A.cfg", "r002/e01_A.cfg"}, {"r001/e01_A.cfg", "r002/e01_A.cfg"}},
        {{"r001/e01_A.cfg", "r001/e01_B.cfg"}, {"e01_A.cfg", "e01_B.cfg"}},
        {{"/data/x/r1/A.cfg", "/data/y/r1/A.cfg", "/data/y/r1/B.cfg"}, {"x/r1/A.cfg", "y/r1/A.cfg", "B.cfg"}},
        {{"A.cfg", "old/A.cfg"}, {"A.cfg", "old/A.cfg"}},
        {{"e01_A.cfg"}, {"e01_A.cfg"}},
    };
    for (auto const& c : cases) {
        std::vector<std::pair<std::string, std::string>> records;
        // A relative path is read below /cwd, an absolute one as it stands.
        for (auto const& given : c.given) records.emplace_back(given, given.starts_with('/') ? given : "/cwd/" + given);
        // Made anew in each round, so that the records of one case cannot lengthen the names of
        // the next.
        GivenRecords const remembered{records};
        for (std::size_t i = 0; i < c.given.size(); ++i) {
            EXPECT_EQ(record_name(records[i].first), c.named[i]) << c.given[i];
            EXPECT_EQ(record_name(records[i].second), c.named[i]) << "by the path read: " << c.given[i];
        }
    }
}

TEST(RecordNames, NameAFileBesideTheRecordByItsOwnName) {
    GivenRecords const remembered{
        {{"r001/e01_A.cfg", "/cwd/r001/e01_A.cfg"}, {"r002/e01_A.cfg", "/cwd/r002/e01_A.cfg"}}};
    // The .dat was never remembered; it takes the folder part of the record beside it and keeps
    // its own file name.
    EXPECT_EQ(record_name("/cwd/r001/e01_A.dat"), "r001/e01_A.dat");
    EXPECT_EQ(record_name("/cwd/r002/E01_A.CFG"), "r002/e01_A.cfg") << "the host's spelling of the record's own file";
    EXPECT_EQ(record_name("/elsewhere/other.cfg"), "other.cfg") << "no record given";
    EXPECT_EQ(record_name("e01_A.cfg"), "e01_A.cfg") << "two records have that name; neither is taken";
    // Records with no file name are accepted and must yield an empty name, not that of a record
    // remembered before.
    remember_given_record("", "");
    remember_given_record("/", "/");
    for (char const* path : {"", "/"}) EXPECT_EQ(record_name(path), "") << "a data set without a file name";
}

TEST(RecordNames, MessagesShowThePathsOfTheRecordsFoldersAsTheHostWroteThem) {
    GivenRecords const remembered{{{"r023/1.cfg", "/cwd/r023/1.cfg"},
                                   {"2.cfg", "/cwd/2.cfg"},
                                   {"/abs/3.cfg", "/abs/3.cfg"},
                                   {"Q/4.cfg", "/cwd/q/4.cfg"}}};
    struct Case {
        char const* text;
        char const* spelled;
    };
    // Folders are replaced wherever a path begins in the text, also after a bracket or quote and
    // for deeper files such as r023/x/y.inf. /cwd/r0231 shows that a folder matches as a whole: it
    // falls to /cwd, the folder of 2.cfg, not to /cwd/r023.
    for (auto const [text, spelled] : {
             Case{"/cwd/r023/1.cfg, line 25", "r023/1.cfg, line 25"},
             Case{"the time stamps in /cwd/r023/1.dat lie apart", "the time stamps in r023/1.dat lie apart"},
             Case{"(/cwd/2.dat: gone) and '/cwd/r023/x/y.inf'", "(2.dat: gone) and 'r023/x/y.inf'"},
             Case{"/abs/3.cfg, line 1", "/abs/3.cfg, line 1"},
             Case{"/other/cwd/r023/1.cfg", "/other/cwd/r023/1.cfg"},  // another folder that ends the same
             Case{"/cwd/r0231/1.cfg", "r0231/1.cfg"},                 // in the folder of 2.cfg
             Case{"/cwd/q/4.dat", "Q/4.dat"},  // a folder within another, given after it, is matched first
         }) {
        EXPECT_EQ(as_host_spelled(text), spelled) << text;
    }
    // The disk spells the folder otherwise than the host gave it; a path in the disk's spelling is the host's too.
    test::TempDirectory const folder;
    folder.write("R001/x.cfg", "");
    // The path remembered says r001 and the folder on disk is R001; a text that uses the disk's
    // spelling must still come out with r001.
    remember_given_record("r001/x.cfg", folder.path("r001/x.cfg"));
    EXPECT_EQ(as_host_spelled(folder.path("R001/x.dat, line 3")), "r001/x.dat, line 3");
}

TEST(RecordNames, AreForgottenWithTheHostsSpellingsOfTheirFolders) {
    {
        GivenRecords const remembered{{{"r/1.cfg", "/cwd/r/1.cfg"}}};
        EXPECT_EQ(as_host_spelled("/cwd/r/1.dat"), "r/1.dat");
    }
    // The inner scope has ended and its records are gone, so the path is left as it is.
    EXPECT_EQ(as_host_spelled("/cwd/r/1.dat"), "/cwd/r/1.dat");
}

TEST(RecordNames, ADetailBesideTheNameLeavesOutTheRecordsOwnPath) {
    GivenRecords const remembered{{{"r001/f1.dat", "/cwd/r001/f1.dat"}, {"r002/f1.dat", "/cwd/r002/f1.dat"}}};
    struct Case {
        char const* detail;
        char const* said;
    };
    // The record's own path goes together with the comma behind it, and a detail that is nothing
    // else becomes empty. Its .cfg is another file, so that path stays, in the host's spelling.
    for (auto const [detail, said] : {
             Case{"/cwd/r001/f1.dat, line 23", "line 23"},
             Case{"/cwd/r001/f1.cfg, line 5, channel \"L1\"", "r001/f1.cfg, line 5, channel \"L1\""},
             Case{"/cwd/r001/f1.dat", ""}, Case{"a copy of /cwd/r002/f1.dat", "a copy of r002/f1.dat"},
             Case{"/cwd/r002/f1.dat, line 2", "r002/f1.dat, line 2"},  // the other record's
         }) {
        EXPECT_EQ(said_beside_name("/cwd/r001/f1.dat", detail), said) << detail;
    }
    // Another file of the same record counts too, here the .cfg for a .dat, but only at the very
    // start of the text, as the next check shows.
    EXPECT_TRUE(begins_with_record_file("/cwd/r001/f1.dat", "/cwd/r001/f1.cfg, line 5"));
    EXPECT_FALSE(begins_with_record_file("/cwd/r001/f1.dat", "the time stamps in /cwd/r001/f1.dat"));
}

TEST(RecordNames, KeepEveryCharacterOfAName) {
    GivenRecords const remembered{{{"\xD0\x97\xD0\xB0/Z\xC3\xBCrich.cfg", "/cwd/\xD0\x97\xD0\xB0/Z\xC3\xBCrich.cfg"}}};
    // The bytes C3 BC are ü in UTF-8 and become the single byte \374 of the engine's encoding. The
    // folder is not shown, as one record needs no more than its file name.
    EXPECT_EQ(record_name("/cwd/\xD0\x97\xD0\xB0/Z\xC3\xBCrich.cfg"), "Z\374rich.cfg");
    EXPECT_EQ(as_host_spelled("/cwd/\xD0\x97\xD0\xB0/Z\xC3\xBCrich.cfg, line 1"),
              "\xD0\x97\xD0\xB0/Z\xC3\xBCrich.cfg, line 1");
    remember_given_record("\xD0\x97.cfg", "/cwd/\xD0\x97.cfg");
    // A letter that the single-byte encoding lacks is written as a numeric reference: D0 97 is
    // U+0417, which is 1047 in decimal.
    EXPECT_EQ(record_name("\xD0\x97.cfg"), "&#1047;.cfg");
    // A detail keeps the host's bytes, unless letters of the engine's own encoding stand beside them.
    EXPECT_EQ(detail_for_host("/cwd/\xD0\x97.cfg, line 5, channel \"\xD0\x96\""),
              "\xD0\x97.cfg, line 5, channel \"\xD0\x96\"");
    // The byte \351 is not valid UTF-8 where it stands, so the text cannot go out as UTF-8; the
    // path is converted instead, and one text never mixes two encodings.
    EXPECT_EQ(detail_for_host("/cwd/\xD0\x97.dat, ligne 5, voie \"\351\""), "&#1047;.dat, ligne 5, voie \"\351\"");
    EXPECT_EQ(detail_for_host("/cwd/\xD0\x97\xD0\xB0/Z\xC3\xBCrich.cfg: \351"), "&#1047;&#1072;/Z\374rich.cfg: \351");
    // So does a note's text about a record, which the notes' own encoding takes whole.
    EXPECT_EQ(said_beside_name("/cwd/\xD0\x97.cfg", "a copy of /cwd/\xD0\x97\xD0\xB0/Z\xC3\xBCrich.cfg: '\351'"),
              "a copy of &#1047;&#1072;/Z\374rich.cfg: '\351'");
    // Unlike detail_for_host, this converts the path even when no byte of the engine's encoding
    // stands beside it.
    EXPECT_EQ(said_beside_name("/cwd/\xD0\x97.cfg", "a copy of /cwd/\xD0\x97\xD0\xB0/Z\xC3\xBCrich.cfg"),
              "a copy of &#1047;&#1072;/Z\374rich.cfg");
}

}  // namespace
}  // namespace qxeva
