/*
 * Checks the conversion of HTML attribution fragments into one attributed string. Fragments are
 * converted one by one and joined with ", "; tags become font and link attributes or vanish, and
 * their text stays, except for scripts and styles. The tests compare either the plain text or the
 * list of runs, which runsOf pairs up with their attributes. The rest covers which links are kept
 * and how invalid, oversized or deeply nested input is handled.
 */
#include "sdk/places/NVXHTMLAttributions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/LogCapture.h"

namespace {

using Runs = std::vector<std::pair<std::string, NSTextAttributes>>;

// Turns the runs into plain pairs, so a whole string can be compared with an expected list in one
// step, including where each run starts and ends.
Runs runsOf(const NSAttributedString& text) {
  Runs runs;
  for (const auto& run : text.runs())
    runs.emplace_back(text.substringWithRange(run.range), run.attributes);
  return runs;
}

NSTextAttributes fontAttributes(bool bold, bool italic) {
  UIFont font;
  font.bold = bold;
  font.italic = italic;
  NSTextAttributes attributes;
  attributes.font = font;
  return attributes;
}

NSTextAttributes linkAttributes(const std::string& link) {
  NSTextAttributes attributes;
  attributes.link = link;
  return attributes;
}

std::string convertedText(const std::vector<std::string>& fragments) {
  return NVXConvertHTMLArrayToAttributedString(fragments)->string();
}

bool hasAnyLink(const NSAttributedString& text) {
  for (const auto& run : text.runs())
    if (run.attributes.link) return true;
  return false;
}

// Covers the plain text alone. Entities are decoded after the tags are recognised, so "&lt;b&gt;"
// ends up as the visible characters of a tag and does not make anything bold.
TEST(NVXHTMLAttributionsTest, TextEntitiesWhiteSpaceAndSeparators) {
  struct Case {
    std::vector<std::string> fragments;
    std::string text;
  };
  // Fragments that yield no text get no separator: of the six that give "A, B", four are empty,
  // blank or hold only markup. Ordinary white space collapses to one space, but a no-break space
  // is kept.
  const Case cases[] = {
      {{"Data by Vorlen"}, "Data by Vorlen"},
      {{"&copy; 2024 &amp; &lt;b&gt; &eacute;&#233;&#xE9;&nbsp;x"},
       "\u00A9 2024 & <b> \u00E9\u00E9\u00E9\u00A0x"},
      {{"  spread \n\t over   lines  "}, "spread over lines"},
      {{"A", "", "  ", "<b></b>", "B", "<script>only()</script>"}, "A, B"},
      {{"line one<br>line two<br/>three"}, "line one\nline two\nthree"},
      {{"<br>after a leading break"}, "after a leading break"},
      {{"a<script>alert(1)</script>b<style>p { color: red }</style>c"}, "abc"},
      {{"<span class=x>in</span><div>si</div><p>de</p><blink>!</blink><!-- gone -->"}, "inside!"},
      {{"5 < 6 and 7 > 3"}, "5 < 6 and 7 > 3"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(convertedText(c.fragments), c.text);
  }
}

TEST(NVXHTMLAttributionsTest, BoldItalicAndLinksBecomeAttributes) {
  auto text = NVXConvertHTMLArrayToAttributedString(
      {"Map <b>data</b> <i>from</i> <strong><em>both</em></strong>",
       "<a href=\"https://example.org/?a=1&amp;b=2\">Example <b>Maps</b></a> and "
       "<a href='MAILTO:team@example.org'>mail</a>"});
  // The separator is a run of its own without attributes, although the text before it is bold and
  // italic. Bold inside a link splits the link into two runs that both carry the same address.
  Runs expected = {
      {"Map ", {}},
      {"data", fontAttributes(true, false)},
      {" ", {}},
      {"from", fontAttributes(false, true)},
      {" ", {}},
      {"both", fontAttributes(true, true)},
      {", ", {}},
      {"Example ", linkAttributes("https://example.org/?a=1&b=2")},
      {"Maps",
       [] {
         auto a = fontAttributes(true, false);
         a.link = "https://example.org/?a=1&b=2";
         return a;
       }()},
      {" and ", {}},
      {"mail", linkAttributes("MAILTO:team@example.org")},
  };
  EXPECT_EQ(runsOf(*text), expected);
}

TEST(NVXHTMLAttributionsTest, UnclosedAndStrayTagsKeepTheirText) {
  auto text = NVXConvertHTMLArrayToAttributedString(
      {"<b>bold <a href='http://x.example'>link", "</i>closing only</b>", "<a href=>empty</a"});
  EXPECT_EQ(text->string(), "bold link, closing only, empty");
  auto runs = runsOf(*text);
  // Guards the two indexed reads below, which would otherwise go past the end of a shorter list.
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0], (Runs::value_type{"bold ", fontAttributes(true, false)}));
  auto boldLink = fontAttributes(true, false);
  boldLink.link = "http://x.example";
  EXPECT_EQ(runs[1], (Runs::value_type{"link", boldLink}));
  // Everything after the unclosed link, the separators included, must be free of it: open tags end
  // with their fragment. The empty href in the last fragment gives no link either.
  for (std::size_t i = 2; i < runs.size(); ++i)
    EXPECT_FALSE(runs[i].second.link) << runs[i].first;
}

