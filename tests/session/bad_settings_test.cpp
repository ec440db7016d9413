// A session whose settings hold values that cannot be read.
#include <gmock/gmock.h>

#include "frame/option_loaders.hpp"
#include "frame/status_codes.hpp"
#include "support/files.hpp"
#include "support/host.hpp"
#include "support/message_log.hpp"
#include "support/settings.hpp"

namespace qxeva {
namespace {

using test::ShippedKey;

/// The keys whose shipped value is also their default: a value of theirs that cannot be read changes nothing.
std::vector<ShippedKey> keys_at_their_default() {
    std::string const settings = test::contents(test::support_path("Diagnose.ini"));
    test::MessageLog const log;
    test::TempDirectory const directory;
    // Each call starts from fresh defaults, so a key absent from the text keeps its default in the
    // result. The status is dropped because only the options are compared.
    auto const loaded = [&](std::string const& text) {
        Options options;
        SetDefaultOptions(options);
        static_cast<void>(LoadConfiguration(Configuration{directory.write("Diagnose.ini", text)}, options));
        return options;
    };
    Options const shipped = loaded(settings);
    std::vector<ShippedKey> keys;
    for (auto const& key : test::shipped_number_keys()) {
        // Without its line a key falls back to its default; options that still equal the shipped
        // ones show that its shipped value is that default.
        if (loaded(test::without_key(settings, key)) == shipped) keys.push_back(key);
    }
    return keys;
}

TEST(BadSettings, AreEachSaidWithTheirLineAndLeaveTheAnswerOfTheDemosEvent) {
    auto const keys = keys_at_their_default();
    ASSERT_GT(keys.size(), 120U) << "the Session and Reports switches are on in the shipped file, and off by default";
    test::Host host;
    host.describe(test::demo_description());
    auto const answer = host.diagnose(test::demo_records());
    ASSERT_TRUE(answer.valid) << host.messages.lines();
    // Neither code may occur before the values are spoilt, or the messages expected below could
    // not be laid to the bad values.
    ASSERT_EQ(host.messages.count(kIniBadValue) + host.messages.count(kConfigurationWrong), 0);

    std::string const path = host.home.path("Diagnose.ini");
    std::string settings = test::contents(path);  // with the demo's description
    std::vector<testing::Matcher<std::string>> said;
    // The bad values pile up in one text, and each is expected on the key's line in the shipped
    // file, so neither the demo's description nor with_value() may shift a line.
    for (auto const& key : keys) {
        std::string const bad = test::bad_value_for(key);
        settings = test::with_value(settings, key, bad);
        said.push_back(testing::EndsWith(", line " + std::to_string(key.line) + ": [" + key.section + "] " + key.name +
                                         "=" + bad));
    }
    host.home.write("Diagnose.ini", settings);

    EXPECT_EQ(host.diagnose(test::demo_records()), answer);
    // One message for each key and no other, in whatever order.
    EXPECT_THAT(host.messages.details_of(kIniBadValue), testing::UnorderedElementsAreArray(said));
}

}  // namespace
}  // namespace qxeva
