/*
 * Feeds message definitions as text to the parser and checks what it keeps, which status a faulty
 * line gets, and how often a parsed condition matches the states of a channel. The evaluation
 * tests take their definitions through parsed(), so they depend on the parser as well.
 */
#include "monitoring/programmable_messages.hpp"

#include <gtest/gtest.h>

#include "monitoring/status_codes.hpp"
#include "support/files.hpp"

namespace qxeva {
namespace {

std::vector<ProgrammableMessage> parsed(std::string const& text) {
    std::vector<ProgrammableMessage> definitions;
    EXPECT_EQ(progmess_parse(text, definitions), kOk) << text;
    return definitions;
}

TEST(ProgrammableMessages, ReadsDefinitionsAndSkipsAllElse) {
    // Of the four lines only the last is a definition; the comment, the indented line and the
    // short one are passed over without an error. The comma within quotes does not split a field,
    // names match regardless of case, 1.5e3 is read as 1500, and the text is cut from 100 to 80
    // characters.
    auto const definitions = parsed(
        "// note\r\n \"indented\",A,1,\"1\",NONE,0,O,0,\"t\"\r\n\"short\"\r\n"
        "\"R 1\",A,65539,\"U, L1\",RMS_GT,1.5e3,W,999,\"" +
        std::string(100, 'x') + "\"\r\n");
    ASSERT_EQ(definitions.size(), 1U);
    auto const& message = definitions[0];
    EXPECT_TRUE(message.names("r 1", PsdChannelKeyType::kComtradeAnalogId, "u, l1"));
    EXPECT_EQ(std::tuple(message.level, message.message_level, message.number),
              std::tuple(1500, MsgLevel::kWarning, 999));
    EXPECT_EQ(message.text, std::string(80, 'x'));
}

TEST(ProgrammableMessages, AFaultyLineGivesItsCode) {
    // The number 1000 is one above the 999 accepted earlier. Conditions, unlike names, depend on
    // case, and RISE is unknown on an analog line though valid on a binary one.
    std::pair<std::string, Status> const cases[] = {
        {R"("R1" ,B,2,8,RISE,0,S,2,text)", kProgMessSyntaxError},
        {R"("R1",C,2,"8",RISE,0,S,2,"t")", kProgMessSyntaxError},
        {R"("R1",B,2,"8",RISE,S,2,"t")", kProgMessSyntaxError},
        {R"("R1",B,2,"8",RISE,0,F,2,"t")", kProgMessSyntaxError},
        {R"("R1",B,2,"8",RISE,0,S,1000,"t")", kProgMessSyntaxError},
        {R"("R1",A,1,"1",RMS_LT,low,S,2,"t")", kProgMessSyntaxError},
        {'"' + std::string(64, 'R') + R"(",B,2,"8",RISE,0,S,2,"t")", kProgMessSyntaxError},
        {R"("R1",B,2,"8",rise,0,S,2,"t")", kProgMessUnknownCondition},
        {R"("R1",A,1,"1",RISE,0,S,2,"t")", kProgMessUnknownCondition},
    };
    std::vector<ProgrammableMessage> definitions;
    for (auto const& [line, status] : cases) EXPECT_EQ(progmess_parse(line, definitions), status) << line;
    EXPECT_EQ(progmess_load("no such file", definitions), kProgMessNoFile);
}

TEST(ProgrammableMessages, TheExamplesOfTheInstalledFileAreValid) {
    std::string text = test::contents(test::source_path("data/DiaPrMsg.txt"));
    EXPECT_TRUE(parsed(text).empty());
    // Takes away the slashes and the blank but leaves the quote, so the example starts its line
    // and is parsed. Each pass removes a match, which ends the loop.
    for (auto at = text.find("// \""); at != std::string::npos; at = text.find("// \"")) text.erase(at, 3);
    EXPECT_EQ(parsed(text).size(), 2U);
}

TEST(ProgrammableMessages, ConditionsAreTestedOnEveryState) {
    BinaryChannel contact;
    contact.device_name = "R1";
    contact.key_id = "8";
    // The first state has no predecessor and so makes no edge: 0, 1, 0, 1 has two rises, one fall
    // and three toggles.
    contact.raw_changes = std::vector<BinaryState>{{.value = 0}, {.value = 1}, {.value = 0}, {.value = 1}};
    for (auto const& [condition, matches] :
         {std::pair{"NONE", 0}, {"LOW", 2}, {"RISE", 2}, {"FALL", 1}, {"TOGGLE", 3}}) {
        EXPECT_EQ(progmess_eval_binary(parsed(str_printf(R"("R1",B,0,"8",%s,0,S,2,"t")", condition)), contact),
                  matches);
    }

    AnalogChannel voltage;
    voltage.device_name = "R1";
    voltage.key_id = "1";
    voltage.state_summaries = std::vector<ChannelStateSummary>{{.rms_valid = true, .rms = 100}, {}};
    EXPECT_EQ(progmess_eval_analog(parsed(R"("R1",A,0,"1",RMS_LT,100,S,2,"t")"), voltage), 1);
    EXPECT_EQ(progmess_eval_analog(parsed(R"("R1",A,0,"1",RMS_GT,100,S,2,"t")"), voltage), 0);
    EXPECT_EQ(progmess_eval_analog(parsed(R"("R2",A,0,"1",RMS_LT,100,S,2,"t")"), voltage), 0);
}

}  // namespace
}  // namespace qxeva
