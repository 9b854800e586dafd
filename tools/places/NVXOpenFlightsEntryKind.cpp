/*
 * Sorts an airport-table entry into airport, railway station, bus station or other by matching its
 * name against word lists, with its codes and country as further evidence. The tests form a
 * cascade in which the first hit decides, so their order carries meaning: words for closed places
 * and bus stations come first, airfield words shield a name from the railway tests, and codes
 * count only after those. Each pattern is compiled on first use and then kept, since building a
 * regex costs far more than looking it up.
 */
#include "tools/places/NVXOpenFlightsEntryKind.h"

#include <regex>

namespace {

// Whole words, case ignored.
std::regex words(const char* alternatives) {
  // A letter on either side blocks a match, while other characters and the ends of the name allow
  // it: "rail" is found in "Rail-Road 2" but not in "Trailer". The alternatives go in unescaped,
  // so a literal dot in a list needs its own backslash.
  return std::regex(std::string("(^|[^a-z])(") + alternatives + ")($|[^a-z])",
                    std::regex::icase | std::regex::optimize);
}

bool found(const std::regex& pattern, const std::string& text) {
  return std::regex_search(text, pattern);
}

const std::regex& airfieldWords() {
  static const std::regex pattern = words(
      "airports?|aiport|airstrip|air ?strip|airfield|aerodrome|aerodrom|aerdrome|airpark|"
      "air park|air ?base|air station|heliport|helipad|heliplex|seaplane|sea plane|"
      "landing strip|landing site|flugplatz|aeroclub|glider ?port");
  return pattern;
}

const std::regex& goneWords() {
  static const std::regex pattern = words("closed|abandoned|disused|delete|- old");
  return pattern;
}

const std::regex& busWords() {
  static const std::regex pattern = words("bus station|bus terminal|greyhound|zob|coach station");
  return pattern;
}

// Words that make an entry a railway station whatever else it has.
const std::regex& railWords() {
  static const std::regex pattern = words(
      "railway|railroad|rail|train|amtrak|bahnhof|hauptbahnhof|hbf|bhf|centraal|centrale|"
      "termini|gare|eki|glowny|kolod|keleti|hl\\. st|union station|union terminal|"
      "penn station|grand central terminal|central station|main station|go station|via station|"
      "sudbahnhof|westbahnhof|meidling|santa lucia|santa maria novella|sint-pieters|"
      "transportation center|intermodal terminal|stazione|stanica|sbb");
  return pattern;
}

// "X Station" is a railway station unless the station is of another kind.
const std::regex& stationWord() {
  static const std::regex pattern = words("station");
  return pattern;
}

const std::regex& otherStationWords() {
  static const std::regex pattern = words(
      "power|pump|naval|coast guard|pole|research|ice|mcmurdo|ranger|police|fire|weather|"
      "relay|radar|space|cattle|sheep");
  return pattern;
}

const std::regex& portWords() {
  static const std::regex pattern =
      words("port|ferry|pier|dock|docks|harbou?r|cruise|marina|terminal|wharf|jetty");
  return pattern;
}

}  // namespace

NVXOpenFlightsEntryClass NVXOpenFlightsEntryClassFor(const NVXOpenFlightsAirport& entry) {
  const std::string& name = entry.name;
  bool coded = !entry.iata.empty() || !entry.icao.empty();
  if (name.find("All Airports") != std::string::npos)
    return {NVXOpenFlightsEntryKind::Other, "a city's code for all its airports"};
  if (found(goneWords(), name)) return {NVXOpenFlightsEntryKind::Other, "closed or gone"};
  if (found(busWords(), name)) return {NVXOpenFlightsEntryKind::BusStation, "a bus station"};
  // Kept for the three tests below: "Railroad Airstrip" holds a railway word too, and only the
  // airfield word makes it an airport.
  bool airfield = found(airfieldWords(), name);
  if (!airfield && found(railWords(), name))
    return {NVXOpenFlightsEntryKind::TrainStation, "a railway station"};
  // Australia's stations without a railway word are its farms.
  if (!airfield && found(stationWord(), name) && !found(otherStationWords(), name) &&
      entry.country != "Australia")
    return {NVXOpenFlightsEntryKind::TrainStation, "a railway station"};
  // A code does not outweigh the tests above: "Berlin Hauptbahnhof" with an IATA code has already
  // returned as a railway station. A coded "South Pole Station" does get here, because "pole"
  // keeps it out of the station test.
  if (coded || airfield) return {NVXOpenFlightsEntryKind::Airport, ""};
  if (found(portWords(), name)) return {NVXOpenFlightsEntryKind::Other, "a port or ferry terminal"};
  return {NVXOpenFlightsEntryKind::Other, "no airport code and no airfield in its name"};
}
