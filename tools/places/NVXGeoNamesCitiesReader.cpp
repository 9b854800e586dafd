/*
 * Decodes a run of length-prefixed messages into cities. One cursor walks the whole buffer from
 * prefix to prefix, and a second one, bounded to a single message, reads its fields, so that a bad
 * field cannot run into the next record. The coordinate sums live outside the record loop, so
 * records can only be decoded in order from the first. Decoding stops at the first malformed
 * record, with the cities before it already in the caller's vector.
 */
#include "tools/places/NVXGeoNamesCitiesReader.h"

#include <fstream>
#include <sstream>

namespace {

// A cursor that refers to the caller's string, which must outlive it. A read that fails may
// already have moved the position, so the caller has to give up on the message rather than try
// again.
class ProtobufInput {
 public:
  ProtobufInput(const std::string& bytes, std::size_t begin, std::size_t end)
      : bytes_(bytes), position_(begin), end_(end) {}

  bool atEnd() const { return position_ >= end_; }
  std::size_t position() const { return position_; }
  void skipTo(std::size_t position) { position_ = position; }

  // Seven bits a byte, lowest first, the high bit saying that more follow: the bytes AC 02 give
  // 0x2c + (2 << 7) = 300. The shift ends at 63, so a tenth byte that still asks for more fails.
  // *value is written only on success.
  bool readVarint(uint64_t* value) {
    uint64_t result = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (position_ >= end_) return false;
      auto byte = static_cast<unsigned char>(bytes_[position_++]);
      result |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) {
        *value = result;
        return true;
      }
    }
    return false;
  }

  bool readZigzag(int64_t* value) {
    uint64_t raw;
    if (!readVarint(&raw)) return false;
    *value = static_cast<int64_t>(raw >> 1) ^ -static_cast<int64_t>(raw & 1);
    return true;
  }

  bool readString(std::string* value) {
    uint64_t length;
    // Compared with what remains, because adding a huge length to the position could wrap round.
    if (!readVarint(&length) || length > end_ - position_) return false;
    value->assign(bytes_, position_, length);
    position_ += length;
    return true;
  }

  bool skip(unsigned wireType) {
    uint64_t ignored;
    switch (wireType) {
      case 0:
        return readVarint(&ignored);
      case 1:
        return advance(8);
      case 2:
        if (!readVarint(&ignored)) return false;
        return advance(ignored);
      case 5:
        return advance(4);
      // The length of any other wire type is not known here, so the record cannot be read further.
      default:
        return false;
    }
  }

 private:
  bool advance(uint64_t count) {
    if (count > end_ - position_) return false;
    position_ += count;
    return true;
  }

  const std::string& bytes_;
  std::size_t position_;
  std::size_t end_;
};

}  // namespace

bool NVXGeoNamesCitiesReader::readFileCitiesError(const std::string& path,
                                                  std::vector<NVXGeoNamesCity>* cities,
                                                  std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (!decodeCitiesError(bytes.str(), cities, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool NVXGeoNamesCitiesReader::decodeCitiesError(const std::string& bytes,
                                                std::vector<NVXGeoNamesCity>* cities,
                                                std::string* error) {
  ProtobufInput input(bytes, 0, bytes.size());
  // Running sums in units of 1e-5 degrees. Integers keep them exact over the whole file: deltas of
  // 854000 and then -1000 give 8.54 and 8.53 degrees.
  int64_t longitudeUnits = 0;
  int64_t latitudeUnits = 0;
  while (!input.atEnd()) {
    std::size_t start = input.position();
    uint64_t length;
    if (!input.readVarint(&length) || length > bytes.size() - input.position()) {
      *error = "a truncated record at byte " + std::to_string(start);
      return false;
    }
    ProtobufInput message(bytes, input.position(), input.position() + length);
    input.skipTo(input.position() + length);

    NVXGeoNamesCity city;
    bool read = true;
    while (read && !message.atEnd()) {
      uint64_t key;
      if (!message.readVarint(&key)) {
        read = false;
        break;
      }
      unsigned field = static_cast<unsigned>(key >> 3);
      unsigned wireType = static_cast<unsigned>(key & 7);
      int64_t delta = 0;
      uint64_t population = 0;
      std::string ignored;
      // Each known field insists on its wire type, since its bytes would be misread as another; a
      // mismatch fails the record.
      switch (field) {
        case 1:
          read = wireType == 0 && message.readZigzag(&city.geonameID);
          break;
        case 2:
          read = wireType == 2 && message.readString(&city.name);
          break;
        case 3:
          read = wireType == 2 && message.readString(&city.countryCode);
          break;
        case 5:
          read = wireType == 2 && message.readString(&city.municipalityCode);
          break;
        case 7:
          read = wireType == 2 && message.readString(&city.featureCode);
          break;
        case 8:
          read = wireType == 2 && message.readString(&city.admin1Code);
          break;
        case 9:
          read = wireType == 0 && message.readVarint(&population);
          city.population = static_cast<int64_t>(population);
          break;
        // A sum beyond int64_t is no coordinate: the record is malformed.
        case 10:
          read = wireType == 0 && message.readZigzag(&delta) &&
                 !__builtin_add_overflow(longitudeUnits, delta, &longitudeUnits);
          break;
        case 11:
          read = wireType == 0 && message.readZigzag(&delta) &&
                 !__builtin_add_overflow(latitudeUnits, delta, &latitudeUnits);
          break;
        default:
          read = message.skip(wireType);
      }
    }
    if (!read) {
      *error = "a malformed record at byte " + std::to_string(start);
      return false;
    }
    // A record without a delta field keeps the sum as it was, and so the previous place's value.
    city.longitude = static_cast<double>(longitudeUnits) / 1e5;
    city.latitude = static_cast<double>(latitudeUnits) / 1e5;
    cities->push_back(std::move(city));
  }
  return true;
}
