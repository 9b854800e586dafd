#include "services/places/PlacesJSON.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace PlacesJSON {

namespace {

using json = nlohmann::json;

// Places are stored as the JSON objects the answers hold (the loader made them), so the lists
// are written around them rather than built as trees and serialised again: this is most of a
// request's work otherwise.
void appendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0;  // JSON has no NaN; likelihoods are finite anyway
  char digits[32];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendLikelihoods(std::string& out, const std::vector<PlacesLikelihood>& likelihoods) {
  out += '[';
  for (std::size_t i = 0; i < likelihoods.size(); ++i) {
    if (i) out += ',';
    out += "{\"place\":";
    out += likelihoods[i].place.answer;
    out += ",\"likelihood\":";
    appendNumber(out, likelihoods[i].likelihood);
    out += '}';
  }
  out += ']';
}

std::size_t sizeOf(const std::vector<PlacesLikelihood>& likelihoods) {
  std::size_t size = 2;
  for (const auto& likelihood : likelihoods) size += likelihood.place.answer.size() + 48;
  return size;
}

// Text that is not UTF-8 is replaced rather than thrown on: an answer is always well-formed.
std::string text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string snap(const std::optional<PlacesServicePlace>& focused,
                 const std::vector<PlacesLikelihood>& estimate) {
  std::string out;
  out.reserve(sizeOf(estimate) + (focused ? focused->answer.size() : 4) + 32);
  out += "{\"focused\":";
  out += focused ? focused->answer : std::string("null");
  out += ",\"estimate\":";
  appendLikelihoods(out, estimate);
  out += '}';
  return out;
}

std::string likelihoods(const std::vector<PlacesLikelihood>& likelihoods) {
  std::string out;
  out.reserve(sizeOf(likelihoods) + 24);
  out += "{\"likelihoods\":";
  appendLikelihoods(out, likelihoods);
  out += '}';
  return out;
}

std::string place(const PlacesServicePlace& place) {
  return place.answer;
}

std::string places(const std::vector<PlacesServicePlace>& places) {
  std::string out = "{\"places\":[";
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i) out += ',';
    out += places[i].answer;
  }
  out += "]}";
  return out;
}

std::string placeObject(const std::string& id, const std::string& name,
                        const std::optional<std::string>& address, double latitude,
                        double longitude, const std::vector<std::string>& types,
                        const std::vector<std::string>& attributions) {
  return text(json{{"id", id},
                   {"name", name},
                   {"address", address ? json(*address) : json(nullptr)},
                   {"lat", latitude},
                   {"lon", longitude},
                   {"types", types},
                   {"attributions", attributions}});
}

std::string status(const std::string& status) {
  return text({{"status", status}});
}

std::string error(const std::string& code, const std::string& message) {
  return text({{"error", {{"code", code}, {"message", message}}}});
}

}  // namespace PlacesJSON
