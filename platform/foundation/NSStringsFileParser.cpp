/*
 * Turns the raw bytes of a strings table into a key-to-value map and a list of errors. Data passes
 * through three stages: decodeToUTF8 produces valid UTF-8 text, Lexer cuts that text into tokens
 * on demand, and Parser groups the tokens into entries. The stages share one ErrorList, and none
 * of them stops at a problem: it is noted with its line, and work resumes at a point from which
 * later entries can still load. Decoding must finish before lexing starts, because the lexer keeps
 * a view of the decoded text.
 */
#include "platform/foundation/NSStringsFileParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

// Does not check for surrogates, so callers must replace or reject them first. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void appendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isHighSurrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}
// Each half carries ten bits above its base: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. The arguments must already have passed the two tests above, or the subtractions wrap.
char32_t combineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Collects errors up to the listing limit and counts the ones beyond it.
class ErrorList {
 public:
  // The limit applies in order of arrival. Decoding errors come before those of the lexer and
  // parser, so a badly encoded input can use up the whole list.
  void add(std::size_t line, std::string reason) {
    if (errors_.size() < NSStringsFileParser::kMaxListedErrors) {
      errors_.push_back({line, std::move(reason)});
    } else {
      if (dropped_ == 0) firstDroppedLine_ = line;
      ++dropped_;
    }
  }

  // In line order, so that a report reads top to bottom.
  std::vector<NSStringsFileError> take() {
    // Sorting is needed because decoding errors for the whole text arrive before the first parsing
    // error. The stable sort keeps errors of one line in the order they were found.
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const auto& a, const auto& b) { return a.line < b.line; });
    // Added after the sort so that the summary stays last, even if its line number is lower than
    // that of a listed error.
    if (dropped_ > 0) {
      errors_.push_back({firstDroppedLine_, std::to_string(dropped_) + " more errors not listed"});
    }
    // The list is moved out, so call this once, when all stages are done.
    return std::move(errors_);
  }

 private:
  std::vector<NSStringsFileError> errors_;
  std::size_t dropped_ = 0;
  // Line of the first error to arrive over the limit, which need not be the lowest line among
  // those dropped.
  std::size_t firstDroppedLine_ = 0;
};

// The length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are not one.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  // Past the end this yields 0x100, which lies outside every range tested below, so a sequence cut
  // off by the end of the input gives 0 without a separate length check.
  auto byte = [&](std::size_t k) -> unsigned {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0x100;
  };
  auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80 && byte(k) < 0x100; };
  unsigned b0 = byte(0);
  if (b0 < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
  if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    unsigned b1 = byte(1);
    // After E0 the second byte must be at least A0; anything lower would encode a value below
    // U+0800, which has a shorter form.
    bool ok = b0 == 0xE0   ? (b1 >= 0xA0 && b1 <= 0xBF)
              : b0 == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)  // no encoded surrogates
                           : continuation(1);
    return ok && continuation(2) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    unsigned b1 = byte(1);
    // After F0 the second byte must be at least 90, for the same reason: lower values belong below
    // U+10000.
    bool ok = b0 == 0xF0   ? (b1 >= 0x90 && b1 <= 0xBF)
              : b0 == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)  // nothing above U+10FFFF
                           : continuation(1);
    return ok && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

// A line ends at "\n", "\r\n" or a lone "\r".
bool endsLine(char c, std::optional<char> next) {
  // In "\r\n" the '\r' answers false and the '\n' true, so the pair counts as one line. A '\r' at
  // the very end has no next character and counts.
  return c == '\n' || (c == '\r' && next != '\n');
}

