#pragma once

#include <cstddef>
#include <string>

namespace pqxx {
class connection_base;
}

// Loads places into PostgreSQL + PostGIS: the schema (PlacesSchema.h) when missing, then each
// source in one transaction: its old places deleted and its places written with COPY, so that
// loading a source again gives the same table and a failed load leaves the old one.
//
// A source is an embedded places database (the file the project's importer builds from the
// open data, with the user's own imported places after the open data's rows). Throws
// std::runtime_error with a message for the operator on any failure.
class PlacesLoader {
 public:
  explicit PlacesLoader(pqxx::connection_base& connection) : connection_(connection) {}

  // Refuses a read replica (the load would fail half-way otherwise).
  void createSchema();
  // Returns the number of places loaded. `userPlaces`: every place in the file is the user's
  // own (ranked before the open data's in text search); otherwise those after the open data's
  // last row are.
  std::size_t loadEmbeddedDatabase(const std::string& path, const std::string& source,
                                   bool userPlaces = false);

 private:
  void waitForReplicasPast(const std::string& loadTransaction, const std::string& source);
  void rebuildNearestIndexAfter(std::size_t written, const std::string& source);

  pqxx::connection_base& connection_;
};

// The ORDER BY clause (SQLite and PostgreSQL alike) of the order a load writes places in,
// over the given columns: row, latitude, longitude.
std::string PlacesLoadOrder(const std::string& row, const std::string& latitude,
                            const std::string& longitude);

// Text for a COPY text-format field: backslash, tab, newline and carriage return escaped.
std::string PlacesCopyEscaped(const std::string& text);
