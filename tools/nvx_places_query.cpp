// Queries a places database: the snap-to-place answer at a point and the text search, as JSON,
// as a table for people, or as GeoJSON that nvx_places_import user reads back (the test
// fixtures are made so). `nvx_places_query --help` tells how.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUnicode.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesDatabaseLocator.h"
#include "sdk/places/NVXSDKName.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"
#include "sdk/places/NVXUserPlacesImportTypes.h"
#include "tools/NVXTextTable.h"

using nlohmann::ordered_json;

namespace {

// The help texts write this ceiling out as 20, so a change of the database's maximum has to be
// carried into them by hand.
constexpr std::size_t kMaxLimit = NVXPlacesDatabase::kMaxResults;

// `near` decides which fields count: `coordinate` when it is true, `text` and `bounds` when it is
// false. Null `bounds` means a search without an area. `limit` may be 0, which prints no places.
struct Query {
  bool near = false;
  CLLocationCoordinate2D coordinate{};
  std::string text;
  std::shared_ptr<NVXCoordinateBounds> bounds;
  std::size_t limit = kMaxLimit;
};

// ---- Reading the command line

// Each reader returns why the text is not a value, or nothing.
std::string readLimit(const std::string& text, std::size_t* limit) {
  // from_chars skips no blanks and takes no sign for an unsigned type, so " 5", "+5" and "-1" all
  // fail. It stops at the first character it can't use, which is why `end` is compared too: "5x"
  // reads as 5 but leaves the x.
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), *limit);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
      *limit > kMaxLimit)
    return "'" + text + "' is not a whole number from 0 to " + std::to_string(kMaxLimit);
  return {};
}

std::string readDegrees(const std::string& text, const char* what, double range, double* value) {
  if (!NVXParseDecimal(text, value))
    return "the " + std::string(what) + " '" + text + "' is not a number";
  // Both ends belong to the range: a latitude of 90 passes and 90.5 is refused. The library's
  // to_string writes the limit as 90, where std::to_string would write 90.000000.
  if (*value < -range || *value > range)
    return "the " + std::string(what) + " " + text + " is outside -" +
           CLI::detail::to_string(range) + " to " + CLI::detail::to_string(range);
  return {};
}

// `bounds` is set only after all four numbers have been read and the south and north edges
// compared. Callers must still look at the returned text, because an area that isn't valid has
// been stored by then.
std::string readBounds(const std::string& text, std::shared_ptr<NVXCoordinateBounds>* bounds) {
  const char* format = "SOUTH,WEST,NORTH,EAST in degrees";
  auto parts = CLI::detail::split(text, ',');
  if (parts.size() != 4) return "'" + text + "' is not " + format;
  double values[4];
  const char* names[4] = {"south", "west", "north", "east"};
  for (int i = 0; i < 4; ++i) {
    // Even positions are latitudes and odd ones longitudes, so "47.3,8.4,47.5,8.7" is checked
    // against 90, 180, 90, 180. The first bad number ends the reading and is named by its edge.
    std::string problem = readDegrees(parts[i], names[i], i % 2 ? 180 : 90, &values[i]);
    if (!problem.empty()) return problem;
  }
  // Only the latitudes have a fixed order. A west greater than the east is let through, since 170
  // to -170 is a real area 20 degrees wide across the antimeridian.
  if (values[0] > values[2])
    return "the south edge " + parts[0] + " is north of the north edge " + parts[2];
  // The corners' rectangle the shorter way round, as a map's visible region is.
  *bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({values[0], values[1]},
                                                              {values[2], values[3]});
  if (!(*bounds)->isValid()) return "'" + text + "' is no area";
  return {};
}

const char* const kDescription =
    "Queries a places database and prints what it finds: one JSON object for one query, an\n"
    "array for several (--table prints a table instead, --geojson the places found).";

