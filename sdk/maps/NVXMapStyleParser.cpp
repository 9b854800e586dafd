/*
 * Parses a style text as JSON and then checks it strictly against the style language, filling a
 * list of rules. RuleReader walks document, rules and stylers from the top down, carrying a path
 * such as "[1].stylers[0]" for messages. The first fault is stored by fail, whose false return is
 * handed up through each level to stop the reading. Syntax faults and style faults end in
 * different error codes, and a failed parse returns no rules.
 */
#include "sdk/maps/NVXMapStyleParser.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "sdk/maps/NVXMapStyle.h"
#include "sdk/maps/NVXMapStyleVocabulary.h"

namespace {

using Json = nlohmann::json;

// Names from the text are cut short in messages: a style text may hold anything.
std::string clipped(const std::string& text) {
  constexpr std::size_t kMax = 40;
  if (text.size() <= kMax) return text;
  // The limit counts bytes. If a two-byte character fills bytes 39 and 40, byte 40 is a
  // continuation byte, so the cut steps back to 39 and the whole character is dropped.
  std::size_t cut = kMax;
  // Not in the middle of a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return text.substr(0, cut) + "...";
}

std::string inQuotes(const std::string& text) {
  return "\"" + clipped(text) + "\"";
}

std::string pathWithKey(const std::string& path, const std::string& key) {
  return path + "." + key;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly "#" and six hex digits of either case; short forms and alpha are refused. "#FF8000"
// gives red 255/255 = 1, green 128/255 = about 0.5 and blue 0, with alpha 1.
std::optional<UIColor> colorFromHex(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigit(text[i + 1]);
    if (v[i] < 0) return std::nullopt;
  }
  return UIColor::colorWithRedGreenBlueAlpha((v[0] * 16 + v[1]) / 255.0, (v[2] * 16 + v[3]) / 255.0,
                                             (v[4] * 16 + v[5]) / 255.0, 1);
}

// Both ends are allowed. Numbers written as strings, and booleans, are refused and not converted.
std::optional<double> numberInRange(const Json& value, double low, double high) {
  if (!value.is_number()) return std::nullopt;
  double number = value.get<double>();
  if (!std::isfinite(number) || number < low || number > high) return std::nullopt;
  return number;
}

class RuleReader {
 public:
  bool readDocument(const Json& document, std::vector<NVXMapStyleRule>& rules) {
    if (!document.is_array()) return fail("", "expected a JSON array of style rules");
    rules.reserve(document.size());
    for (std::size_t i = 0; i < document.size(); ++i) {
      NVXMapStyleRule rule;
      // A fault leaves the rules read so far in the list; parse clears them.
      if (!readRule(document[i], "[" + std::to_string(i) + "]", rule)) return false;
      rules.push_back(std::move(rule));
    }
    return true;
  }

  const std::string& failure() const { return failure_; }

 private:
  // Returns false so that a caller can record the fault and stop in one statement.
  bool fail(const std::string& path, const std::string& what) {
    failure_ = path.empty() ? what : path + ": " + what;
    return false;
  }

  bool readRule(const Json& rule, const std::string& path, NVXMapStyleRule& out) {
    if (!rule.is_object()) return fail(path, "expected an object");
    bool hasStylers = false;
    // nlohmann::json keeps object keys sorted, so with several faults in one rule elementType is
    // reported before featureType, whatever their order in the text.
    for (const auto& [key, value] : rule.items()) {
      std::string keyPath = pathWithKey(path, key);
      if (key == "featureType") {
        if (!value.is_string()) return fail(keyPath, "expected a string");
        // Stored before it is checked, which is harmless because a fault discards the whole
        // result.
        out.featureType = value.get<std::string>();
        if (!NVXMapStyleVocabulary::isFeatureType(out.featureType)) {
          return fail(keyPath, "unknown feature type " + inQuotes(out.featureType));
        }
      } else if (key == "elementType") {
        if (!value.is_string()) return fail(keyPath, "expected a string");
        out.elementType = value.get<std::string>();
        if (!NVXMapStyleVocabulary::isElementType(out.elementType)) {
          return fail(keyPath, "unknown element type " + inQuotes(out.elementType));
        }
      } else if (key == "stylers") {
        if (!value.is_array()) return fail(keyPath, "expected an array of stylers");
        // All entries write to the same stylers, so a repeated one takes its last value: lightness
        // 10 followed by lightness 30 leaves 30.
        for (std::size_t j = 0; j < value.size(); ++j) {
          if (!readStyler(value[j], keyPath + "[" + std::to_string(j) + "]", out.stylers)) {
            return false;
          }
        }
        // Set for an empty array too: "stylers": [] makes a valid rule that changes nothing, while
        // leaving the key out is a fault.
        hasStylers = true;
      } else {
        return fail(pathWithKey(path, clipped(key)),
                    "unknown key; expected featureType, elementType or stylers");
      }
    }
    if (!hasStylers) return fail(path, "missing stylers");
    return true;
  }

