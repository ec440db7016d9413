/*
 * Runs the demo's records through a whole diagnosis in three languages and checks the files that
 * come out. A phrase in each language shows that the text report was translated; then each file in
 * the output folder is searched for leftovers, and each HTML page for dead links.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "platform/files.hpp"
#include "platform/strings.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

/// The first `href` or `src` of a page that names no file; empty when all do.
std::string first_dead_link(test::Host const& host, std::string const& page) {
    // Splitting at the quotes puts quoted text at the odd places: <a href="x.html"> gives <a href=
    // at 0 and x.html at 1. The piece before tells whether the value is a link.
    auto const pieces = platform::split(page, '"');
    for (std::size_t i = 1; i < pieces.size(); i += 2) {
        std::string const before = platform::to_upper(pieces[i - 1]);
        if (!before.ends_with("HREF=") && !before.ends_with("SRC=")) continue;
        auto const link = pieces[i];
        // Shared files are looked up in the source tree: "../a/b.gif" becomes "data/a/b.gif", as
        // substr(2) keeps the slash.
        bool const is_shared = link.starts_with("../");
        if (!std::filesystem::exists(is_shared ? test::source_path("data" + std::string{link.substr(2)})
                                               : host.output(link))) {
            return std::string{link};
        }
    }
    return "";
}

TEST(WholeEvent, EveryReportIsCompleteInEveryLanguage) {
    for (auto const& [language, distance] :
         {std::pair{"UK", "Distance: 1"}, {"DE", "Entfernung: 1"}, {"FR", "depuis le poste"}}) {
        SCOPED_TRACE(language);
        test::Host host{language};
        host.describe(test::demo_description());
        ASSERT_EQ(host.diagnose(test::demo_records()).status, kOk);
        EXPECT_EQ(host.messages.count(1508), 0) << "no translation of: " << host.messages.detail_of(1508);
        EXPECT_THAT(test::contents(host.output("Qx000001.txt")), HasSubstr(distance));
        EXPECT_THAT(test::contents(host.output("Qx000001_binaries.html")), ContainsRegex(R"(\(202: [A-Z])"));
        EXPECT_TRUE(test::is_well_formed_xml(host.output("Qx000001.xml")));

        int files = 0;
        for (auto const& file : std::filesystem::directory_iterator{host.output("")}) {
            ++files;
            std::string const text = test::contents(file.path().string());
            // Finds template marks left unreplaced, an escaped question mark, nan or inf printed
            // as a value, and printf conversions left unfilled.
            EXPECT_FALSE(testing::Value(text, ContainsRegex(R"(\{\||\|\}|&#63;|[-=" ](nan|inf)[" <]|%[0-9.]*[sdf]\b)")))
                << file;
            if (file.path().extension() == ".html") {
                EXPECT_EQ(first_dead_link(host, text), "") << file;
            }
        }
        EXPECT_EQ(files, 16) << "twelve pages and four other reports";
    }
}

}  // namespace
}  // namespace qxeva