const char* const kFooter = R"(Queries, one or more in any order (the same one again too):
  near LAT LON [--limit N]
      The snap-to-place answer at the point: the focused place (the first of the places
      nearest the point that reaches it, else a place for the spot itself) and the places
      nearest first, with their distance in metres.
  search TEXT [--bounds SOUTH,WEST,NORTH,EAST] [--limit N]
      The text search answer (TEXT is one argument: quote several words): names with a
      word starting with each word of the text, ignoring case and accents; places inside
      the bounds first (the corners' rectangle the shorter way round: a west of 170 and an
      east of -170 cross the antimeridian), then by population.

--geojson prints every place found, once each and in the database's order, with the
population and radius that nvx_places_import user reads back.

Without --db the database is found as the places service finds it: the file
$NVX_PLACES_DATABASE names (which must exist), else places.db beside the library or in the
install prefix's share folder, else the source tree's .data/places.db (tools/setup-data.sh).

Examples:
  nvx_places_query near 47.3769 8.5417
  nvx_places_query --table search Zürich --bounds 47.3,8.4,47.5,8.7
  nvx_places_query --geojson near 47.3769 8.5417 near 47.45 8.58 --limit 8

Exit status: 0 answered, 1 the database cannot be opened or queried, 2 a mistake on the
command line.)";

// The queries of the command line, in order; false when it asked for no queries (--help) or
// had a mistake (told on standard error); `status` is then the exit status.
struct CommandLine {
  // Empty when --db wasn't given, which makes databasePathFor search for a file.
  std::string databasePath;
  // At most one of `table` and `geojson` is true once readCommandLine has succeeded; with neither,
  // the output is JSON.
  bool table = false;
  bool geojson = false;
  std::vector<Query> queries;
};