  bool readStyler(const Json& styler, const std::string& path, NVXMapStyleStylers& out) {
    static const char* kExpected =
        "expected exactly one of visibility, color, hue, lightness, saturation, gamma or weight";
    // The size check also protects the next step, since begin() of an empty object must not be
    // dereferenced.
    if (!styler.is_object() || styler.size() != 1) return fail(path, kExpected);
    auto only = styler.begin();
    const std::string& key = only.key();
    const Json& value = only.value();
    std::string keyPath = pathWithKey(path, key);
    if (key == "visibility") {
      std::string text = value.is_string() ? value.get<std::string>() : std::string();
      if (text == "on") {
        out.visibility = NVXMapStyleVisibilityOn;
      } else if (text == "off") {
        out.visibility = NVXMapStyleVisibilityOff;
      } else if (text == "simplified") {
        out.visibility = NVXMapStyleVisibilitySimplified;
      } else {
        return fail(keyPath, "expected on, off or simplified");
      }
    } else if (key == "color" || key == "hue") {
      // A value of another type and a malformed colour both end up empty and share one message.
      auto color = value.is_string() ? colorFromHex(value.get<std::string>()) : std::nullopt;
      if (!color) return fail(keyPath, "expected a colour as \"#RRGGBB\"");
      (key == "color" ? out.color : out.hue) = color;
    } else if (key == "lightness" || key == "saturation") {
      auto number = numberInRange(value, -100, 100);
      if (!number) return fail(keyPath, "expected a number from -100 to 100");
      (key == "lightness" ? out.lightness : out.saturation) = number;
    } else if (key == "gamma") {
      auto number = numberInRange(value, 0.01, 10);
      if (!number) return fail(keyPath, "expected a number from 0.01 to 10");
      out.gamma = number;
    } else if (key == "weight") {
      // The range check lets its lower end through, so 0 is refused separately on the next line.
      // With no upper limit, any finite number above 0 will do.
      auto number = numberInRange(value, 0, INFINITY);
      if (!number || *number <= 0) return fail(keyPath, "expected a number greater than 0");
      out.weight = number;
    } else {
      // Uses the clipped key in place of keyPath, because an unknown key can be of any length.
      return fail(pathWithKey(path, clipped(key)), std::string("unknown styler; ") + kExpected);
    }
    return true;
  }

  std::string failure_;
};

// "[json.exception.parse_error.101] parse error at ..." without the library's tag.
std::string syntaxMessage(const char* what) {
  std::string text = what;
  if (!text.empty() && text[0] == '[') {
    // Drops everything up to and including the first "] "; a text without that ending is kept
    // whole.
    auto end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return "invalid JSON: " + text;
}

}  // namespace

NVXMapStyleParseResult NVXMapStyleParser::parse(const std::string& text) {
  NVXMapStyleParseResult result;
  Json document;
  try {
    // Json::parse throws on malformed text, including empty text, and the catch turns that into a
    // result, so callers need only look at ok.
    document = Json::parse(text);
  } catch (const Json::exception& e) {
    result.errorCode = NVXMapStyleErrorInvalidJSON;
    result.failure = syntaxMessage(e.what());
    return result;
  }
  RuleReader reader;
  if (!reader.readDocument(document, result.rules)) {
    // Drops the rules read before the fault, so a caller cannot mistake part of a style for a
    // whole one.
    result.rules.clear();
    result.errorCode = NVXMapStyleErrorInvalidStyle;
    result.failure = reader.failure();
    return result;
  }
  result.ok = true;
  return result;
}
