/*
 * Answers place queries from a fixed list held in memory, calling each completion before the
 * method returns. Construction pairs the non-null places with a folded form of their names. The
 * snap and current-place queries share one distance scan and one likelihood calculation, while
 * text search compares the folded names with a query folded the same way. The list stays unchanged
 * after construction and is read without a lock; the mutex covers the session quota, the clock and
 * the day's count.
 */
#include "sdk/places/NVXInMemoryPlacesBackend.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "platform/foundation/NSString.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXGeodesy.h"
#include "sdk/places/NVXPlacesErrors.h"

namespace {

constexpr double kSecondsPerDay = 86400;
// The distance at which a place's weight has halved.
constexpr double kHalfWeightMetres = 25;

double systemSecondsSinceEpoch() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The value with a fixed number of decimals, as printf's %.Nf writes it (a snap answer that
// finds no place makes three of these, so without printf's parsing of a format).
void appendFixed(std::string& text, double value, int decimals) {
  // The largest finite double has 309 digits before the point; with a sign, the point and six
  // decimals that makes 317 characters.
  char digits[400];  // room for any double in fixed notation
  auto written =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  // If the conversion fails, the end falls back to the buffer's start, so nothing is appended.
  text.append(digits, written.ec == std::errc() ? written.ptr : digits);
}

// "47.37690° N": five decimals (about a metre), with the hemisphere of the rounded value so
// that -0.000001 does not read "0.00000° S".
std::string readableDegrees(double degrees, const char* positive, const char* negative) {
  std::string text;
  // Only the magnitude is written, since the hemisphere letter carries the sign.
  appendFixed(text, std::fabs(degrees), 5);
  bool zero = text == "0.00000";
  return text.append("\u00B0 ").append(degrees < 0 && !zero ? negative : positive);
}

CLLocationCoordinate2D centreOf(const NVXCoordinateBounds& bounds) {
  CLLocationCoordinate2D northEast = bounds.northEast();
  CLLocationCoordinate2D southWest = bounds.southWest();
  double east = northEast.longitude;
  // Bounds across the antimeridian have their east edge west of their west edge.
  if (east < southWest.longitude) east += 360;
  double longitude = (southWest.longitude + east) / 2;
  // West 170 and east -160 become 170 and 200, whose mean 185 is brought back into range as -175.
  if (longitude > 180) longitude -= 360;
  return {(northEast.latitude + southWest.latitude) / 2, longitude};
}

std::shared_ptr<NVXPlace> samplePlace(const char* id, const char* name, const char* address,
                                      double latitude, double longitude,
                                      std::vector<std::string> types) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id, name, std::string(address), {latitude, longitude}, std::move(types), {});
}

}  // namespace

std::shared_ptr<NVXInMemoryPlacesBackend> NVXInMemoryPlacesBackend::initWithPlaces(
    std::vector<std::shared_ptr<NVXPlace>> places) {
  // The constructor is private, so std::make_shared could not reach it.
  return std::shared_ptr<NVXInMemoryPlacesBackend>(new NVXInMemoryPlacesBackend(std::move(places)));
}

std::shared_ptr<NVXInMemoryPlacesBackend> NVXInMemoryPlacesBackend::sampleBackend() {
  std::vector<std::shared_ptr<NVXPlace>> places = {
      samplePlace("sample-hb", "Zürich Hauptbahnhof", "Bahnhofplatz, 8001 Zürich", 47.37806,
                  8.54022, {"train_station", "transit_station"}),
      samplePlace("sample-landesmuseum", "Landesmuseum Zürich", "Museumstrasse 2, 8001 Zürich",
                  47.37910, 8.54065, {"museum", "tourist_attraction"}),
      samplePlace("sample-lindenhof", "Lindenhof", "Lindenhof, 8001 Zürich", 47.37306, 8.54083,
                  {"park", "tourist_attraction"}),
      samplePlace("sample-grossmuenster", "Grossmünster", "Grossmünsterplatz, 8001 Zürich",
                  47.37010, 8.54400, {"church", "place_of_worship"}),
      samplePlace("sample-fraumuenster", "Fraumünster", "Münsterhof, 8001 Zürich", 47.36972,
                  8.54139, {"church", "place_of_worship"}),
      samplePlace("sample-paradeplatz", "Paradeplatz", "Paradeplatz, 8001 Zürich", 47.36970,
                  8.53900, {"transit_station", "point_of_interest"}),
      samplePlace("sample-buerkliplatz", "Bürkliplatz", "Bürkliplatz, 8001 Zürich", 47.36667,
                  8.54111, {"transit_station", "point_of_interest"}),
      samplePlace("sample-bellevue", "Bellevueplatz", "Bellevueplatz, 8001 Zürich", 47.36722,
                  8.54500, {"transit_station", "point_of_interest"}),
      samplePlace("sample-opernhaus", "Opernhaus Zürich", "Falkenstrasse 1, 8008 Zürich", 47.36500,
                  8.54694, {"performing_arts_theater", "point_of_interest"}),
      samplePlace("sample-kunsthaus", "Kunsthaus Zürich", "Heimplatz 1, 8001 Zürich", 47.37028,
                  8.54806, {"art_gallery", "museum"}),
      samplePlace("sample-eth", "ETH Zürich Hauptgebäude", "Rämistrasse 101, 8092 Zürich", 47.37639,
                  8.54806, {"university"}),
      samplePlace("sample-uzh", "Universität Zürich", "Rämistrasse 71, 8006 Zürich", 47.37472,
                  8.55083, {"university"}),
      samplePlace("sample-polyterrasse", "Polyterrasse", "Leonhardstrasse, 8092 Zürich", 47.37667,
                  8.54667, {"point_of_interest"}),
      samplePlace("sample-central", "Central", "Central, 8001 Zürich", 47.37694, 8.54389,
                  {"transit_station"}),
      samplePlace("sample-odeon", "Café Odeon", "Limmatquai 2, 8001 Zürich", 47.36694, 8.54556,
                  {"cafe", "food"}),
  };
  return initWithPlaces(std::move(places));
}