// The option targets and callbacks refer to locals of this function, which works because the
// parsing also happens in here. On false, `line` may hold queries read before the mistake, so the
// caller must not use it.
bool readCommandLine(int argc, char** argv, CommandLine* line, int* status) {
  CLI::App app(kDescription, "nvx_places_query");
  app.footer(kFooter);
  app.option_defaults()->always_capture_default(false);
  app.add_option("--db", line->databasePath, "the places database file")->type_name("FILE");
  std::size_t defaultLimit = kMaxLimit;
  app.add_option_function<std::string>(
         "--limit",
         [&](const std::string& text) {
           // This runs at the moment the option is met, so the default is already in place when
           // the callback of a later query asks for it. Queries completed earlier on the line keep
           // the limit they had.
           std::string problem = readLimit(text, &defaultLimit);
           if (!problem.empty()) throw CLI::ValidationError("--limit", problem);
         },
         "places per query, 0 to 20 (default 20)")
      ->type_name("N")
      ->trigger_on_parse();
  app.add_flag("--table", line->table, "a table for people instead of JSON");
  app.add_flag("--geojson", line->geojson, "the places found as GeoJSON (see below)");

  // Each query is read when its words are, so that the same query may come again.
  std::string latitude, longitude, ownLimit, boundsText;
  // The strings here and above are shared between queries: the parser writes the words into them
  // and the query's callback empties them. `ownLimit` serves both kinds of query.
  std::string text;
  // A query's own limit beats the default. With `--limit 5 near 1 2 --limit 3 near 3 4` the first
  // query gets 3 and the second 5.
  auto limitFor = [&](const char* query) {
    std::size_t limit = defaultLimit;
    if (!ownLimit.empty()) {
      std::string problem = readLimit(ownLimit, &limit);
      if (!problem.empty()) throw CLI::ValidationError(std::string(query) + " --limit", problem);
    }
    // Without this, a following query that gives no limit would inherit this one's.
    ownLimit.clear();
    return limit;
  };
  auto* near = app.add_subcommand("near", "the places at and nearest a point");
  near->add_option("latitude", latitude, "degrees, -90 to 90")->type_name("LAT");
  near->add_option("longitude", longitude, "degrees, -180 to 180")->type_name("LON");
  near->add_option("--limit", ownLimit, "the places this query prints, 0 to 20")->type_name("N");
  // immediate_callback runs the callback as soon as this query's words end, rather than after the
  // whole line, so each repetition is stored separately. fallthrough hands options this query
  // doesn't know, such as --table, to the main program, so they may follow a query.
  near->immediate_callback()->fallthrough()->callback([&] {
    Query query;
    query.near = true;
    // Positional words fill the latitude first, so an empty longitude covers both `near` alone and
    // `near 47.3769`.
    if (longitude.empty()) throw CLI::ValidationError("near", "takes a point: near LAT LON");
    // The latitude is read first, so it is the one reported when both are wrong. `text` in this
    // loop is the word being read and hides the search text outside.
    for (auto [text, what, range, value] :
         {std::tuple{&latitude, "latitude", 90.0, &query.coordinate.latitude},
          std::tuple{&longitude, "longitude", 180.0, &query.coordinate.longitude}}) {
      std::string problem = readDegrees(*text, what, range, value);
      if (!problem.empty()) throw CLI::ValidationError("near", problem);
    }
    // Emptied so that a later `near` with too few words is refused instead of silently reusing
    // this point.
    latitude.clear();
    longitude.clear();
    query.limit = limitFor("near");
    line->queries.push_back(query);
  });
  auto* search = app.add_subcommand("search", "the places whose names start with the text");
  search->add_option("text", text, "the words to search for (one argument)")->type_name("TEXT");
  search->add_option("--bounds", boundsText, "the map's area, whose places come first")
      ->type_name("S,W,N,E");
  search->add_option("--limit", ownLimit, "the places this query prints, 0 to 20")->type_name("N");
  search->immediate_callback()->fallthrough()->callback([&] {
    Query query;
    if (text.empty())
      throw CLI::ValidationError("search", "takes the text to search for: search TEXT");
    query.text = std::move(text);
    // A moved-from string has unspecified content, so it is cleared explicitly; the emptiness
    // check of the next search depends on that.
    text.clear();
    if (!boundsText.empty()) {
      std::string problem = readBounds(boundsText, &query.bounds);
      if (!problem.empty()) throw CLI::ValidationError("search --bounds", problem);
      // Otherwise a later search without --bounds would be given this area.
      boundsText.clear();
    }
    query.limit = limitFor("search");
    line->queries.push_back(query);
  });
  // Rewrites the library's complaint about leftover words. Its text ends in a colon, a space and
  // the words, so the part two characters after the colon is kept: "The following argument was not
  // expected: --foo" becomes "unknown option --foo". A leftover that doesn't begin with a dash
  // gets the hint about quoting instead.
  app.failure_message([](const CLI::App*, const CLI::Error& failure) {
    std::string message = failure.what();
    bool extra = dynamic_cast<const CLI::ExtrasError*>(&failure) != nullptr;
    if (extra && message.find(": -") != std::string::npos)
      message = "unknown option " + message.substr(message.find(':') + 2);
    else if (extra)
      message = "not a query nor an option: " + message.substr(message.find(':') + 2) +
                " (the queries are near and search; a search text of several words is "
                "quoted)";
    return "nvx_places_query: " + message + "\nRun with --help for more information.\n";
  });
  try {
    app.parse(argc, argv);
    // These checks need the whole line, so they come after parsing. Throwing the parser's own
    // error type gives them the same message form and exit status as the other mistakes.
    if (line->table && line->geojson)
      throw CLI::ValidationError("--table", "prints a table, --geojson GeoJSON: give one of them");
    if (line->queries.empty())
      throw CLI::ValidationError("no query", "give near LAT LON or search TEXT");
  } catch (const CLI::ParseError& failure) {
    // Help goes to standard output with status 0; a mistake to standard error with status 2.
    *status = app.exit(failure) == 0 ? 0 : 2;
    return false;
  }
  return true;
}

// ---- Answers