// Valid UTF-8 from the raw bytes; whatever cannot be decoded becomes U+FFFD and is reported.
std::string decodeToUTF8(std::string_view bytes, ErrorList& errors) {
  std::string text;
  std::size_t line = 1;
  auto at = [&](std::size_t i) -> unsigned char { return static_cast<unsigned char>(bytes[i]); };

  std::optional<bool> utf16BigEndian;
  std::size_t start = 0;
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    start = 3;
  } else if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
    utf16BigEndian = false;
    start = 2;
  } else if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
    utf16BigEndian = true;
    start = 2;
  } else if (bytes.size() >= 2 && (at(0) == 0) != (at(1) == 0)) {
    // Text never starts with a NUL; half a zero pair is UTF-16 that lost its byte-order mark.
    utf16BigEndian = at(0) == 0;
  }

  // UTF-8 path: valid sequences are copied unchanged, and line is tracked only to place errors.
  if (!utf16BigEndian) {
    text.reserve(bytes.size() - start);
    for (std::size_t i = start; i < bytes.size();) {
      std::size_t length = utf8SequenceLength(bytes, i);
      if (length == 0) {
        errors.add(line, "invalid UTF-8 byte sequence (replaced with U+FFFD)");
        appendUTF8(text, kReplacementCharacter);
        // Skips a single byte, so decoding picks up again at the earliest possible place and each
        // undecodable byte gets its own error and U+FFFD.
        ++i;
        continue;
      }
      if (length == 1 &&
          endsLine(bytes[i], i + 1 < bytes.size() ? std::optional(bytes[i + 1]) : std::nullopt)) {
        ++line;
      }
      text.append(bytes.substr(i, length));
      i += length;
    }
    return text;
  }

  bool bigEndian = *utf16BigEndian;
  // Rounds down, so an odd last byte never reaches unit(), which reads two bytes without a bounds
  // check.
  std::size_t unitCount = (bytes.size() - start) / 2;
  auto unit = [&](std::size_t k) -> char32_t {
    std::size_t i = start + 2 * k;
    return bigEndian ? (char32_t(at(i)) << 8 | at(i + 1)) : (char32_t(at(i + 1)) << 8 | at(i));
  };
  text.reserve(unitCount);
  for (std::size_t k = 0; k < unitCount; ++k) {
    char32_t u = unit(k);
    if (isHighSurrogate(u) && k + 1 < unitCount && isLowSurrogate(unit(k + 1))) {
      appendUTF8(text, combineSurrogates(u, unit(k + 1)));
      // Steps over the low half; the loop's own ++k then moves past the pair.
      ++k;
      continue;
    }
    // Only this unit is replaced. The one after it is examined on its own in the next round, so a
    // valid character behind a stray surrogate survives.
    if (isHighSurrogate(u) || isLowSurrogate(u)) {
      errors.add(line, "unpaired UTF-16 surrogate (replaced with U+FFFD)");
      u = kReplacementCharacter;
    }
    if (u < 0x80 && endsLine(static_cast<char>(u),
                             k + 1 < unitCount ? std::optional(static_cast<char>(unit(k + 1)))
                                               : std::nullopt)) {
      ++line;
    }
    appendUTF8(text, u);
  }
  if ((bytes.size() - start) % 2 != 0) {
    errors.add(line, "the UTF-16 text ends in the middle of a character");
  }
  return text;
}

enum class TokenKind { End, String, Word, Equals, Semicolon, UnterminatedString, Invalid };

// Passed by value from Lexer to Parser. An escape error travels inside the token instead of going
// straight to the ErrorList, because the string may yet prove unterminated and then gets a
// different report.
struct Token {
  TokenKind kind = TokenKind::End;
  std::size_t line = 0;     // where the token starts
  std::size_t endLine = 0;  // where it ends (quoted strings may span lines)
  std::string value;        // a string's or word's text; an invalid character's description
  std::string error;        // a bad escape inside a string, found at errorLine
  std::size_t errorLine = 0;
};

// Accepts '/', so the lexer must also check for the start of a comment while it reads a word.
bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-' || c == '/' || c == '$' || c == ':';
}