TEST(NVXHTMLAttributionsTest, OnlyHttpHttpsAndMailtoLinksSurvive) {
  // Built with an explicit length, since a NUL written inside one of the literals below would end
  // the string there.
  const std::string nul("\0", 1);
  // Addresses that must lose their link and keep their text. They disguise a scheme with case,
  // entities, white space or control characters, use a scheme that is not allowed, or have no
  // complete scheme at all.
  const std::vector<std::string> unsafe = {
      "javascript:alert(1)",
      "JaVaScRiPt:alert(1)",
      "   javascript:alert(1)",
      "&#106;avascript:alert(1)",
      "&#x6A;avascript:alert(1)",
      "&#X6a;avascript:alert(1)",
      "&#106avascript:alert(1)",
      "&#0000106;avascript:alert(1)",
      "java&#9;script:alert(1)",
      "java&#x0A;script:alert(1)",
      "java&#13;script:alert(1)",
      "java\tscript:alert(1)",
      "java\nscript:alert(1)",
      "java" + nul + "script:alert(1)",
      "java&#0;script:alert(1)",
      "java&Tab;script:alert(1)",
      "javascript&colon;alert(1)",
      "\x01javascript:alert(1)",
      "&#1;javascript:alert(1)",
      " &#32;javascript:alert(1)",
      "jav&#x09;ascript:alert(1)",
      "java script:alert(1)",
      "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==",
      "vbscript:msgbox(1)",
      "file:///etc/passwd",
      "ftp://example.org",
      "/relative/path",
      "relative.html",
      "//evil.example",
      "#top",
      "",
      "http",
      "ht tp://example.org",
      "\xEF\xBB\xBFhttp://example.org",
  };
  for (const auto& href : unsafe) {
    SCOPED_TRACE(href);
    for (const char* quote : {"\"", "'"}) {
      auto text = NVXConvertHTMLArrayToAttributedString(
          {std::string("<a href=") + quote + href + quote + ">click</a>"});
      EXPECT_EQ(text->string(), "click");
      EXPECT_FALSE(hasAnyLink(*text));
    }
    // Calls the check with the raw attribute text, entities still encoded, so it has to refuse the
    // address without the help of the HTML parser.
    EXPECT_EQ(NVXSafeLinkForHref(href), "");
  }

  struct Safe {
    std::string href;
    std::string link;
  };
  // The link is the cleaned address, not the raw text: entities are decoded, outer spaces and an
  // embedded tab are removed, and the case of the letters is kept.
  const Safe safe[] = {
      {"https://example.org/a?b=c", "https://example.org/a?b=c"},
      {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
      {"  http://example.org  ", "http://example.org"},
      {"&#104;ttps://example.org", "https://example.org"},
      {"mailto:team@example.org", "mailto:team@example.org"},
      {"ht&#9;tp://example.org", "http://example.org"},
  };
  for (const auto& s : safe) {
    SCOPED_TRACE(s.href);
    auto text = NVXConvertHTMLArrayToAttributedString({"<a href=\"" + s.href + "\">go</a>"});
    EXPECT_EQ(runsOf(*text), (Runs{{"go", linkAttributes(s.link)}}));
  }
}

TEST(NVXHTMLAttributionsTest, AnUnsafeLinkInsideASafeOneIsPlain) {
  auto text = NVXConvertHTMLArrayToAttributedString(
      {"<a href='https://ok.example'>ok <a href='javascript:x'>bad</a></a>"});
  for (const auto& [run, attributes] : runsOf(*text)) {
    if (run.find("bad") != std::string::npos) {
      EXPECT_FALSE(attributes.link);
    }
  }
  // The loop above checks nothing if no run contains the word, so this makes sure that the text
  // was there to be checked.
  EXPECT_NE(text->string().find("bad"), std::string::npos);
}

TEST(NVXHTMLAttributionsTest, InvalidUTF8AndHugeInputDoNotBreakIt) {
  // Each of the three stray bytes becomes one replacement character, and the text and tags around
  // them are still read normally.
  EXPECT_EQ(convertedText({"caf\xE9 \xFF<b>x</b>\xC3"}), "caf\uFFFD \uFFFDx\uFFFD");

  LogCapture log;
  // One mebibyte, far beyond the limit. The limit applies to each fragment by itself, so the short
  // second one is still appended in full, and the cut is logged once.
  std::string huge(1 << 20, 'a');
  auto text = NVXConvertHTMLArrayToAttributedString({huge, "tail"});
  EXPECT_EQ(text->string(), std::string(kNVXHTMLAttributionMaxBytes, 'a') + ", tail");
  EXPECT_EQ(log.count(), 1u);

  // A cut inside a multi-byte character drops the whole character.
  std::string accents;
  while (accents.size() < kNVXHTMLAttributionMaxBytes + 10)
    accents += "a\u00E9";
  auto cut = NVXConvertHTMLArrayToAttributedString({accents})->string();
  // The pattern repeats every three bytes, one for the letter and two for the accented one. If the
  // limit falls between those two, the result ends one byte short of it, hence not an exact size.
  EXPECT_LE(cut.size(), kNVXHTMLAttributionMaxBytes);
  EXPECT_EQ(cut.find("\uFFFD"), std::string::npos);

  // Many runs, deep nesting and unclosed tags in bulk.
  std::string manyRuns;
  while (manyRuns.size() < kNVXHTMLAttributionMaxBytes)
    manyRuns += "<b>a</b>b";
  auto alternating = NVXConvertHTMLArrayToAttributedString({manyRuns});
  // Nine bytes of input give two runs, so more than 10000 runs need about 45000 bytes. A byte
  // limit lowered below that would fail here.
  EXPECT_GT(alternating->runs().size(), 10000u);
  // Nesting within the parser's depth limit keeps its text and styles; past it, the text
  // before the limit is kept and nothing breaks.
  std::string nested;
  for (int i = 0; i < 120; ++i)
    nested += "<i><a href='http://x'>";
  auto deep = NVXConvertHTMLArrayToAttributedString({nested + "deep"});
  // The 240 nested elements all set the same italic style and link, so they come out as a single
  // run.
  EXPECT_EQ(runsOf(*deep), (Runs{{"deep", [] {
                                    auto a = fontAttributes(false, true);
                                    a.link = "http://x";
                                    return a;
                                  }()}}));
  std::string tooDeep = "start ";
  for (int i = 0; i < 5000; ++i)
    tooDeep += "<b><a href='http://x'>";
  EXPECT_EQ(convertedText({tooDeep + "end"}).substr(0, 5), "start");
}

}  // namespace
