/*
 * Turns the JSON answers of the places service into SDK objects, refusing an answer whole when a
 * part it reads is malformed. The three response readers pass a lambda to readAnswer, which parses
 * the body and runs the lambda on the root object. The helpers check one value each and throw
 * MalformedAnswer with the path of the field at fault; readAnswer catches that and hands back null
 * and an error. errorMessageFromBody works apart from this and answers nullopt when it finds no
 * message.
 */
#include "sdk/places/NVXPlacesAnswerParser.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "sdk/places/NVXPlacesErrors.h"

namespace {

using json = nlohmann::json;

// Why an answer is refused; caught at the top of each public call.
class MalformedAnswer : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Counts the text alone: the three dots of a shortened message come on top, so 203 bytes can be
// returned.
constexpr std::size_t kMaxMessageBytes = 200;

json parseBody(std::string_view body) {
  // Tested before parsing, so an oversized body costs no parsing work. The message spells out the
  // limit and has to change together with the constant.
  if (body.size() > NVXPlacesAnswerParser::kMaxAnswerBytes)
    throw MalformedAnswer("the answer is larger than 1 MiB (" + std::to_string(body.size()) +
                          " bytes)");
  // With exceptions off, a syntax error gives a discarded value, which the next line turns into
  // this parser's own refusal.
  json root = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) throw MalformedAnswer("the answer is not JSON");
  if (!root.is_object()) throw MalformedAnswer("the answer is not a JSON object");
  return root;
}

// The reference points into the parsed answer and must not outlive it. A member that is present
// but null is returned like any other, which the reader of "focused" depends on.
const json& member(const json& object, const char* name, const std::string& where) {
  auto found = object.find(name);
  if (found == object.end()) throw MalformedAnswer(where + " has no \"" + name + "\"");
  return *found;
}

std::string text(const json& value, const std::string& where) {
  if (!value.is_string()) throw MalformedAnswer(where + " is not a string");
  return value.get<std::string>();
}

// Whole numbers are accepted as well as fractions, so a latitude may arrive as 47 or 47.5.
double number(const json& value, const std::string& where) {
  if (!value.is_number()) throw MalformedAnswer(where + " is not a number");
  double number = value.get<double>();
  if (!std::isfinite(number)) throw MalformedAnswer(where + " is not a finite number");
  return number;
}

// A missing field and a null one both mean an empty list, but a single entry that is not a string
// refuses the whole answer.
std::vector<std::string> texts(const json& object, const char* name, const std::string& where) {
  auto found = object.find(name);
  if (found == object.end() || found->is_null()) return {};
  std::string field = where + "." + name;
  if (!found->is_array()) throw MalformedAnswer(field + " is not a list");
  std::vector<std::string> values;
  values.reserve(found->size());
  for (const json& value : *found) values.push_back(text(value, field + " entry"));
  return values;
}

// The path grows with each level, so a bad latitude in the third estimate is reported as
// "estimate[2].place.lat is not a number".
std::shared_ptr<NVXPlace> place(const json& value, const std::string& where) {
  if (!value.is_object()) throw MalformedAnswer(where + " is not an object");
  std::string id = text(member(value, "id", where), where + ".id");
  if (id.empty()) throw MalformedAnswer(where + ".id is empty");
  std::string name = text(member(value, "name", where), where + ".name");
  std::optional<std::string> address;
  // The address may be missing or null, and the place then has none. An empty string is kept as an
  // address.
  auto addressField = value.find("address");
  if (addressField != value.end() && !addressField->is_null())
    address = text(*addressField, where + ".address");
  double latitude = number(member(value, "lat", where), where + ".lat");
  double longitude = number(member(value, "lon", where), where + ".lon");
  // The limits themselves are allowed. NaN would slip through these comparisons, but number has
  // already refused it.
  if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180)
    throw MalformedAnswer(where + " lies outside the world's coordinates");
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      std::move(id), std::move(name), std::move(address), {latitude, longitude},
      texts(value, "types", where), texts(value, "attributions", where));
}

const json& placeArray(const json& root, const char* name) {
  const json& list = member(root, name, "the answer");
  if (!list.is_array()) throw MalformedAnswer(std::string("\"") + name + "\" is not a list");
  // A list that is too long is refused rather than cut to size. The 20 in the message has to
  // follow kMaxPlaces.
  if (list.size() > NVXPlacesAnswerParser::kMaxPlaces)
    throw MalformedAnswer(std::string("\"") + name + "\" has " + std::to_string(list.size()) +
                          " places, more than 20");
  return list;
}

