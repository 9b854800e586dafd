/*
 * Splits a character stream into records of fields. The first readRecord call reads the whole
 * first line into lookahead_ to pick the separator; next() and peek() then serve that buffer until
 * it is used up, and the stream after it, so the record loop need not know which one it reads. The
 * line and byte counters move on as characters are consumed.
 */
#include "sdk/places/NVXCSVReader.h"

int NVXCSVReader::next() {
  if (lookaheadPosition_ < lookahead_.size()) {
    ++bytesRead_;
    // The cast matches istream::get(): a byte such as 0xFF comes out as 255 and cannot be mistaken
    // for the end of the input.
    return static_cast<unsigned char>(lookahead_[lookaheadPosition_++]);
  }
  int c = input_.get();
  if (c != std::char_traits<char>::eof()) ++bytesRead_;
  return c;
}

int NVXCSVReader::peek() {
  if (lookaheadPosition_ < lookahead_.size())
    return static_cast<unsigned char>(lookahead_[lookaheadPosition_]);
  return input_.peek();
}

void NVXCSVReader::chooseSeparator() {
  std::getline(input_, lookahead_);
  if (!input_.eof()) lookahead_ += '\n';
  if (lookahead_.starts_with("\xEF\xBB\xBF")) {
    lookahead_.erase(0, 3);
    bytesRead_ += 3;
  }
  separator_ = ',';
  bool inQuotes = false;
  bool comma = false, semicolon = false, tab = false;
  for (char c : lookahead_) {
    if (c == '"') inQuotes = !inQuotes;
    if (inQuotes) continue;
    comma |= c == ',';
    semicolon |= c == ';';
    tab |= c == '\t';
  }
  // A comma outside quotes wins: a,b;c gives ',', while "x,y";z gives ';' because its comma is
  // quoted.
  if (!comma) separator_ = semicolon ? ';' : tab ? '\t' : ',';
}

bool NVXCSVReader::readRecord(std::vector<std::string>* fields) {
  if (!separator_) chooseSeparator();
  fields->clear();
  wellFormed_ = true;
  constexpr int kEnd = std::char_traits<char>::eof();
  int c = next();
  // Blank lines between records are not records.
  while (c == '\n' || c == '\r') {
    if (c == '\n') ++line_;
    c = next();
  }
  if (c == kEnd) return false;
  recordLine_ = line_;

  std::string field;
  bool quoted = false;
  for (;;) {
    if (c == '"' && field.empty() && !quoted) {
      quoted = true;
      // A quoted field runs to the next quote that is not doubled.
      for (;;) {
        c = next();
        if (c == kEnd) {
          wellFormed_ = false;
          fields->push_back(std::move(field));
          return true;
        }
        if (c == '\n') ++line_;
        if (c == '"') {
          // For "a""b" the second quote is followed by another, so one is swallowed, one is kept,
          // and the field is a"b.
          if (peek() != '"') break;
          next();
        }
        field += static_cast<char>(c);
      }
      c = next();
      continue;
    }
    if (c == separator_ || c == '\n' || c == '\r' || c == kEnd) {
      fields->push_back(std::move(field));
      // A moved-from string has no promised content, and the test for an opening quote needs an
      // empty field.
      field.clear();
      quoted = false;
      if (c == separator_) {
        c = next();
        continue;
      }
      if (c == '\r' && peek() == '\n') next();
      if (c != kEnd) ++line_;
      return true;
    }
    // Text after a closing quote, or a quote inside an unquoted field, is kept as it is.
    field += static_cast<char>(c);
    c = next();
  }
}
