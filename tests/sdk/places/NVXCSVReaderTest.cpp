/*
 * Feeds short texts to the CSV reader and compares the fields, the line on which each record
 * starts and whether the record was well formed. A helper drains the reader into one result, which
 * a table of cases checks for valid input and a separate test checks for a quote that is never
 * closed.
 */
#include "sdk/places/NVXCSVReader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The three vectors run in parallel: index i in each describes the same record.
struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<std::size_t> lines;
  std::vector<bool> wellFormed;
};

Read readAll(const std::string& text) {
  std::istringstream input(text);
  NVXCSVReader reader(input);
  Read read;
  std::vector<std::string> fields;
  // The line number and the well-formed flag belong to the record just read, so both are taken
  // before the next call.
  while (reader.readRecord(&fields)) {
    read.records.push_back(fields);
    read.lines.push_back(reader.recordLine());
    read.wellFormed.push_back(reader.wellFormed());
  }
  return read;
}

using Records = std::vector<std::vector<std::string>>;

TEST(NVXCSVReaderTest, ReadsRecordsAsRFC4180WritesThem) {
  struct Case {
    const char* name;
    std::string text;
    Records records;
    std::vector<std::size_t> lines;
  };
  const Case cases[] = {
      {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"no final line break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"CRLF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"empty fields", "a,,c\n,,\n", {{"a", "", "c"}, {"", "", ""}}, {1, 2}},
      {"quoted separators, quotes and line breaks",
       "name,x\n\"Café, \"\"Odeon\"\"\",\"two\nlines\"\nnext,1\n",
       {{"name", "x"}, {"Café, \"Odeon\"", "two\nlines"}, {"next", "1"}},
       {1, 2, 4}},
      {"empty quoted field", "\"\",b\n", {{"", "b"}}, {1}},
      {"byte order mark", "\xEF\xBB\xBFname,lat\nA,1\n", {{"name", "lat"}, {"A", "1"}}, {1, 2}},
      {"blank lines between records", "a\n\n\nb\n", {{"a"}, {"b"}}, {1, 4}},
      {"semicolons when the header has no comma",
       "name;lat\nA;1,5\n",
       {{"name", "lat"}, {"A", "1,5"}},
       {1, 2}},
      {"tabs", "name\tlat\nA\t1\n", {{"name", "lat"}, {"A", "1"}}, {1, 2}},
      {"a stray quote is kept", "a\"b,c\n", {{"a\"b", "c"}}, {1}},
      {"nothing", "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Read read = readAll(c.text);
    EXPECT_EQ(read.records, c.records);
    EXPECT_EQ(read.lines, c.lines);
    for (bool wellFormed : read.wellFormed)
      EXPECT_TRUE(wellFormed);
  }
}

TEST(NVXCSVReaderTest, AnUnclosedQuoteEndsTheInputAsABadRecord) {
  Read read = readAll("a,b\n1,\"never closed\n2,3\n");
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_TRUE(read.wellFormed[0]);
  EXPECT_FALSE(read.wellFormed[1]);
  EXPECT_EQ(read.lines[1], 2u);
  // The open quote swallows the rest of the input, line breaks included, so "2,3" becomes part of
  // the field and not a third record.
  EXPECT_EQ(read.records[1], (std::vector<std::string>{"1", "never closed\n2,3\n"}));
}

}  // namespace