// The character that "\\<c>" stands for when it is not c itself.
std::optional<char> controlEscape(char c) {
  constexpr std::string_view letters = "ntr0abfv";
  // Matched with letters by index: 'r' is at index 2 and so is '\r'. The explicit length is
  // required because the NUL at index 3 would otherwise end the view early.
  constexpr std::string_view controls("\n\t\r\0\a\b\f\v", 8);
  std::size_t i = letters.find(c);
  return i == std::string_view::npos ? std::nullopt : std::optional(controls[i]);
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decoded text is valid UTF-8, so when i is at the start of a character the whole multi-byte
// sequence is quoted, not one stray byte.
std::string describeCharacter(std::string_view text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  char buffer[48];
  if (c >= 0x80) return "'" + std::string(text.substr(i, utf8SequenceLength(text, i))) + "'";
  if (c >= 0x21 && c < 0x7F) {
    std::snprintf(buffer, sizeof buffer, "'%c'", c);
  } else {
    std::snprintf(buffer, sizeof buffer, "the control character 0x%02X", c);
  }
  return buffer;
}

// Splits the decoded text into tokens, skipping white space and comments.
class Lexer {
 public:
  Lexer(std::string_view text, ErrorList& errors) : text_(text), errors_(errors) {}

  // At the end of the text the token keeps its default kind, End, and further calls return End
  // again.
  Token next() {
    skipTrivia();
    Token token;
    token.line = line_;
    if (pos_ >= text_.size()) {
      token.endLine = line_;
      return token;
    }
    char c = text_[pos_];
    if (c == '"') {
      lexQuotedString(token);
    } else if (isWordCharacter(c)) {
      token.kind = TokenKind::Word;
      std::size_t begin = pos_;
      // The word "a/b" is read whole, while "a//b" gives the word "a" and then a comment. Words
      // cannot contain line ends, so pos_ may move here without advance().
      while (pos_ < text_.size() && isWordCharacter(text_[pos_]) && !commentStartsAt(pos_))
        ++pos_;
      token.value = std::string(text_.substr(begin, pos_ - begin));
    } else if (c == '=' || c == ';') {
      token.kind = c == '=' ? TokenKind::Equals : TokenKind::Semicolon;
      ++pos_;
    } else {
      token.kind = TokenKind::Invalid;
      token.value = describeCharacter(text_, pos_);
      std::size_t length = utf8SequenceLength(text_, pos_);
      // Takes the whole character, so a multi-byte one gives one Invalid token. The fallback to 1
      // guarantees progress.
      advance(length == 0 ? 1 : length);
    }
    token.endLine = line_;
    return token;
  }

 private:
  bool commentStartsAt(std::size_t i) const {
    return text_[i] == '/' && i + 1 < text_.size() && (text_[i + 1] == '/' || text_[i + 1] == '*');
  }

  std::optional<char> charAt(std::size_t i) const {
    return i < text_.size() ? std::optional(text_[i]) : std::nullopt;
  }

  // The one place where line_ changes. Any move of pos_ that could cross a line end must go
  // through here, or later errors carry the wrong line.
  void advance(std::size_t count = 1) {
    for (std::size_t end = std::min(pos_ + count, text_.size()); pos_ < end; ++pos_) {
      if (endsLine(text_[pos_], charAt(pos_ + 1))) ++line_;
    }
  }

  void skipTrivia() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        advance();
      } else if (c == '/' && charAt(pos_ + 1) == '/') {
        // Stops before the line end, which the next round takes as white space and counts.
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r')
          advance();
      } else if (c == '/' && charAt(pos_ + 1) == '*') {
        std::size_t startLine = line_;
        std::size_t close = text_.find("*/", pos_ + 2);
        if (close == std::string_view::npos) {
          errors_.add(startLine, "unterminated comment");
          advance(text_.size() - pos_);
        } else {
          advance(close + 2 - pos_);
        }
      } else {
        return;
      }
    }
  }

  // Reads the four hexadecimal digits after "\u" at `i`; nullopt when they are not all there.
  std::optional<char32_t> hexUnitAt(std::size_t i) const {
    // Six characters are needed: the backslash, the 'u' and four digits. The first two are checked
    // as well because the search for a low surrogate calls this on whatever text comes next.
    if (i + 6 > text_.size() || text_[i] != '\\' || (text_[i + 1] != 'u' && text_[i + 1] != 'U')) {
      return std::nullopt;
    }
    char32_t unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
      int digit = hexDigitValue(text_[k]);
      if (digit < 0) return std::nullopt;
      unit = unit << 4 | static_cast<char32_t>(digit);
    }
    return unit;
  }

  // The scan from one opening quote is fully determined by the position after that quote. A
  // quote inside a string that never closes is an escaped one, so the scan from it would see
  // the same characters and fail the same way; remembering the first failure keeps the whole
  // parse linear.
  void lexQuotedString(Token& token) {
    std::size_t open = pos_;
    if (noClosingQuoteAfter_ != kNoPosition && open > noClosingQuoteAfter_) {
      failUnterminated(token);
      return;
    }
    std::string value;
    // The scan runs ahead on i and this local line, leaving pos_ and line_ alone until a closing
    // quote is found. A failed scan therefore has nothing to undo.
    std::size_t line = line_;
    // Keeps the first bad escape of a string; scanning goes on so that the closing quote is still
    // found and the token ends in the right place.
    auto noteError = [&](const char* reason) {
      if (!token.error.empty()) return;
      token.error = reason;
      token.errorLine = line;
    };
    std::size_t i = open + 1;
    while (i < text_.size()) {
      char c = text_[i];
      if (c == '"') {
        advance(i + 1 - pos_);
        token.kind = TokenKind::String;
        token.value = std::move(value);
        return;
      }
      if (c != '\\') {
        if (endsLine(c, charAt(i + 1))) ++line;
        value += c;
        ++i;
        continue;
      }
      // A backslash as the last character escapes nothing, so the string counts as unterminated.
      if (i + 1 >= text_.size()) break;
      char e = text_[i + 1];
      if (e != 'u' && e != 'U') {
        // Other than the control escapes, an escaped character stands for itself.
        std::optional<char> control = controlEscape(e);
        // An escaped line end stays in the value and must still be counted. For a backslash before
        // "\r\n", the '\r' is not counted here and the '\n' is counted as an ordinary character in
        // the next round.
        if (!control && endsLine(e, charAt(i + 2))) ++line;
        value += control.value_or(e);
        i += 2;
        continue;
      }
      std::optional<char32_t> unit = hexUnitAt(i);
      if (!unit) {
        noteError("\\u must be followed by four hexadecimal digits");
        // Passes only the backslash and the 'u', so a quote right after them still closes the
        // string.
        i += 2;
        continue;
      }
      i += 6;
      if (isHighSurrogate(*unit)) {
        // Looks ahead without consuming: when the next escape is not a low surrogate, i stays put
        // and that escape is read on its own.
        std::optional<char32_t> low = hexUnitAt(i);
        if (low && isLowSurrogate(*low)) {
          appendUTF8(value, combineSurrogates(*unit, *low));
          i += 6;
          continue;
        }
        noteError("a \\u escape of a high surrogate must be followed by a low surrogate");
        continue;
      }
      if (isLowSurrogate(*unit)) {
        noteError("a \\u escape of a low surrogate must follow a high surrogate");
        continue;
      }
      appendUTF8(value, *unit);
    }
    // Must be set before failUnterminated() moves pos_; later quotes are compared with this
    // position.
    noClosingQuoteAfter_ = open;
    failUnterminated(token);
  }

  // Leaves the position just after the opening quote, so that the caller resumes at the next
  // line or `;`.
  void failUnterminated(Token& token) {
    // Clears any escape error noted during the scan, so the string is reported only as
    // unterminated.
    token = Token();
    token.kind = TokenKind::UnterminatedString;
    token.line = line_;
    advance();
  }

  std::string_view text_;
  ErrorList& errors_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t noClosingQuoteAfter_ = kNoPosition;
};