// Entries keep the order in which the service sent them. Each likelihood is checked by itself;
// their sum is not looked at.
std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoods(const json& root, const char* name) {
  const json& list = placeArray(root, name);
  std::vector<std::shared_ptr<NVXPlaceLikelihood>> entries;
  entries.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string where = std::string(name) + "[" + std::to_string(i) + "]";
    const json& entry = list[i];
    if (!entry.is_object()) throw MalformedAnswer(where + " is not an object");
    double likelihood = number(member(entry, "likelihood", where), where + ".likelihood");
    if (likelihood < 0 || likelihood > 1)
      throw MalformedAnswer(where + ".likelihood is outside 0...1");
    entries.push_back(NVXPlaceLikelihood::initWithPlaceLikelihood(
        place(member(entry, "place", where), where + ".place"), likelihood));
  }
  return entries;
}

// Runs the reader; a refusal becomes the error, never an exception.
template <class Read>
auto readAnswer(std::string_view body, std::shared_ptr<const NSError>* error, Read read)
    -> decltype(read(json())) {
  // Cleared first, so a caller who reuses the variable does not find an old error after a success.
  // The pointer may be null when the caller wants no reason.
  if (error) *error = nullptr;
  std::string why;
  try {
    // The parsed root is a temporary that lives until the reader returns, so readers must build
    // objects of their own and not keep references into it.
    return read(parseBody(body));
  } catch (const MalformedAnswer& refused) {
    why = refused.what();
  } catch (const std::exception& failure) {
    // nlohmann-json's own (a number it cannot convert); nothing else throws here.
    why = failure.what();
  }
  if (error)
    *error = NVXPlacesErrorWithCodeDescription(
        NVXPlacesErrorNetworkError, "The places service sent an answer that cannot be read: " +
                                        why + ".");
  return nullptr;
}

}  // namespace

std::shared_ptr<NVXSnapToPlaceResponse> NVXPlacesAnswerParser::snapToPlaceResponseFromBodyError(
    std::string_view body, std::shared_ptr<const NSError>* error) {
  return readAnswer(body, error, [](const json& root) {
    std::shared_ptr<NVXPlace> focused;
    // The field has to be there: null says that no place is focused, while leaving it out refuses
    // the answer.
    const json& focusedField = member(root, "focused", "the answer");
    if (!focusedField.is_null()) focused = place(focusedField, "focused");
    return NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace(
        likelihoods(root, "estimate"), std::move(focused));
  });
}

std::shared_ptr<NVXPlaceLikelihoodList> NVXPlacesAnswerParser::likelihoodListFromBodyError(
    std::string_view body, std::shared_ptr<const NSError>* error) {
  return readAnswer(body, error, [](const json& root) {
    return NVXPlaceLikelihoodList::initWithLikelihoods(likelihoods(root, "likelihoods"));
  });
}

std::shared_ptr<NVXPlaceList> NVXPlacesAnswerParser::placeListFromBodyError(
    std::string_view body, std::shared_ptr<const NSError>* error) {
  // An empty "places" array gives an empty list, so a null result means failure and not that
  // nothing was found.
  return readAnswer(body, error, [](const json& root) {
    const json& list = placeArray(root, "places");
    auto places = std::make_shared<NVXPlaceList>();
    places->reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
      places->push_back(place(list[i], "places[" + std::to_string(i) + "]"));
    return places;
  });
}

// The body of a failed request may be anything, so whatever does not have the expected shape gives
// nullopt, and the parse is told not to throw.
std::optional<std::string> NVXPlacesAnswerParser::errorMessageFromBody(std::string_view body) {
  if (body.size() > kMaxAnswerBytes) return std::nullopt;
  json root = json::parse(body.begin(), body.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  auto error = root.find("error");
  if (error == root.end() || !error->is_object()) return std::nullopt;
  auto message = error->find("message");
  if (message == error->end() || !message->is_string()) return std::nullopt;
  std::string text = message->get<std::string>();
  // text[end] is the first byte to be dropped. If a two-byte character fills bytes 199 and 200,
  // byte 200 is a continuation byte, so the end steps back to 199 and the character is left out
  // whole.
  if (text.size() > kMaxMessageBytes) {
    // Cut on a character boundary: the parser has checked the text is UTF-8.
    std::size_t end = kMaxMessageBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end) + "...";
  }
  return text;
}
