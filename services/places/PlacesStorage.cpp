#include "services/places/PlacesStorage.h"

#include <charconv>
#include <condition_variable>
#include <pqxx/pqxx>

#include "services/places/PlacesLikelihoods.h"
#include "services/places/PlacesQueries.h"

namespace {

// How far around the bounds "near" reaches, as a fraction of their height and width (as
// the embedded text search).
constexpr double kNearFraction = 0.5;

// Texts of one or two characters match a large part of the places.
bool isShortText(const std::string& text) {
  std::size_t characters = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++characters;
  return characters <= 2;
}

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A number column's text, read with from_chars: libpqxx reads numbers through a string
// stream, which took a tenth of the server's CPU for the nearest places' coordinates.
template <class Number>
Number numberFromField(const pqxx::field& field) {
  Number number{};
  const char* text = field.c_str();
  auto [end, error] = std::from_chars(text, text + field.size(), number);
  if (field.is_null() || error != std::errc() || end != text + field.size())
    throw pqxx::conversion_error("column " + std::string(field.name()) + " is not a number: '" +
                                 std::string(text, field.size()) + "'");
  return number;
}

// A coordinate as a statement's parameter: the shortest text that reads back as the same
// number (libpqxx would write it through a string stream).
std::string parameterText(double number) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, number).ptr);
}

PlacesServicePlace placeFromRow(const pqxx::row& row) {
  PlacesServicePlace place;
  place.id = row[0].c_str();
  place.latitude = numberFromField<double>(row[1]);
  place.longitude = numberFromField<double>(row[2]);
  place.radiusMetres = numberFromField<double>(row[3]);
  place.rowOrder = numberFromField<int64_t>(row[4]);
  place.answer.assign(row[5].c_str(), row[5].size());
  return place;
}

// Errors that mean "this database cannot answer now, another may": shutting down, starting
// up, in recovery conflict with the primary, too many connections, connection trouble.
bool isRetryableElsewhere(const pqxx::sql_error& error) {
  const std::string& state = error.sqlstate();
  return state.rfind("57", 0) == 0 || state.rfind("08", 0) == 0 || state == "40001" ||
         state == "53300" || state.empty();
}

}  // namespace

struct PlacesStorage::Target {
  std::string name;
  std::string connectionString;
  std::size_t maxConnections = 16;
  std::mutex mutex;
  std::condition_variable returned;
  std::vector<std::unique_ptr<pqxx::connection>> idle;
  // Connections open: idle ones and those lent out.
  std::size_t open = 0;
  double skipUntil = 0;

  // A connection for one request, open and prepared; waits (at most a few seconds) while all
  // of this database's connections are lent out.
  std::unique_ptr<pqxx::connection> acquire() {
    {
      std::unique_lock lock(mutex);
      if (!returned.wait_for(lock, std::chrono::seconds(5),
                             [&] { return !idle.empty() || open < maxConnections; }))
        throw PlacesUnavailable(name + ": every connection is busy");
      if (!idle.empty()) {
        auto connection = std::move(idle.back());
        idle.pop_back();
        return connection;
      }
      ++open;
    }
    try {
      auto connection = std::make_unique<pqxx::connection>(connectionString);
      // A query that hangs must not hold a request thread for long.
      pqxx::nontransaction(*connection).exec("SET statement_timeout = 5000");
      // The text searches are not prepared: each is planned for its own text (how many places
      // a prefix matches decides the best plan); these are parsed once.
      connection->prepare("nearest", PlacesQueries::kNearest);
      connection->prepare("place", PlacesQueries::kPlaceWithID);
      connection->prepare("ping", PlacesQueries::kPing);
      return connection;
    } catch (...) {
      giveBack(nullptr);
      throw;
    }
  }
  // Back to the pool, or closed (null or broken).
  void giveBack(std::unique_ptr<pqxx::connection> connection) {
    std::lock_guard lock(mutex);
    if (connection && connection->is_open())
      idle.push_back(std::move(connection));
    else
      --open;
    returned.notify_one();
  }
  bool skipped(double now) {
    std::lock_guard lock(mutex);
    return now < skipUntil;
  }
  void failed(double retrySeconds) {
    std::lock_guard lock(mutex);
    skipUntil = secondsNow() + retrySeconds;
    // The other pooled connections are very likely broken too.
    open -= idle.size();
    idle.clear();
    returned.notify_all();
  }
};

// A connection lent for one request; given back however the request ends.
class PlacesStorage::Lease {
 public:
  explicit Lease(Target& target) : target_(target), connection_(target.acquire()) {}
  ~Lease() { target_.giveBack(std::move(connection_)); }
  pqxx::connection& connection() { return *connection_; }
  // After a connection failure: closed rather than pooled.
  void discard() { connection_.reset(); }

 private:
  Target& target_;
  std::unique_ptr<pqxx::connection> connection_;
};

PlacesStorage::PlacesStorage(Settings settings) : retrySeconds_(settings.retrySeconds) {
  for (std::size_t i = 0; i < settings.replicas.size(); ++i) {
    auto target = std::make_unique<Target>();
    target->maxConnections = settings.connectionsPerDatabase;
    target->name = "replica " + std::to_string(i + 1);
    target->connectionString = settings.replicas[i];
    replicas_.push_back(std::move(target));
  }
  primary_ = std::make_unique<Target>();
  primary_->name = "primary";
  primary_->maxConnections = settings.connectionsPerDatabase;
  primary_->connectionString = settings.primary;
}