std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::End:
      return "the end of the file";
    case TokenKind::String:
      return "a quoted string";
    case TokenKind::Equals:
      return "'='";
    case TokenKind::Semicolon:
      return "';'";
    case TokenKind::UnterminatedString:
      return "an unterminated quoted string";
    case TokenKind::Invalid:
      return token.value;
    case TokenKind::Word: {
      constexpr std::size_t kShown = 24;
      // Words are plain ASCII, so cutting after 24 bytes cannot split a character.
      if (token.value.size() <= kShown) return "'" + token.value + "'";
      return "'" + token.value.substr(0, kShown) + "...'";
    }
  }
  return {};
}

// Quoted strings and bare words are interchangeable, both as keys and as values.
bool isText(const Token& token) {
  return token.kind == TokenKind::String || token.kind == TokenKind::Word;
}

// Recursive descent over single entries with at most one token handed back. Recovery after an
// error relies on the line numbers of tokens: one on a later line is taken as the start of the
// next entry.
class Parser {
 public:
  Parser(std::string_view text, ErrorList& errors) : lexer_(text, errors), errors_(errors) {}

  void parseInto(std::unordered_map<std::string, std::string>& entries) {
    // Each round consumes at least the token in first, so the loop ends for any input.
    for (Token first = next(); first.kind != TokenKind::End; first = next()) {
      parseEntry(std::move(first), entries);
    }
  }