ordered_json placeJSON(const NVXPlace& place) {
  // The ordered type prints keys in the order they are added here, so moving these lines changes
  // the output.
  ordered_json json;
  json["placeID"] = place.placeID();
  json["name"] = place.name();
  // The key is present even without an address, with null as its value; printTable turns that null
  // into an empty cell.
  json["formattedAddress"] =
      place.formattedAddress() ? ordered_json(*place.formattedAddress()) : ordered_json(nullptr);
  json["coordinate"] = {{"latitude", place.coordinate().latitude},
                        {"longitude", place.coordinate().longitude}};
  json["types"] = place.types();
  json["htmlAttributions"] = place.htmlAttributions();
  return json;
}

// One query's answer: JSON (which the table is printed from) and the store positions found.
ordered_json answerQuery(NVXPlacesDatabase& database, const Query& query,
                         std::set<std::size_t>* found, std::shared_ptr<const NSError>* error) {
  // A near query leaves `error` alone and returns an object. Only a failed search returns null,
  // which the caller can tell from a search that found nothing: that one is an object with an
  // empty "places" list.
  ordered_json answer;
  ordered_json places = ordered_json::array();
  if (query.near) {
    NVXPlacesDatabase::Snap snap;
    database.snapToLocationInto(query.coordinate, snap);
    answer["near"] = {{"latitude", query.coordinate.latitude},
                      {"longitude", query.coordinate.longitude}};
    // Without a focused index the place is built from the coordinate and has no position in the
    // store. The next key tells the two cases apart.
    answer["focusedPlace"] =
        snap.focused ? placeJSON(*database.store().placeAt(*snap.focused))
                     : placeJSON(*NVXInMemoryPlacesBackend::placeForCoordinate(query.coordinate));
    answer["focusedPlaceIsTheSpot"] = !snap.focused;
    // The limit trims only this list; the focused place is reported even with a limit of 0.
    for (std::size_t i = 0; i < snap.nearest.size() && i < query.limit; ++i) {
      ordered_json place = placeJSON(*database.store().placeAt(snap.nearest[i].index));
      place["distanceMetres"] = snap.nearest[i].metres;
      places.push_back(place);
      // The set is shared by all queries, so a place found twice is kept once, and walking it
      // gives ascending store positions.
      found->insert(snap.nearest[i].index);
    }
  } else {
    std::vector<std::size_t> indices;
    if (!database.matchingPlacesForQueryBoundsError(query.text, query.bounds, &indices, error))
      return nullptr;
    answer["search"] = query.text;
    if (query.bounds)
      answer["bounds"] = {{"south", query.bounds->southWest().latitude},
                          {"west", query.bounds->southWest().longitude},
                          {"north", query.bounds->northEast().latitude},
                          {"east", query.bounds->northEast().longitude}};
    // The cut comes after the database has ordered the matches, so a small limit keeps the front
    // of that order.
    for (std::size_t i = 0; i < indices.size() && i < query.limit; ++i) {
      ordered_json place = placeJSON(*database.store().placeAt(indices[i]));
      // The key exists only for a search with bounds. printTable relies on that when it fills its
      // second column.
      if (query.bounds)
        place["insideBounds"] =
            query.bounds->containsCoordinate(database.store().coordinates()[indices[i]]);
      places.push_back(place);
      found->insert(indices[i]);
    }
  }
  answer["places"] = places;
  return answer;
}

// Joins strings with commas: ["cafe", "food"] gives "cafe, food", and an empty list gives an empty
// string. An item that isn't a string would make get throw.
std::string joined(const ordered_json& list) {
  std::string text;
  for (const auto& item : list)
    text += (text.empty() ? "" : ", ") + item.get<std::string>();
  return text;
}

