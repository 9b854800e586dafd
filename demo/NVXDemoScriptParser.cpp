/*
 * Turns script text into a list of commands or the first error in it. parseText cuts the text into
 * numbered lines and parseLine gives each one a LineParser of its own, whose parse() picks a
 * method by the line's first word. That method checks the arguments, fills command_ and ends in
 * done(), or in fail() with a message. While parsing, words are views into the caller's text; what
 * a command or an error keeps is copied into strings.
 */
#include "demo/NVXDemoScriptParser.h"

#include <cmath>
#include <string>
#include <vector>

#include "demo/NVXDemoNumberParsing.h"

namespace {

bool isBlank(char c) {
  // '\n' is missing because parseText has already cut there. '\r' counts as blank, so trimming
  // also removes what "\r\n" leaves at a line's end.
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// The first word and what follows it (trimmed).
std::pair<std::string_view, std::string_view> splitFirstWord(std::string_view text) {
  // Text that starts with a blank would give an empty word, so callers trim first.
  std::size_t end = 0;
  while (end < text.size() && !isBlank(text[end]))
    ++end;
  return {text.substr(0, end), trim(text.substr(end))};
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  // Trimming inside the condition lets a text of blanks alone end the loop without adding an empty
  // word.
  while (!(text = trim(text)).empty()) {
    auto [word, rest] = splitFirstWord(text);
    result.push_back(word);
    text = rest;
  }
  return result;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

class LineParser {
 public:
  LineParser(std::string_view line, int number) : line_(trim(line)), number_(number) {}

  NVXDemoScriptParser::LineResult parse() {
    // The monostate tells parseText that the line adds no command, yet it still counts for line
    // numbers.
    if (line_.empty() || line_.front() == '#') return std::monostate{};
    auto [keyword, rest] = splitFirstWord(line_);
    command_.line = number_;
    command_.source = std::string(line_);
    // rest_ keeps the blanks between words and args_ does not: "search a  b" searches for "a  b"
    // with both blanks, while args_ holds "a" and "b".
    rest_ = rest;
    args_ = words(rest);
    if (keyword == "location") return location();
    if (keyword == "pan") return pan();
    if (keyword == "wait") return wait();
    if (keyword == "tap") return tap();
    if (keyword == "search") return textCommand(NVXDemoScriptCommandKind::Search, "search TEXT");
    if (keyword == "choose") return choose();
    if (keyword == "cancel") return bare(NVXDemoScriptCommandKind::Cancel, "cancel");
    if (keyword == "back") return bare(NVXDemoScriptCommandKind::Back, "back");
    if (keyword == "screenshot")
      return textCommand(NVXDemoScriptCommandKind::Screenshot, "screenshot PATH");
    return fail("unknown command " + quoted(keyword) +
                " (known: location, pan, wait, tap, search, choose, cancel, back, screenshot)");
  }

 private:
  NVXDemoScriptParser::LineResult fail(std::string message) const {
    return NVXDemoScriptError{number_, std::move(message)};
  }
  // The form is put between quotes here. A caller offering two forms therefore closes and reopens
  // the quote inside its text, as wait() and tap() do.
  NVXDemoScriptParser::LineResult usage(const char* form) const {
    return fail(std::string("expected '") + form + "', got " + quoted(line_));
  }
  NVXDemoScriptParser::LineResult done(NVXDemoScriptCommandKind kind) {
    // Line, source and arguments are already in command_ by now; the kind completes it.
    command_.kind = kind;
    return command_;
  }

  NVXDemoScriptParser::LineResult location() {
    if (args_.size() != 2) return usage("location LAT LON");
    auto latitude = NVXDemoParseFiniteNumber(args_[0]);
    auto longitude = NVXDemoParseFiniteNumber(args_[1]);
    if (!latitude || !longitude) return fail("location: not a number in " + quoted(rest_));
    if (*latitude < -90 || *latitude > 90)
      return fail("location: latitude " + std::string(args_[0]) + " is outside -90..90");
    if (*longitude < -180 || *longitude > 180)
      return fail("location: longitude " + std::string(args_[1]) + " is outside -180..180");
    command_.first = *latitude;
    command_.second = *longitude;
    return done(NVXDemoScriptCommandKind::Location);
  }

  NVXDemoScriptParser::LineResult pan() {
    if (args_.size() != 2) return usage("pan DX DY");
    auto dx = NVXDemoParseFiniteNumber(args_[0]);
    auto dy = NVXDemoParseFiniteNumber(args_[1]);
    if (!dx || !dy) return fail("pan: not a number in " + quoted(rest_));
    // The straight length counts, not each part: "pan 6 8" has length 10 and passes, "pan 9 4" has
    // about 9.85 and is refused.
    if (std::hypot(*dx, *dy) < NVXDemoScriptParser::kMinPanDistance)
      return fail("pan: the finger must move at least 10 points (a shorter move is a tap)");
    command_.first = *dx;
    command_.second = *dy;
    return done(NVXDemoScriptCommandKind::Pan);
  }

  NVXDemoScriptParser::LineResult wait() {
    if (args_.size() != 1) return usage("wait results' or 'wait SECONDS");
    if (args_[0] == "results") return done(NVXDemoScriptCommandKind::WaitResults);
    auto seconds = NVXDemoParseFiniteNumber(args_[0]);
    if (!seconds) return fail("wait: " + quoted(args_[0]) + " is neither 'results' nor seconds");
    // Zero is refused and 600 is still allowed.
    if (*seconds <= 0 || *seconds > NVXDemoScriptParser::kMaxWaitSeconds)
      return fail("wait: " + std::string(args_[0]) + " seconds is outside (0, 600]");
    command_.first = *seconds;
    return done(NVXDemoScriptCommandKind::Wait);
  }

  // Reads N of "<word> N".
  bool readIndex(const char* what) {
    // Reads args_[1], so tap() and choose() check for exactly two arguments before calling. On
    // failure the message waits in error_ for the caller to pass to fail().
    auto index = NVXDemoParseInteger(args_[1]);
    if (!index || *index < 0 || *index > NVXDemoScriptParser::kMaxIndex) {
      error_ = std::string(what) + ": " + quoted(args_[1]) + " is not a row number (0, 1, 2, ...)";
      return false;
    }
    command_.index = *index;
    return true;
  }

  NVXDemoScriptParser::LineResult tap() {
    // The count is tested first, because args_[0] does not exist on a bare "tap".
    if (args_.size() != 2 || (args_[0] != "row" && args_[0] != "marker"))
      return usage("tap row N' or 'tap marker N");
    bool row = args_[0] == "row";
    if (!readIndex(row ? "tap row" : "tap marker")) return fail(error_);
    return done(row ? NVXDemoScriptCommandKind::TapRow : NVXDemoScriptCommandKind::TapMarker);
  }

  NVXDemoScriptParser::LineResult choose() {
    if (args_.size() != 2 || args_[0] != "suggestion") return usage("choose suggestion N");
    if (!readIndex("choose suggestion")) return fail(error_);
    return done(NVXDemoScriptCommandKind::ChooseSuggestion);
  }

  NVXDemoScriptParser::LineResult textCommand(NVXDemoScriptCommandKind kind, const char* form) {
    // Tests the untouched rest of the line, since these commands take text with blanks in it as
    // one argument.
    if (rest_.empty()) return usage(form);
    command_.text = std::string(rest_);
    return done(kind);
  }

  NVXDemoScriptParser::LineResult bare(NVXDemoScriptCommandKind kind, const char* form) {
    if (!args_.empty()) return usage(form);
    return done(kind);
  }

  std::string_view line_;
  int number_;
  std::string_view rest_;
  std::vector<std::string_view> args_;
  NVXDemoScriptCommand command_;
  std::string error_;
};

}  // namespace

NVXDemoScriptParser::LineResult NVXDemoScriptParser::parseLine(std::string_view line,
                                                               int lineNumber) {
  return LineParser(line, lineNumber).parse();
}

NVXDemoScript NVXDemoScriptParser::parseText(std::string_view text) {
  NVXDemoScript script;
  int number = 0;
  // The test for number 0 sends an empty text through once as a blank line, which gives a script
  // with neither commands nor error. A closing newline adds no line: "back\n" is one line.
  while (!text.empty() || number == 0) {
    ++number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline the rest of the text was the last line, and emptying the view ends the
    // loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.find('\0') != std::string_view::npos) {
      script.error = NVXDemoScriptError{number, "the line holds a NUL byte: not a text script"};
      script.commands.clear();
      return script;
    }
    auto result = parseLine(line, number);
    if (auto* error = std::get_if<NVXDemoScriptError>(&result)) {
      script.error = std::move(*error);
      // Commands read before the bad line are dropped, so a script with an error never carries
      // commands that could be half played.
      script.commands.clear();
      return script;
    }
    if (auto* command = std::get_if<NVXDemoScriptCommand>(&result))
      script.commands.push_back(std::move(*command));
  }
  return script;
}