NVXInMemoryPlacesBackend::NVXInMemoryPlacesBackend(std::vector<std::shared_ptr<NVXPlace>> places)
    : places_(std::move(places)), clock_(systemSecondsSinceEpoch) {
  // Nulls go first because the loop below dereferences each place, as the queries do later through
  // the entries.
  std::erase(places_, nullptr);
  entries_.reserve(places_.size());
  for (const auto& place : places_)
    entries_.push_back({place, NVXSearchText::fromText(place->name())});
}

std::optional<int64_t> NVXInMemoryPlacesBackend::sessionsPerDay() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessionsPerDay_;
}

void NVXInMemoryPlacesBackend::setSessionsPerDay(std::optional<int64_t> sessions) {
  std::lock_guard<std::mutex> lock(mutex_);
  sessionsPerDay_ = sessions;
}

void NVXInMemoryPlacesBackend::setClock(std::function<double()> secondsSinceEpoch) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty function restores the system clock, so clock_ can be called without a check. The
  // clock runs while mutex_ is held, so a replacement must not call back into this object's quota
  // or clock methods: the mutex is not recursive.
  clock_ = secondsSinceEpoch ? std::move(secondsSinceEpoch) : systemSecondsSinceEpoch;
}

std::string NVXInMemoryPlacesBackend::readableCoordinate(CLLocationCoordinate2D coordinate) {
  return readableDegrees(coordinate.latitude, "N", "S") + ", " +
         readableDegrees(coordinate.longitude, "E", "W");
}

// The ID keeps six decimals, so 47.3769, 8.5417 gives "coordinate:47.376900,8.541700", and spots
// that round to the same digits share an ID.
std::shared_ptr<NVXPlace> NVXInMemoryPlacesBackend::placeForCoordinate(
    CLLocationCoordinate2D coordinate) {
  std::string id = "coordinate:";
  appendFixed(id, coordinate.latitude, 6);
  id += ',';
  appendFixed(id, coordinate.longitude, 6);
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateSharedTypesHtmlAttributions(
      std::move(id), readableCoordinate(coordinate), std::string(), coordinate, nullptr, nullptr);
}

// The weight is 1 at 0 m, 0.5 at 25 m, 0.2 at 50 m and 0.1 at 75 m.
double NVXInMemoryPlacesBackend::weightForDistance(double metres) {
  double r = metres / kHalfWeightMetres;
  return 1 / (1 + r * r);
}

// Scans all entries and measures each one. The results point into entries_, so they hold only
// while that vector is neither resized nor reordered.
std::vector<NVXInMemoryPlacesBackend::Nearby> NVXInMemoryPlacesBackend::nearest(
    CLLocationCoordinate2D coordinate, std::size_t limit, double radiusMetres) const {
  std::vector<Nearby> nearby;
  for (const auto& entry : entries_) {
    double metres = NVXGreatCircleDistance(coordinate, entry.place->coordinate());
    // A NaN distance fails this test even against an infinite radius, which keeps it out of the
    // sort, where it would break the ordering.
    if (metres <= radiusMetres) nearby.push_back({&entry, metres});
  }
  // Stable, so that places at the same distance keep the list's order.
  std::stable_sort(nearby.begin(), nearby.end(),
                   [](const Nearby& a, const Nearby& b) { return a.metres < b.metres; });
  // The cut comes after the sort, so it is the farthest places that are dropped.
  if (nearby.size() > limit) nearby.resize(limit);
  return nearby;
}

std::vector<std::shared_ptr<NVXPlaceLikelihood>> NVXInMemoryPlacesBackend::likelihoodsFor(
    const std::vector<Nearby>& nearby) {
  // The 1 in the denominator is the chance of being at none of them.
  double total = 1;
  // Places at 0 m and 25 m weigh 1 and 0.5, so the total is 2.5 and their likelihoods are 0.4 and
  // 0.2, leaving 0.4 for being elsewhere. Starting at 1 also keeps the division defined for an
  // empty list.
  for (const auto& n : nearby)
    total += weightForDistance(n.metres);
  std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoods;
  likelihoods.reserve(nearby.size());
  for (const auto& n : nearby)
    likelihoods.push_back(NVXPlaceLikelihood::initWithPlaceLikelihood(
        n.entry->place, weightForDistance(n.metres) / total));
  return likelihoods;
}

