#include "services/places/PlacesLoader.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <stdexcept>
#include <thread>

#include "services/places/PlacesJSON.h"
#include "services/places/PlacesSchema.h"

namespace {

struct SQLiteCloser {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string column(sqlite3_stmt* statement, int index) {
  const unsigned char* text = sqlite3_column_text(statement, index);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            std::size_t(sqlite3_column_bytes(statement, index)))
              : std::string();
}

std::string exactNumber(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// "locality political" -> {"locality", "political"}; types are category names (a-z, 0-9, _).
std::vector<std::string> typeNames(const std::string& types, const std::string& placeID) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < types.size()) {
    std::size_t end = types.find(' ', start);
    if (end == std::string::npos) end = types.size();
    std::string type = types.substr(start, end - start);
    start = end + 1;
    if (type.empty()) continue;
    for (char c : type)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
        throw std::runtime_error("the place " + placeID +
                                 " has a type that is not a category name");
    names.push_back(std::move(type));
  }
  return names;
}

// {locality,political}: the names need no quoting (category names only).
std::string typesArray(const std::vector<std::string>& names) {
  std::string array = "{";
  for (std::size_t i = 0; i < names.size(); ++i)
    array += (i ? "," : "") + names[i];
  return array + "}";
}

// The attribution fragments, stored as a JSON array of strings.
std::vector<std::string> attributionList(const std::string& fragments, const std::string& placeID) {
  auto list = nlohmann::json::parse(fragments, nullptr, false);
  std::vector<std::string> strings;
  bool valid = list.is_array();
  if (valid)
    for (const auto& item : list) {
      if (!item.is_string())
        valid = false;
      else
        strings.push_back(item.get<std::string>());
    }
  if (!valid)
    throw std::runtime_error("the place " + placeID +
                             " has attributions that are not a list of texts");
  return strings;
}

}  // namespace

// Spatial order (bands of a quarter degree of latitude, west to east in each), so that the
// nearest places to a point share a few table pages. But a GiST index built from points in
// sorted order is a poor one: each split leaves a page half full that no later point comes
// back to, and the pages' boxes follow the bands (a query near the pole read five times the
// index pages). So one place in fifty goes first, in a scattered order (a multiplicative hash
// of its row): the index grown from them spans the world at once, and the sorted rest fills
// its pages in where they belong.
std::string PlacesLoadOrder(const std::string& row, const std::string& latitude,
                            const std::string& longitude) {
  return "ORDER BY " + row + " % 50 <> 0, CASE WHEN " + row + " % 50 = 0 THEN (" + row +
         " * 2654435761) % 4294967296 ELSE 0 END, CAST((" + latitude + " + 90) * 4 AS INTEGER), " +
         longitude + ", " + row;
}

