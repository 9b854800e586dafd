/*
 * Feeds single script lines and whole script texts to the parser and checks both what is accepted
 * and how refusals are worded. Two tables drive the line tests: a good line must come back as a
 * command with the right kind, numbers, index and text, a bad one as an error with its line number
 * and a telling piece of the message. The plain tests at the end cover what needs a whole text:
 * how skipped lines count in the numbering, what a bad line does to the good ones, and how binary
 * data is refused.
 */
#include <gtest/gtest.h>

#include "demo/NVXDemoScriptParser.h"
#include "tests/support/ReadableTestName.h"

namespace {

using Kind = NVXDemoScriptCommandKind;

// A case names the values that matter to it; the rest keep their zero or empty defaults and are
// compared too, so "cancel" also proves that no stray number, index or text is set.
struct GoodLine {
  const char* line;
  Kind kind;
  double first = 0;
  double second = 0;
  int64_t index = 0;
  const char* text = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodLine; without it a failing case would be printed as raw bytes.
void PrintTo(const GoodLine& line, std::ostream* out) {
  *out << '"' << line.line << '"';
}

class ScriptParserGoodLines : public testing::TestWithParam<GoodLine> {};

TEST_P(ScriptParserGoodLines, ReadAsTheCommand) {
  const GoodLine& expected = GetParam();
  auto result = NVXDemoScriptParser::parseLine(expected.line, 7);
  // The result holds either a command or an error, and get_if gives null for the one it does not
  // hold, so the assertion must come before the fields are read.
  auto* command = std::get_if<NVXDemoScriptCommand>(&result);
  ASSERT_NE(command, nullptr) << expected.line;
  EXPECT_EQ(command->kind, expected.kind);
  EXPECT_EQ(command->line, 7);
  EXPECT_DOUBLE_EQ(command->first, expected.first);
  EXPECT_DOUBLE_EQ(command->second, expected.second);
  EXPECT_EQ(command->index, expected.index);
  EXPECT_EQ(command->text, expected.text);
}

// The limits themselves count as good: latitude -90, longitude 180, a wait of 600, and a pan of 6
// and 8, whose length is the root of 36 + 64. Exponents are read as well, 1e1 being 10.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptParserGoodLines,
    testing::Values(
        GoodLine{"location 47.3769 8.5417", Kind::Location, 47.3769, 8.5417},
        GoodLine{"  location\t-90 180  ", Kind::Location, -90, 180},
        GoodLine{"location 1e1 -2.5", Kind::Location, 10, -2.5},
        GoodLine{"pan -60 -90", Kind::Pan, -60, -90}, GoodLine{"pan 10 0", Kind::Pan, 10, 0},
        GoodLine{"pan 6 8", Kind::Pan, 6, 8},  // exactly 10 points
        GoodLine{"wait results", Kind::WaitResults}, GoodLine{"wait 0.5", Kind::Wait, 0.5},
        GoodLine{"wait 600", Kind::Wait, 600}, GoodLine{"tap row 0", Kind::TapRow, 0, 0, 0},
        GoodLine{"tap row 12", Kind::TapRow, 0, 0, 12},
        GoodLine{"tap marker 3", Kind::TapMarker, 0, 0, 3},
        GoodLine{"search Kunsthaus", Kind::Search, 0, 0, 0, "Kunsthaus"},
        // The rest of the line, inner blanks and '#' kept, outer blanks dropped.
        GoodLine{"search  Café  #1 Zürich \r", Kind::Search, 0, 0, 0, "Café  #1 Zürich"},
        GoodLine{"choose suggestion 0", Kind::ChooseSuggestion}, GoodLine{"cancel", Kind::Cancel},
        GoodLine{"back\r", Kind::Back},
        GoodLine{"screenshot out/first frame.png", Kind::Screenshot, 0, 0, 0,
                 "out/first frame.png"}),
    [](const testing::TestParamInfo<GoodLine>& info) {
      return ReadableTestName(info.index, info.param.line);
    });

struct BadLine {
  // Matched as a substring of the message, so the wording around it may change without touching
  // the table.
  const char* line;
  // A part of the message that says what is wrong.
  const char* says;
};

void PrintTo(const BadLine& line, std::ostream* out) {
  *out << '"' << line.line << "\" says \"" << line.says << '"';
}

class ScriptParserBadLines : public testing::TestWithParam<BadLine> {};

TEST_P(ScriptParserBadLines, AreRefusedWithTheLineAndTheReason) {
  auto result = NVXDemoScriptParser::parseLine(GetParam().line, 4);
  auto* error = std::get_if<NVXDemoScriptError>(&result);
  ASSERT_NE(error, nullptr) << GetParam().line;
  EXPECT_EQ(error->line, 4);
  EXPECT_NE(error->message.find(GetParam().says), std::string::npos) << error->message;
}

// Several cases sit just past a limit: 601 seconds, longitude -180.5, and a pan of 5 and 5, which
// is about 7.1 points long. The words nan and inf are refused although common number readers take
// them, and a row of twenty nines, too large for 64 bits, is refused rather than clamped. Command
// names are matched with their case, so 'Location' is unknown.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptParserBadLines,
    testing::Values(
        BadLine{"fly 1 2", "unknown command 'fly'"},
        BadLine{"Location 1 2", "unknown command 'Location'"},
        BadLine{"location 47", "location LAT LON"}, BadLine{"location 47 8 9", "location LAT LON"},
        BadLine{"location north 8", "not a number"}, BadLine{"location nan 8", "not a number"},
        BadLine{"location 8 inf", "not a number"},
        BadLine{"location 91 8", "latitude 91 is outside"},
        BadLine{"location 1 -180.5", "longitude -180.5 is outside"},
        BadLine{"location 1,2 3", "not a number"}, BadLine{"pan 5 5", "at least 10 points"},
        BadLine{"pan 10", "pan DX DY"}, BadLine{"pan 10px 0", "not a number"},
        BadLine{"wait", "wait results"}, BadLine{"wait soon", "neither 'results' nor seconds"},
        BadLine{"wait 0", "outside (0, 600]"}, BadLine{"wait -1", "outside (0, 600]"},
        BadLine{"wait 601", "outside (0, 600]"}, BadLine{"wait results now", "wait results"},
        BadLine{"tap 1", "tap row N"}, BadLine{"tap cell 1", "tap row N"},
        BadLine{"tap row", "tap row N"}, BadLine{"tap row -1", "not a row number"},
        BadLine{"tap row 1.5", "not a row number"}, BadLine{"tap marker x", "not a row number"},
        BadLine{"tap row 99999999999999999999", "not a row number"},
        BadLine{"search", "search TEXT"}, BadLine{"search   ", "search TEXT"},
        BadLine{"choose 1", "choose suggestion N"},
        BadLine{"choose suggestion", "choose suggestion N"}, BadLine{"cancel now", "'cancel'"},
        BadLine{"back 2", "'back'"}, BadLine{"screenshot", "screenshot PATH"}),
    [](const testing::TestParamInfo<BadLine>& info) {
      return ReadableTestName(info.index, info.param.line);
    });