// The answer as people read it: a line saying what was asked, then a table of the places.
void printTable(const ordered_json& answer) {
  // The keys of the answer tell which kind of query it was: answerQuery writes "near" for one and
  // "search" for the other.
  bool near = answer.contains("near");
  if (near) {
    const auto& focused = answer["focusedPlace"];
    // The cleaned string is a temporary that lives until the end of this whole statement, so its
    // c_str() may be passed to printf but not kept in a variable for later.
    std::printf("near %.6f, %.6f: %s\n", answer["near"]["latitude"].get<double>(),
                answer["near"]["longitude"].get<double>(),
                answer["focusedPlaceIsTheSpot"].get<bool>()
                    ? "no place reaches the point; the spot itself is the focused place"
                    : NSUnicodeReplacingInvalidUTF8("the focused place is " +
                                                    focused["name"].get<std::string>() + " (" +
                                                    focused["placeID"].get<std::string>() + ")")
                          .c_str());
  } else {
    std::printf("search \"%s\"%s: %zu places\n",
                NSUnicodeReplacingInvalidUTF8(answer["search"].get<std::string>()).c_str(),
                answer.contains("bounds") ? ", places inside the bounds first" : "",
                answer["places"].size());
  }
  // The second column: the distance of a place near a point, whether a place found by a
  // search lies inside the bounds (when there are bounds).
  bool hasSecond = near || answer.contains("bounds");
  // Built with all six columns, then cut to five for a search without bounds. The rows below are
  // cut by the same condition, which keeps cells and headings in step.
  std::vector<std::string> header = {
      "#", near ? "metres" : "inside", "name", "address", "types", "place ID"};
  if (!hasSecond) header.erase(header.begin() + 1);
  NVXTextTable table(header);
  table.alignRight(0);
  // Column 1 holds a number only for a near query; otherwise it is yes/no or, after the cut, the
  // name.
  if (near) table.alignRight(1);
  std::size_t row = 0;
  for (const auto& place : answer["places"]) {
    // Distances are rounded to whole metres here, 12.6 to 13, while the JSON keeps the full value.
    // Halves round away from zero.
    std::string second;
    if (near)
      second = std::to_string(std::lround(place["distanceMetres"].get<double>()));
    else if (place.contains("insideBounds"))
      second = place["insideBounds"].get<bool>() ? "yes" : "no";
    std::vector<std::string> cells = {
        std::to_string(++row),
        second,
        place["name"].get<std::string>(),
        place["formattedAddress"].is_string() ? place["formattedAddress"].get<std::string>() : "",
        joined(place["types"]),
        place["placeID"].get<std::string>()};
    if (!hasSecond) cells.erase(cells.begin() + 1);
    table.addRow(std::move(cells));
  }
  // With no places, the line above the table is the whole answer.
  if (table.rowCount() > 0) table.print(stdout);
}

// GeoJSON of the places at the store positions, with the population and radius the importer
// needs to rebuild them.
ordered_json featureCollection(const NVXPlacesDatabase& database,
                               const std::set<std::size_t>& positions) {
  // The population is read from the database file by SQL, through a second, read-only connection.
  // If opening or preparing fails, `population` is null and the features are written without that
  // property.
  NVXSQLiteStatus status;
  auto connection = NVXSQLiteDatabase::openWithPathAccess(
      database.path(), NVXSQLiteDatabase::Access::ReadOnly, &status);
  auto population = connection ? connection->prepareStatement(
                                     "SELECT population FROM places WHERE place_id = ?1", &status)
                               : nullptr;
  ordered_json features = ordered_json::array();
  for (std::size_t position : positions) {
    auto place = database.store().placeAt(position);
    ordered_json properties;
    properties["placeID"] = place->placeID();
    properties["name"] = place->name();
    if (place->formattedAddress()) properties["formattedAddress"] = *place->formattedAddress();
    properties["types"] = place->types();
    if (population) {
      // One prepared statement serves every place. The value must be read before reset, which ends
      // the row, and SQLite needs the reset before the next place ID can be bound.
      population->bindText(1, place->placeID());
      // A place without a row or with a population of 0 gets no such property, rather than a 0.
      if (population->step() && population->int64At(0) > 0)
        properties["population"] = population->int64At(0);
      population->reset();
    }
    properties["radius"] = database.store().radiusMetresAt(position);
    properties["htmlAttributions"] = place->htmlAttributions();
    // GeoJSON puts the longitude first, the reverse of the command line: a place at 47.3769 8.5417
    // is written as [8.5417, 47.3769].
    features.push_back(
        {{"type", "Feature"},
         {"geometry",
          {{"type", "Point"},
           {"coordinates", {place->coordinate().longitude, place->coordinate().latitude}}}},
         {"properties", properties}});
  }
  return {{"type", "FeatureCollection"}, {"features", features}};
}

