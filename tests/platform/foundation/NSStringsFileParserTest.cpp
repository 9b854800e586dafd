/*
 * Feeds raw bytes to NSStringsFileParser::parse and compares the entries and the errors that come
 * back together. The tests go from well-formed tables through escapes and encodings to broken
 * input. The rule behind them is that a fault costs at most the entry it is in: the parser notes a
 * line and a reason, finds a place to resume and loads the rest. Undecodable bytes are milder
 * still, as they are replaced and the entry is kept.
 */
#include "platform/foundation/NSStringsFileParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Entries = std::map<std::string, std::string>;
using testing::ElementsAre;
using testing::HasSubstr;

// Copied into an ordered map so that comparisons and failure output do not depend on the order in
// which the parser holds its entries.
Entries sorted(const NSStringsFileContents& contents) {
  return Entries(contents.entries.begin(), contents.entries.end());
}

// "line: reason" for each error, so a failure shows the whole list.
std::vector<std::string> errorLines(const NSStringsFileContents& contents) {
  std::vector<std::string> lines;
  for (const auto& error : contents.errors) {
    lines.push_back(std::to_string(error.line) + ": " + error.reason);
  }
  return lines;
}

// UTF-16 bytes of the text in the given byte order, behind a byte-order mark unless asked not.
std::string utf16(const std::u16string& text, bool bigEndian, bool withMark = true) {
  std::string bytes;
  // Splits one unit into two bytes: 0x00E9 becomes 00 E9 in big-endian order and E9 00 in
  // little-endian.
  auto put = [&](char16_t unit) {
    char high = static_cast<char>(unit >> 8);
    char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  };
  // The mark goes through the same split, so it comes out as FE FF or FF FE and tells the reader
  // the order.
  if (withMark) put(0xFEFF);
  // Works on units, not characters: U+1F600 is the pair D83D DE00 and gives four bytes. An
  // unpaired surrogate passes unchanged, which a later test relies on.
  for (char16_t unit : text)
    put(unit);
  return bytes;
}

struct WellFormedCase {
  const char* name;
  std::string input;
  Entries expected;
};

TEST(NSStringsFileParser, ReadsWellFormedTables) {
  // UTF-8 text must come back byte for byte, while a leading EF BB BF mark must not become part of
  // the first key.
  const WellFormedCase cases[] = {
      {"plain", R"("greeting" = "Hello";)", {{"greeting", "Hello"}}},
      {"comments between every token",
       "/* head */ \"a\" /* k */ = // to the end\n \"b\" /* v */ ; // tail",
       {{"a", "b"}}},
      {"comment markers inside strings are text", R"("a/*b" = "c//d";)", {{"a/*b", "c//d"}}},
      {"unquoted words", "key.name-1/x$y:z = value_2;", {{"key.name-1/x$y:z", "value_2"}}},
      {"a word ends where a comment starts", "a = b// note\n;", {{"a", "b"}}},
      {"key alone maps to itself", R"("Same";)", {{"Same", "Same"}}},
      {"empty value and empty key", R"("a" = ""; "" = "b";)", {{"a", ""}, {"", "b"}}},
      {"the last duplicate wins", R"("a" = "1"; "a" = "2";)", {{"a", "2"}}},
      {"several on one line and across lines",
       "\"a\"=\"1\";\"b\"\n=\n\"2\"\n;",
       {{"a", "1"}, {"b", "2"}}},
      {"values span lines", "\"a\" = \"one\ntwo\";", {{"a", "one\ntwo"}}},
      {"UTF-8 text",
       "\"caf\xC3\xA9\" = \"\xE2\x82\xAC \xF0\x9F\x98\x80\";",
       {{"caf\xC3\xA9", "\xE2\x82\xAC \xF0\x9F\x98\x80"}}},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF\"a\" = \"b\";", {{"a", "b"}}},
      {"nothing but comments", "/* a */ // b\n", {}},
      {"empty input", "", {}},
  };
  for (const auto& c : cases) {
    NSStringsFileContents contents = NSStringsFileParser::parse(c.input);
    EXPECT_EQ(sorted(contents), c.expected) << c.name;
    // An empty ElementsAre prints the unexpected error lines on failure, which a bare check for
    // emptiness would not.
    EXPECT_THAT(errorLines(contents), ElementsAre()) << c.name;
  }
}

TEST(NSStringsFileParser, DecodesEscapes) {
  // A surrogate pair joins into one character: D83D gives 0x3D and DE00 gives 0x200, so 0x10000 +
  // 0x3D * 0x400 + 0x200 = 0x1F600, or F0 9F 98 80 in UTF-8. The NUL row passes its length of 7
  // because a string built from a plain literal would stop after "nul".
  const std::pair<std::string, std::string> cases[] = {
      {R"(\"quoted\")", "\"quoted\""},
      {R"(back\\slash)", "back\\slash"},
      {R"(a\nb\tc\rd)", "a\nb\tc\rd"},
      {R"(nul\0end)", std::string("nul\0end", 7)},
      {R"(\u00e9\u00C9)", "\xC3\xA9\xC3\x89"},
      {R"(\U20AC)", "\xE2\x82\xAC"},
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
      {R"(\uD83D\UDE00)", "\xF0\x9F\x98\x80"},
      {R"(\q\')", "q'"},  // other escaped characters stand for themselves
  };
  for (const auto& [escaped, expected] : cases) {
    NSStringsFileContents contents = NSStringsFileParser::parse("\"k\" = \"" + escaped + "\";");
    EXPECT_EQ(sorted(contents), (Entries{{"k", expected}})) << escaped;
    EXPECT_TRUE(contents.errors.empty()) << escaped;
  }
}

TEST(NSStringsFileParser, RejectsBadEscapesAndKeepsTheNextEntry) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(\u12x)", "\\u must be followed by four hexadecimal digits"},
      {R"(\u12)", "\\u must be followed by four hexadecimal digits"},
      {R"(\ud83d alone)", "high surrogate must be followed by a low surrogate"},
      {R"(\ud83d\u0041)", "high surrogate must be followed by a low surrogate"},
      {R"(\ude00)", "low surrogate must follow a high surrogate"},
  };
  for (const auto& [escaped, reason] : cases) {
    NSStringsFileContents contents = NSStringsFileParser::parse("\"ok\" = \"1\";\n\"bad\" = \"" +
                                                                escaped + "\";\n\"next\" = \"2\";");
    // The bad entry is dropped whole, with no half-decoded value left under its key.
    EXPECT_EQ(sorted(contents), (Entries{{"next", "2"}, {"ok", "1"}})) << escaped;
    ASSERT_EQ(contents.errors.size(), 1u) << escaped;
    EXPECT_EQ(contents.errors[0].line, 2u) << escaped;
    EXPECT_THAT(contents.errors[0].reason, HasSubstr(reason)) << escaped;
  }
}