PlacesStorage::~PlacesStorage() = default;

template <class Work>
auto PlacesStorage::read(Work work, std::string* servedBy)
    -> decltype(work(std::declval<pqxx::connection_base&>())) {
  std::vector<Target*> order;
  if (!replicas_.empty()) {
    std::size_t first = nextReplica_++ % replicas_.size();
    for (std::size_t i = 0; i < replicas_.size(); ++i)
      order.push_back(replicas_[(first + i) % replicas_.size()].get());
  }
  order.push_back(primary_.get());

  double now = secondsNow();
  std::vector<Target*> tries;
  for (Target* target : order)
    if (!target->skipped(now)) tries.push_back(target);
  // Every database failed a moment ago: try them all again rather than answer nothing.
  if (tries.empty()) tries = order;

  std::string failures;
  for (Target* target : tries) {
    try {
      std::optional<Lease> lease;
      lease.emplace(*target);
      try {
        auto answer = work(lease->connection());
        if (servedBy) *servedBy = target->name;
        return answer;
      } catch (const pqxx::broken_connection&) {
        lease->discard();
        throw;
      } catch (const pqxx::sql_error& error) {
        if (isRetryableElsewhere(error)) lease->discard();
        throw;
      }
    } catch (const pqxx::broken_connection& error) {
      failures += "; " + target->name + ": " + error.what();
    } catch (const pqxx::sql_error& error) {
      if (!isRetryableElsewhere(error))
        throw PlacesQueryFailed(std::string("the places query failed: ") + error.what());
      failures += "; " + target->name + ": " + error.what();
    }
    target->failed(retrySeconds_);
  }
  throw PlacesUnavailable("no places database answered" + failures);
}

std::vector<PlacesNeighbour> PlacesStorage::nearest(double latitude, double longitude,
                                                    std::size_t count, std::string* servedBy) {
  // The candidates must leave a margin beyond the places asked for.
  if (count + 8 > std::size_t(PlacesQueries::kNearestCandidates))
    throw std::invalid_argument("at most " + std::to_string(PlacesQueries::kNearestCandidates - 8) +
                                " nearest places can be asked for");
  auto candidates = read(
      [&](pqxx::connection_base& connection) {
        pqxx::nontransaction transaction(connection);
        // More than asked: places at (nearly) the same distance may swap by rounding at the
        // edge of the answer.
        pqxx::result rows =
            transaction.exec_prepared("nearest", parameterText(latitude), parameterText(longitude));
        std::vector<PlacesNeighbour> places;
        places.reserve(rows.size());
        for (const auto& row : rows)
          places.push_back({placeFromRow(row), 0});
        return places;
      },
      servedBy);
  PlacesLikelihoods::rankNearest(latitude, longitude, candidates, count);
  return candidates;
}

std::optional<PlacesServicePlace> PlacesStorage::placeWithID(const std::string& id,
                                                             std::string* servedBy) {
  return read(
      [&](pqxx::connection_base& connection) -> std::optional<PlacesServicePlace> {
        pqxx::nontransaction transaction(connection);
        pqxx::result rows = transaction.exec_prepared("place", id);
        if (rows.empty()) return std::nullopt;
        return placeFromRow(rows[0]);
      },
      servedBy);
}

std::vector<PlacesServicePlace> PlacesStorage::search(const PlacesTextQuery& query,
                                                      std::string* servedBy) {
  PlacesBox inside{0, 0, 0, 0}, near{0, 0, 0, 0};
  if (query.bounds) {
    inside = *query.bounds;
    double height = inside.north - inside.south;
    double width = inside.east - inside.west;
    if (width < 0) width += 360;
    double grow = kNearFraction;
    near.south = std::max(-90.0, inside.south - height * grow);
    near.north = std::min(90.0, inside.north + height * grow);
    if (width * (1 + 2 * grow) >= 360) {
      near.west = -180;
      near.east = 180;
    } else {
      auto wrap = [](double longitude) {
        if (longitude < -180) return longitude + 360;
        if (longitude > 180) return longitude - 360;
        return longitude;
      };
      near.west = wrap(inside.west - width * grow);
      near.east = wrap(inside.east + width * grow);
    }
  }
  return read(
      [&](pqxx::connection_base& connection) {
        pqxx::nontransaction transaction(connection);
        pqxx::result rows = transaction.exec_params(
            isShortText(query.text) ? PlacesQueries::kSearchShort : PlacesQueries::kSearch,
            query.text, query.type, query.bounds.has_value(), inside.south, inside.west,
            inside.north, inside.east, near.south, near.west, near.north, near.east, query.limit);
        std::vector<PlacesServicePlace> places;
        places.reserve(rows.size());
        for (const auto& row : rows)
          places.push_back(placeFromRow(row));
        return places;
      },
      servedBy);
}

void PlacesStorage::ping(std::string* servedBy) {
  read(
      [](pqxx::connection_base& connection) {
        pqxx::nontransaction transaction(connection);
        transaction.exec_prepared("ping");
        return true;
      },
      servedBy);
}
