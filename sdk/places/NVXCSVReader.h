#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Reads comma-separated values as RFC 4180 writes them, one record at a time: fields in double
// quotes may hold separators, line breaks and doubled quotes; records end with LF or CRLF; a
// UTF-8 byte order mark at the start is skipped. The separator is ',' unless the first line
// has none and has ';' or a tab (as some spreadsheets write).
class NVXCSVReader {
 public:
  explicit NVXCSVReader(std::istream& input) : input_(input) {}

  // The next record's fields; false at the end of the input. A record whose quoted field is
  // never closed ends the input: it is returned with wellFormed() false.
  bool readRecord(std::vector<std::string>* fields);
  // Whether the last record read was well formed (see readRecord).
  bool wellFormed() const { return wellFormed_; }
  // The line the last record started on, from 1.
  std::size_t recordLine() const { return recordLine_; }
  uint64_t bytesRead() const { return bytesRead_; }
  char separator() const { return separator_; }

 private:
  int next();
  int peek();
  void chooseSeparator();

  std::istream& input_;
  char separator_ = 0;
  bool wellFormed_ = true;
  std::size_t line_ = 1;
  std::size_t recordLine_ = 0;
  uint64_t bytesRead_ = 0;
  // The first line, read ahead to choose the separator.
  std::string lookahead_;
  std::size_t lookaheadPosition_ = 0;
};