std::string PlacesCopyEscaped(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void PlacesLoader::createSchema() {
  pqxx::work transaction(connection_);
  if (transaction.exec1("SELECT pg_is_in_recovery()")[0].as<bool>())
    throw std::runtime_error("the database is a read replica; load into the primary");
  // One loader at a time: two creating the schema at once would collide.
  transaction.exec("SELECT pg_advisory_xact_lock(7305071)");
  transaction.exec(PlacesSchema::kCreate);
  transaction.commit();
}

// A load that replaces a source writes its places while the old ones' index entries are still
// there (the delete and the copy are one transaction); vacuumed away, they leave the nearest
// index's pages part empty and its boxes drawn round both (the full data reloaded: 29 MB
// against 18 MB rebuilt, and a query by the poles read two thirds more pages). Built again
// from the table, it is as a first load leaves it. Only after a load that wrote a good part of
// the table; concurrently, so that the nearest queries go on meanwhile, on the primary and the
// replicas.
void PlacesLoader::rebuildNearestIndexAfter(std::size_t written, const std::string& source) {
  try {
    pqxx::nontransaction transaction(connection_);
    auto places = transaction.exec1("SELECT count(*) FROM places")[0].as<std::size_t>();
    if (written * 10 < places) return;
    // What a rebuild cut short (a lost connection) leaves behind.
    transaction.exec("DROP INDEX CONCURRENTLY IF EXISTS places_unit_xyz_ccnew");
    transaction.exec("REINDEX INDEX CONCURRENTLY places_unit_xyz");
  } catch (const std::exception& failure) {
    std::cerr << "nvx-places-load: " << source
              << " is loaded, but rebuilding the nearest index after it failed: " << failure.what()
              << "\n";
  }
}

// With hot_standby_feedback, each replica tells the primary the oldest transaction its
// queries may still see, and the primary's vacuum keeps every row such a transaction could
// read. Until a replica has replayed the load and said so (deploy/postgresql: within a second),
// the replaced places count as visible there, and a vacuum straight after the commit removed
// none of them. Waits for that, at most half a minute: a replica that holds back longer (a
// long query) leaves the rest to autovacuum.
void PlacesLoader::waitForReplicasPast(const std::string& loadTransaction,
                                       const std::string& source) {
  constexpr auto kLongest = std::chrono::seconds(30);
  auto deadline = std::chrono::steady_clock::now() + kLongest;
  try {
    for (;;) {
      pqxx::nontransaction transaction(connection_);
      // Ages, so that the comparison holds across the 32-bit counter's wraparound.
      auto behind =
          transaction
              .exec_params1(
                  "SELECT count(*) FROM pg_stat_replication WHERE backend_xmin IS NOT "
                  "NULL AND age(backend_xmin) >= age(($1::bigint % 4294967296)::text::xid)",
                  loadTransaction)[0]
              .as<int>();
      transaction.commit();
      if (behind == 0) return;
      if (std::chrono::steady_clock::now() >= deadline) {
        std::cerr << "nvx-places-load: " << source << ": a replica still reads from before the "
                  << "load; the replaced places are left to autovacuum\n";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } catch (const std::exception& failure) {
    std::cerr << "nvx-places-load: " << source
              << " is loaded, but asking how far the replicas are failed: " << failure.what()
              << "\n";
  }
}

std::size_t PlacesLoader::loadEmbeddedDatabase(const std::string& path, const std::string& source,
                                               bool userPlaces) {
  sqlite3* opened = nullptr;
  int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, SQLiteCloser> database(opened);
  if (status != SQLITE_OK)
    throw std::runtime_error("the places database " + path + " cannot be opened: " +
                             (opened ? sqlite3_errmsg(opened) : sqlite3_errstr(status)));
  auto prepare = [&](const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error("the file " + path +
                               " is not a places database: " + sqlite3_errmsg(database.get()));
    return std::unique_ptr<sqlite3_stmt, SQLiteCloser>(statement);
  };
  // The rows after the open data's last one are the user's own places.
  int64_t lastOpenDataRow = userPlaces ? 0 : INT64_MAX;
  if (!userPlaces) {
    auto metadata = prepare("SELECT value FROM metadata WHERE key = 'open_data.last_id'");
    if (sqlite3_step(metadata.get()) == SQLITE_ROW)
      lastOpenDataRow = sqlite3_column_int64(metadata.get(), 0);
  }
  auto places = prepare(
      "SELECT p.id, p.place_id, p.name, p.formatted_address, p.latitude, p.longitude, p.types, "
      "p.population, p.radius_m, a.fragments, p.search_name || ' ' || p.search_alternates "
      "FROM places p LEFT JOIN attributions a ON a.id = p.attribution_id " +
      PlacesLoadOrder("p.id", "p.latitude", "p.longitude"));

  pqxx::work transaction(connection_);
  if (transaction.exec1("SELECT pg_is_in_recovery()")[0].as<bool>())
    throw std::runtime_error("the database is a read replica; load into the primary");
  transaction.exec_params("DELETE FROM places WHERE source = $1", source);
  std::size_t count = 0;
  {
    pqxx::stream_to copy(
        transaction, "places",
        std::vector<std::string>{"place_id", "source", "row_order", "user_place", "name", "address",
                                 "lat", "lon", "types", "population", "radius_m", "attributions",
                                 "search_text", "answer"});
    while ((status = sqlite3_step(places.get())) == SQLITE_ROW) {
      sqlite3_stmt* row = places.get();
      int64_t id = sqlite3_column_int64(row, 0);
      std::string placeID = column(row, 1);
      bool hasAddress = sqlite3_column_type(row, 3) != SQLITE_NULL;
      std::string address = column(row, 3);
      std::string attributions = sqlite3_column_type(row, 9) == SQLITE_NULL ? "[]" : column(row, 9);
      std::string name = column(row, 2);
      double latitude = sqlite3_column_double(row, 4), longitude = sqlite3_column_double(row, 5);
      auto types = typeNames(column(row, 6), placeID);
      std::string answer = PlacesJSON::placeObject(
          placeID, name, hasAddress ? std::optional<std::string>(address) : std::nullopt, latitude,
          longitude, types, attributionList(attributions, placeID));
      copy << std::make_tuple(
          placeID, source, std::to_string(id), std::string(id > lastOpenDataRow ? "t" : "f"), name,
          hasAddress ? address.c_str() : static_cast<const char*>(nullptr), exactNumber(latitude),
          exactNumber(longitude), typesArray(types), std::to_string(sqlite3_column_int64(row, 7)),
          exactNumber(sqlite3_column_double(row, 8)), attributions, column(row, 10), answer);
      ++count;
    }
    copy.complete();
  }
  if (status != SQLITE_DONE)
    throw std::runtime_error("the places database " + path +
                             " failed to read: " + sqlite3_errmsg(database.get()));
  auto loadTransaction =
      transaction.exec1("SELECT pg_current_xact_id()::text")[0].as<std::string>();
  transaction.commit();
  waitForReplicasPast(loadTransaction, source);
  // The replaced rows' index entries stay until a vacuum, and every nearest query would step
  // over them: vacuum (and analyse) at once rather than when autovacuum comes round.
  // The places are in by now: a vacuum that fails (the connection lost) is reported, not
  // taken for a failed load; autovacuum does it later.
  try {
    pqxx::nontransaction(connection_).exec("VACUUM (ANALYZE) places");
  } catch (const std::exception& failure) {
    std::cerr << "nvx-places-load: " << source
              << " is loaded, but vacuuming after it failed: " << failure.what() << "\n";
  }
  rebuildNearestIndexAfter(count, source);
  return count;
}