TEST(NSStringsFileParser, ConvertsUTF16WithEitherByteOrder) {
  // The last entry has no semicolon on purpose: it gives an error whose line shows how lines are
  // counted, and it must be missing from the entries even though its value is complete.
  const std::u16string text = u"/* \u00e9 */\n\"caf\u00e9\" = \"\U0001F600\";\n\"x\" = \"y\"";
  for (bool bigEndian : {false, true}) {
    // Without the mark, the parser has nothing but the text's own bytes to tell the encoding and
    // the byte order.
    for (bool withMark : {true, false}) {
      NSStringsFileContents contents = NSStringsFileParser::parse(utf16(text, bigEndian, withMark));
      EXPECT_EQ(sorted(contents), (Entries{{"caf\xC3\xA9", "\xF0\x9F\x98\x80"}}))
          << "big endian " << bigEndian << ", mark " << withMark;
      // Line numbers count the converted text: the missing semicolon is on line 3.
      EXPECT_THAT(errorLines(contents),
                  ElementsAre("3: expected ';' after the value, found the end of the file"));
    }
  }
}

TEST(NSStringsFileParser, ReplacesUndecodableTextAndSaysWhere) {
  struct Case {
    const char* name;
    std::string input;
    Entries expected;
    std::vector<std::string> errors;
  };
  // Replacement goes byte by byte: ED A0 80 is no valid UTF-8 sequence, so it yields three U+FFFD
  // and three errors, not one. The odd-length row adds a single zero byte after a complete table,
  // which costs an error but no entry.
  const Case cases[] = {
      {"stray UTF-8 byte",
       "\"a\" = \"1\";\n\"b\" = \"x\xFFy\";",
       {{"a", "1"}, {"b", "x\xEF\xBF\xBDy"}},
       {"2: invalid UTF-8 byte sequence (replaced with U+FFFD)"}},
      {"encoded surrogate",
       "\"b\" = \"\xED\xA0\x80\";",
       {{"b", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
       {"1: invalid UTF-8 byte sequence (replaced with U+FFFD)",
        "1: invalid UTF-8 byte sequence (replaced with U+FFFD)",
        "1: invalid UTF-8 byte sequence (replaced with U+FFFD)"}},
      {"unpaired UTF-16 surrogate",
       utf16(u"\"a\" = \"\xD800\";", false),
       {{"a", "\xEF\xBF\xBD"}},
       {"1: unpaired UTF-16 surrogate (replaced with U+FFFD)"}},
      {"odd UTF-16 length",
       utf16(u"\"a\" = \"b\";", true) + std::string(1, '\0'),
       {{"a", "b"}},
       {"1: the UTF-16 text ends in the middle of a character"}},
  };
  for (const auto& c : cases) {
    NSStringsFileContents contents = NSStringsFileParser::parse(c.input);
    EXPECT_EQ(sorted(contents), c.expected) << c.name;
    EXPECT_EQ(errorLines(contents), c.errors) << c.name;
  }
}

TEST(NSStringsFileParser, ReportsEachMalformedEntryAndLoadsAllTheOthers) {
  const std::string input =
      "\"ok1\" = \"1\";\n"
      "\"missing semicolon\" = \"x\"\n"
      "\"ok2\" = \"2\";\n"
      "= \"no key\";\n"
      "\"ok3\" = \"3\"; \"bad\" \"value\"; \"ok4\" = \"4\";\n"
      "\"no value\" = ;\n"
      "\"ok5\" = \"5\";\n"
      "@ \"garbage\"; \"ok6\" = \"6\";\n"
      "\"no separator\"\n"
      "ok7 = seven;\n"
      "/* open comment */ \"ok8\" = \"8\";;\n"
      "\"never closed = 1;\n"
      "last = entry;\n"
      "/* unterminated comment";
  NSStringsFileContents contents = NSStringsFileParser::parse(input);
  EXPECT_EQ(sorted(contents), (Entries{{"ok1", "1"},
                                       {"ok2", "2"},
                                       {"ok3", "3"},
                                       {"ok4", "4"},
                                       {"ok5", "5"},
                                       {"ok6", "6"},
                                       {"ok7", "seven"},
                                       {"ok8", "8"},
                                       {"last", "entry"}}));
  EXPECT_THAT(
      errorLines(contents),
      ElementsAre(
          "2: expected ';' after the value, found a quoted string", "4: expected a key, found '='",
          "5: expected '=' or ';' after the key, found a quoted string",
          "6: expected a value after '=', found ';'", "8: expected a key, found '@'",
          "9: expected '=' or ';' after the key, found 'ok7'", "11: expected a key, found ';'",
          "12: unterminated quoted string", "14: unterminated comment"));
}

TEST(NSStringsFileParser, SurvivesDegenerateInput) {
  const std::string inputs[] = {
      "\"",
      "\\",
      "/",
      "/*",
      "\xFF\xFE",      // a UTF-16 mark and nothing else
      "\xFE\xFF\x00",  // half a UTF-16 character
      std::string(1, '\0'),
      "\"a\" = \"\\",    // ends inside an escape
      "\"a\" = \"\\u",   // ends inside a \u escape
      "\"\\\"\n\\\"\n",  // every quote after the first is escaped: none closes
      "a = b = c;",
      ";;;;",
  };
  // These inputs have no common result; what counts is that parse returns and that any error has a
  // line from 1 up and a reason.
  for (const auto& input : inputs) {
    NSStringsFileContents contents = NSStringsFileParser::parse(input);
    for (const auto& error : contents.errors) {
      EXPECT_GE(error.line, 1u);
      EXPECT_FALSE(error.reason.empty());
    }
  }
  // The loop above would also pass if no errors were reported at all, so two inputs are checked
  // for theirs.
  EXPECT_FALSE(NSStringsFileParser::parse("\"").errors.empty());
  EXPECT_THAT(errorLines(NSStringsFileParser::parse("\"\\\"\n\\\"\n")),
              ElementsAre("1: unterminated quoted string", "2: expected a key, found '\\'"));
}

TEST(NSStringsFileParser, ListsAtMostTheLimitOfErrorsAndCountsTheRest) {
  std::string input;
  const std::size_t bad = NSStringsFileParser::kMaxListedErrors + 50;
  for (std::size_t i = 0; i < bad; ++i)
    input += "= oops;\n";
  // Placed after all the bad lines to show that parsing goes on once the list of errors is full.
  input += "\"kept\" = \"yes\";";
  NSStringsFileContents contents = NSStringsFileParser::parse(input);
  EXPECT_EQ(sorted(contents), (Entries{{"kept", "yes"}}));
  // The extra element is the summary, which stands for the 50 errors left out.
  ASSERT_EQ(contents.errors.size(), NSStringsFileParser::kMaxListedErrors + 1);
  // With one fault a line, error n is on line n, so the summary's line is that of the first error
  // not listed.
  EXPECT_EQ(contents.errors.back(), (NSStringsFileError{NSStringsFileParser::kMaxListedErrors + 1,
                                                        "50 more errors not listed"}));
}

}  // namespace