TEST(ScriptParser, SkipsBlankAndCommentLinesAndNumbersLinesAsWritten) {
  auto script = NVXDemoScriptParser::parseText(
      "# a comment\n\n   \t\n  # an indented comment\r\nwait results\r\ntap row 1");
  ASSERT_FALSE(script.error);
  ASSERT_EQ(script.commands.size(), 2u);
  EXPECT_EQ(script.commands[0].line, 5);
  EXPECT_EQ(script.commands[0].source, "wait results");
  EXPECT_EQ(script.commands[1].line, 6);
  EXPECT_EQ(script.commands[1].kind, Kind::TapRow);
}

TEST(ScriptParser, AnEmptyScriptHasNoCommands) {
  for (const char* text : {"", "\n", "# only a comment\n"}) {
    auto script = NVXDemoScriptParser::parseText(text);
    EXPECT_FALSE(script.error) << text;
    EXPECT_TRUE(script.commands.empty()) << text;
  }
}

TEST(ScriptParser, TheFirstBadLineRefusesTheWholeScript) {
  auto script = NVXDemoScriptParser::parseText("wait results\ntap row 1\njump\nfly\n");
  ASSERT_TRUE(script.error);
  EXPECT_EQ(script.error->line, 3);
  EXPECT_NE(script.error->message.find("'jump'"), std::string::npos);
  EXPECT_TRUE(script.commands.empty()) << "no half script is played";
}

TEST(ScriptParser, RefusesBinaryData) {
  // The length is given because a view made from the bare literal would end at the NUL. It is 13
  // characters with the first newline plus the 4 of the second line, 17 in all.
  auto script = NVXDemoScriptParser::parseText(std::string_view("wait results\nta\0p", 17));
  ASSERT_TRUE(script.error);
  EXPECT_EQ(script.error->line, 2);
  EXPECT_NE(script.error->message.find("NUL"), std::string::npos);
}

}  // namespace