 private:
  Token next() {
    if (pending_) {
      Token token = std::move(*pending_);
      pending_.reset();
      return token;
    }
    return lexer_.next();
  }

  // An unterminated string is reported where it opens; anything else as what was expected.
  void reportUnexpected(std::size_t line, const std::string& expected, const Token& found) {
    if (found.kind == TokenKind::UnterminatedString) {
      errors_.add(found.line, "unterminated quoted string");
    } else {
      errors_.add(line, "expected " + expected + ", found " + describe(found));
    }
  }

  // Reads key, '=', value and ';' in turn. At the first token that does not fit, it reports one
  // error, skips ahead and stores nothing for the entry.
  void parseEntry(Token key, std::unordered_map<std::string, std::string>& entries) {
    if (!isText(key)) {
      reportUnexpected(key.line, "a key", key);
      // A stray ';' is already the end of an entry; skipping on from it would swallow the next
      // one.
      if (key.kind != TokenKind::Semicolon) skipRestOfEntry(next(), key.endLine);
      return;
    }
    Token separator = next();
    if (separator.kind == TokenKind::Semicolon) {  // `"key";` maps the key to itself
      commit(key, key, entries);
      return;
    }
    if (separator.kind != TokenKind::Equals) {
      reportUnexpected(key.endLine, "'=' or ';' after the key", separator);
      skipRestOfEntry(std::move(separator), key.endLine);
      return;
    }
    Token value = next();
    if (!isText(value)) {
      reportUnexpected(separator.line, "a value after '='", value);
      skipRestOfEntry(std::move(value), separator.line);
      return;
    }
    Token terminator = next();
    if (terminator.kind != TokenKind::Semicolon) {
      reportUnexpected(value.endLine, "';' after the value", terminator);
      skipRestOfEntry(std::move(terminator), value.endLine);
      return;
    }
    commit(key, value, entries);
  }

  // An entry with a bad escape is reported and dropped, so an earlier value for the same key
  // stays. Escape errors surface only here, so an entry that is malformed in another way reports
  // just that.
  void commit(Token& key, Token& value, std::unordered_map<std::string, std::string>& entries) {
    for (const Token* token : {&key, &value}) {
      if (!token->error.empty()) {
        errors_.add(token->errorLine, token->error);
        return;
      }
    }
    // For `"key";` both parameters are the same token. The text must then be copied, since moving
    // it out would leave the key empty on the next line.
    std::string text = &key == &value ? key.value : std::move(value.value);
    entries.insert_or_assign(std::move(key.value), std::move(text));
  }

  // Skips to just after the next `;`, or to the first token on a line after `line`, which
  // then starts the next entry.
  void skipRestOfEntry(Token token, std::size_t line) {
    // The token passed in is tested too, so one that already sits on a later line is handed back
    // at once. End is not handed back, because the lexer returns it again.
    while (token.kind != TokenKind::End && token.kind != TokenKind::Semicolon) {
      if (token.line > line) {
        pending_ = std::move(token);
        return;
      }
      token = next();
    }
  }

  Lexer lexer_;
  ErrorList& errors_;
  // A token read too far, which next() returns before asking the lexer. Empty except between a
  // recovery and the following entry.
  std::optional<Token> pending_;
};

}  // namespace

NSStringsFileContents NSStringsFileParser::parse(std::string_view bytes) {
  ErrorList errors;
  // Must outlive the Parser, whose lexer only views it. A U+FFFD inside quotes stays in the entry,
  // while one between tokens also causes a parsing error.
  std::string text = decodeToUTF8(bytes, errors);
  NSStringsFileContents contents;
  Parser(text, errors).parseInto(contents.entries);
  contents.errors = errors.take();
  return contents;
}