void NVXInMemoryPlacesBackend::snapToLocationSourceCompletion(CLLocationCoordinate2D coordinate,
                                                              const std::string&,
                                                              NVXSnapToPlaceCallback completion) {
  // The infinite radius lets the estimate list places however far away they are; the focus radius
  // is applied separately below, and only to the nearest one.
  auto nearby = nearest(coordinate, kMaxResults, INFINITY);
  std::shared_ptr<NVXPlace> focused;
  if (!nearby.empty() && nearby.front().metres <= kFocusRadiusMetres)
    focused = nearby.front().entry->place;
  else
    focused = placeForCoordinate(coordinate);
  completion(NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace(likelihoodsFor(nearby),
                                                                       std::move(focused)),
             nullptr);
}

void NVXInMemoryPlacesBackend::currentPlaceWithLocationSourceCompletion(
    CLLocationCoordinate2D coordinate, const std::string&,
    NVXPlaceLikelihoodListCallback completion) {
  // With no place in range the completion gets a list without likelihoods and a null error, not a
  // failure.
  auto nearby = nearest(coordinate, kMaxResults, kCurrentPlaceRadiusMetres);
  completion(NVXPlaceLikelihoodList::initWithLikelihoods(likelihoodsFor(nearby)), nullptr);
}

void NVXInMemoryPlacesBackend::autocompleteQueryBoundsCompletion(
    const std::string& query, std::shared_ptr<NVXCoordinateBounds> bounds,
    NVXAutocompleteCallback completion) {
  auto results = std::make_shared<NVXPlaceList>();
  // Names were folded by the same function at construction, which is what makes the two
  // comparable. A query that folds to nothing is answered with an empty list.
  std::string prefix = NVXSearchText::fromText(query).folded;
  if (prefix.empty()) {
    completion(std::move(results), nullptr);
    return;
  }
  // Bounds that are not valid are no area to prefer.
  if (bounds && !bounds->isValid()) bounds = nullptr;
  // Set exactly when bounds is non-null from here on, so the distances below are real whenever the
  // sort uses them.
  std::optional<CLLocationCoordinate2D> centre;
  if (bounds) centre = centreOf(*bounds);

  // One hit with its sort keys, worked out once rather than in every comparison. Without bounds,
  // inside is false and metres is 0 for each hit, and neither is looked at.
  struct Match {
    const Entry* entry;
    bool inside;
    bool wholeName;
    double metres;
  };
  std::vector<Match> matches;
  for (const auto& entry : entries_) {
    bool wholeName = false;
    if (!entry.name.matchesPrefix(prefix, &wholeName)) continue;
    CLLocationCoordinate2D at = entry.place->coordinate();
    matches.push_back({&entry, bounds && bounds->containsCoordinate(at), wholeName,
                       centre ? NVXGreatCircleDistance(*centre, at) : 0.0});
  }
  // Bounds switch the ordering completely: with them only inside and distance count, and wholeName
  // is ignored. Hits that tie on all the keys in use keep the list's order.
  std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
    if (bounds) {
      if (a.inside != b.inside) return a.inside;
      return a.metres < b.metres;
    }
    if (a.wholeName != b.wholeName) return a.wholeName;
    return a.entry->name.folded < b.entry->name.folded;
  });
  // Trimming must follow the sort, or better matches late in the list would be lost.
  if (matches.size() > kMaxResults) matches.resize(kMaxResults);
  for (const auto& match : matches)
    results->push_back(match.entry->place);
  completion(std::move(results), nullptr);
}

// Counts the session or refuses it, under the lock. A null error tells the caller that the session
// was accepted.
void NVXInMemoryPlacesBackend::accountPlacePickerSessionWithCompletion(
    NVXPlacePickerSessionCallback completion) {
  std::shared_ptr<const NSError> error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Second 86399 falls in day 0 and second 86400 in day 1. Rounding down also puts times before
    // the epoch in the right day: -1 gives day -1, where a plain cast would give 0.
    auto day = static_cast<int64_t>(std::floor(clock_() / kSecondsPerDay));
    // Any change of day starts a new count, including a clock that moves backwards.
    if (day != countedDay_) {
      countedDay_ = day;
      sessionsCounted_ = 0;
    }
    // With a quota of 2, counts 0 and 1 pass and the third session is refused; a quota of 0
    // refuses every session. Refused sessions are not counted, but those made while unlimited are,
    // so a quota set later the same day takes them into account.
    if (sessionsPerDay_ && sessionsCounted_ >= *sessionsPerDay_) {
      error = NVXPlacesErrorWithCodeDescription(
          NVXPlacesErrorDailySessionQuotaExceeded,
          NSStringWithFormat("The daily quota of %@ place picker sessions is used up.",
                             std::to_string(*sessionsPerDay_)));
    } else {
      ++sessionsCounted_;
    }
  }
  // Called after the lock is released, so the callback may use the quota methods or account
  // another session without deadlock.
  completion(std::move(error));
}