// The database the command line names, or the service's; empty (told why) when there is none.
std::string databasePathFor(const CommandLine& line) {
  // A path given with --db is taken as it is; a wrong one is reported when main opens it.
  if (!line.databasePath.empty()) return line.databasePath;
  if (auto chosen = NVXPlacesDatabaseLocator::databasePathFromEnvironment()) {
    // With an error code the check returns false on failure instead of throwing, so an unreachable
    // path ends in the message below.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(*chosen, ignored)) {
      std::fprintf(stderr, "nvx_places_query: %s names %s, which is not a file\n",
                   NVXPlacesDatabaseLocator::kDatabasePathVariable, chosen->c_str());
      // The search stops here instead of trying the other places, so the user isn't answered from
      // a different database than the one named.
      return {};
    }
    return *chosen;
  }
  auto paths = NVXPlacesDatabaseLocator::searchPathsForLibraryBundleProductName(
      NSBundle::bundleForClass<NVXPlace>(), NVXLocaraSDKName());
  // The paths are tried in order, so this one counts only when none before it has a database.
  paths.push_back(NVX_TOOLS_PLACES_DATABASE);  // the source tree's, after the library's own
  std::string path = NVXPlacesDatabaseLocator::firstDatabaseInPaths(paths);
  if (path.empty())
    std::fputs(
        "nvx_places_query: no places database found (run tools/setup-data.sh or give --db)\n",
        stderr);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  int status = 0;
  if (!readCommandLine(argc, argv, &line, &status)) return status;
  std::string databasePath = databasePathFor(line);
  // databasePathFor has already told the user why.
  if (databasePath.empty()) return 1;

  std::shared_ptr<const NSError> error;
  auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(
      databasePath, NVXPlacesDatabase::kDefaultBusyTimeoutMilliseconds, &error);
  if (!database) {
    std::fprintf(stderr, "nvx_places_query: %s\n", error->localizedDescription().c_str());
    return 1;
  }
  // Answers are collected before anything is printed, so a query that fails leaves standard output
  // empty even when earlier ones succeeded.
  ordered_json answers = ordered_json::array();
  std::set<std::size_t> found;
  for (const auto& query : line.queries) {
    // The same `error` serves the opening and every query; it is read only after a call has
    // reported failure.
    ordered_json answer = answerQuery(*database, query, &found, &error);
    if (answer.is_null()) {
      std::fprintf(stderr, "nvx_places_query: %s\n", error->localizedDescription().c_str());
      return 1;
    }
    answers.push_back(std::move(answer));
  }
  // Text that is not UTF-8 (the user's search, names another program wrote) is printed with
  // U+FFFD in place of the bad bytes.
  auto print = [](const ordered_json& json, int indent) {
    // Without the replace handler, dump throws on bytes that aren't UTF-8. The false keeps letters
    // such as ü as they are instead of escaping them.
    std::puts(json.dump(indent, ' ', false, ordered_json::error_handler_t::replace).c_str());
  };
  if (line.geojson) {
    // Only the collected positions matter here: the features of all queries go into one
    // collection, not one per query.
    print(featureCollection(*database, found), 1);
  } else if (line.table) {
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (i > 0) std::puts("");
      printTable(answers[i]);
    }
  } else {
    // A reader of the output must expect an object for one query and an array for two or more, in
    // command-line order.
    print(answers.size() == 1 ? answers[0] : answers, 2);
  }
  return 0;
}
