// nvx-places-load: puts places into PostgreSQL + PostGIS for the places server.
//   nvx-places-load --db <connection string> [--source NAME FILE.db]... [--user NAME FILE]...
// Creates the schema when missing; each source is loaded in one transaction and replaces that
// source's earlier load. --source: an embedded places database (the open data, with any
// places the user imported into it); --user: a user's own places file (GeoJSON, CSV, OSM XML).
// Without sources, only the schema.
// Exit status 0 when everything was loaded, 1 with a message otherwise.

#include <chrono>
#include <iostream>
#include <pqxx/pqxx>
#include <string>
#include <utility>
#include <vector>

#include "services/places/PlacesLoader.h"
#include "services/places/PlacesUserFile.h"

int main(int argc, char** argv) {
  std::string connection;
  struct Source {
    std::string name;
    std::string file;
    bool userFile;
  };
  std::vector<Source> sources;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--db" && i + 1 < argc) {
      connection = argv[++i];
    } else if ((argument == "--source" || argument == "--user") && i + 2 < argc) {
      sources.push_back({argv[i + 1], argv[i + 2], argument == "--user"});
      i += 2;
    } else {
      std::cerr << "usage: nvx-places-load --db <connection string> [--source NAME FILE.db]... "
                   "[--user NAME FILE]...\n";
      return 2;
    }
  }
  if (connection.empty()) {
    std::cerr << "nvx-places-load: --db is required\n";
    return 2;
  }
  std::string current;
  try {
    pqxx::connection database(connection);
    PlacesLoader loader(database);
    loader.createSchema();
    for (const auto& [name, file, userFile] : sources) {
      current = name;
      auto start = std::chrono::steady_clock::now();
      std::size_t count = 0;
      if (userFile) {
        PlacesUserFile places(file);
        count = loader.loadEmbeddedDatabase(places.databasePath(), name, true);
      } else {
        count = loader.loadEmbeddedDatabase(file, name);
      }
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::cout << "nvx-places-load: " << name << ": " << count << " places from " << file
                << " in " << seconds << " s" << std::endl;
    }
  } catch (const pqxx::broken_connection& failure) {
    std::cerr << "nvx-places-load: cannot reach the database: " << failure.what() << "\n";
    return 1;
  } catch (const std::exception& failure) {
    if (current.empty())
      std::cerr << "nvx-places-load: the schema could not be made: " << failure.what() << "\n";
    else
      std::cerr << "nvx-places-load: loading " << current << " failed, its places are as they were: "
                << failure.what() << "\n";
    return 1;
  }
  return 0;
}
