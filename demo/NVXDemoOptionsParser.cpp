/*
 * Turns command-line arguments into options or a refusal text. A table maps the name of each
 * option that takes a value to a reader, which checks the text and stores the result; an empty
 * string from a reader means success. parseArguments separates name and value, runs the reader and
 * stops at the first refusal. Rules between two options are checked after the loop, so their order
 * on the command line does not matter. When the error is set, the options may be partly filled.
 */
#include "demo/NVXDemoOptionsParser.h"

#include <cctype>
#include <functional>
#include <map>

#include "demo/NVXDemoNumberParsing.h"
#include "sdk/maps/NVXCoordinateBounds.h"

namespace {

// Keeps empty parts and always returns at least one: "1,,2" gives "1", "" and "2", and empty text
// gives one empty part. The parts are views into the text, which must outlive them.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t at = text.find(separator);
    // Without a further separator the position is npos, and substr then takes all that is left.
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Each reader stores its value in the options, or returns why it cannot.
using Reader = std::function<std::string(std::string_view value, NVXDemoOptions& options)>;

// Sets the error only when it returns nothing. Blanks are not skipped, so "47.3, 8.5" fails on its
// second number; the range ends themselves, such as latitude 90, are accepted.
std::optional<CLLocationCoordinate2D> readCoordinate(std::string_view latitudeText,
                                                     std::string_view longitudeText,
                                                     std::string& error) {
  auto latitude = NVXDemoParseFiniteNumber(latitudeText);
  auto longitude = NVXDemoParseFiniteNumber(longitudeText);
  if (!latitude || !longitude) {
    error = "not a number";
    return std::nullopt;
  }
  if (*latitude < -90 || *latitude > 90) {
    error = "latitude " + std::string(latitudeText) + " is outside -90..90";
    return std::nullopt;
  }
  if (*longitude < -180 || *longitude > 180) {
    error = "longitude " + std::string(longitudeText) + " is outside -180..180";
    return std::nullopt;
  }
  return CLLocationCoordinate2D{*latitude, *longitude};
}

// Reads two corners, each as latitude then longitude, and leaves the options untouched unless both
// corners and the area they make are accepted.
std::string readViewport(std::string_view value, NVXDemoOptions& options) {
  auto parts = splitAt(value, ',');
  if (parts.size() != 4) return "expected LAT1,LON1,LAT2,LON2 (four numbers)";
  std::string error;
  auto first = readCoordinate(parts[0], parts[1], error);
  if (!first) return error;
  auto second = readCoordinate(parts[2], parts[3], error);
  if (!second) return error;
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate(*first, *second);
  // Corners within range are not enough: the bounds class has its own test of the area, and a null
  // result is refused as well.
  if (!bounds || !bounds->isValid()) return "the picker refuses this viewport";
  options.viewport = std::move(bounds);
  return {};
}

std::string readLocation(std::string_view value, NVXDemoOptions& options) {
  // The location starts out as the default, so "none" has to clear it; leaving it alone would keep
  // the simulated device at the default place.
  if (value == "none") {
    options.location.reset();
    return {};
  }
  auto parts = splitAt(value, ',');
  if (parts.size() != 2) return "expected LAT,LON (two numbers) or 'none'";
  std::string error;
  auto coordinate = readCoordinate(parts[0], parts[1], error);
  if (!coordinate) return error;
  options.location = *coordinate;
  return {};
}

// Takes every integer that fits, negative ones included, and attaches no meaning to the value
// here.
std::string readSearchType(std::string_view value, NVXDemoOptions& options) {
  auto type = NVXDemoParseInteger(value);
  if (!type) return "expected an integer (0: no text search)";
  options.searchType = *type;
  return {};
}

// A language code as the bundles name their folders: "de", "pt-BR", "zh_Hant".
std::string readLanguage(std::string_view value, NVXDemoOptions& options) {
  // One separator is chosen for the whole code. With an underscore present a hyphen is no longer a
  // separator, so "zh_Hant-TW" gives "zh" and "Hant-TW", and the hyphen then fails the
  // letter-or-digit test.
  auto parts = splitAt(value, value.find('_') != std::string_view::npos ? '_' : '-');
  // The first part always exists, and for an empty value it has size 0 and fails here.
  bool ok = parts[0].size() >= 2 && parts[0].size() <= 3;
  // The cast matters: a char above 127 may be negative, and passing that to isalpha is undefined.
  for (char c : parts[0])
    ok = ok && std::isalpha(static_cast<unsigned char>(c));
  for (std::size_t i = 1; i < parts.size(); ++i) {
    ok = ok && parts[i].size() >= 2 && parts[i].size() <= 8;
    for (char c : parts[i])
      ok = ok && std::isalnum(static_cast<unsigned char>(c));
  }
  if (!ok) return "expected a language code such as de, fr or pt-BR";
  options.language = std::string(value);
  return {};
}

// Reads WIDTHxHEIGHT with an optional scale. For "844x390@2" the '@' is at 7, leaving "844x390" as
// the size; the x at 3 splits it into 844 and 390, and the scale becomes 2.
std::string readScreen(std::string_view value, NVXDemoOptions& options) {
  // Starts from the struct's defaults, so a size without '@' keeps the scale of 3.
  NVXDemoScreenSize screen;
  std::size_t at = value.find('@');
  std::string_view size = value.substr(0, at);
  if (at != std::string_view::npos) {
    auto scale = NVXDemoParseFiniteNumber(value.substr(at + 1));
    if (!scale || *scale <= 0 || *scale > NVXDemoOptionsParser::kMaxScreenScale)
      return "the scale after '@' must be a number above 0 and at most 4";
    screen.scale = *scale;
  }
  std::size_t x = size.find('x');
  auto width =
      x == std::string_view::npos ? std::nullopt : NVXDemoParseFiniteNumber(size.substr(0, x));
  auto height =
      x == std::string_view::npos ? std::nullopt : NVXDemoParseFiniteNumber(size.substr(x + 1));
  if (!width || !height) return "expected WIDTHxHEIGHT in points, e.g. 390x844 or 390x844@3";
  for (double side : {*width, *height}) {
    if (side < NVXDemoOptionsParser::kMinScreenPoints ||
        side > NVXDemoOptionsParser::kMaxScreenPoints)
      return "each side must be 200 to 4000 points";
  }
  // Stored only after all the checks, so a refused value leaves no half-read screen in the
  // options.
  screen.width = *width;
  screen.height = *height;
  options.screen = screen;
  return {};
}

std::string readAppearance(std::string_view value, NVXDemoOptions& options) {
  if (value != "light" && value != "dark") return "expected light or dark";
  options.darkAppearance = value == "dark";
  return {};
}

// Refuses only an empty path, as "--frames=" gives. Whether the path exists or can be opened is
// not looked at here.
std::string readFolderOrFile(std::string_view value, std::optional<std::string>& into) {
  if (value.empty()) return "expected a path";
  into = std::string(value);
  return {};
}

// The table is built on the first call and shared afterwards. std::less<> lets find take a
// string_view without building a string for it.
const std::map<std::string, Reader, std::less<>>& valueOptions() {
  static const std::map<std::string, Reader, std::less<>> readers = {
      {"--viewport", readViewport},
      {"--location", readLocation},
      {"--search-type", readSearchType},
      {"--language", readLanguage},
      {"--screen", readScreen},
      {"--appearance", readAppearance},
      {"--frames",
       [](std::string_view value, NVXDemoOptions& options) {
         return readFolderOrFile(value, options.framesFolder);
       }},
      {"--script",
       [](std::string_view value, NVXDemoOptions& options) {
         return readFolderOrFile(value, options.scriptPath);
       }},
      {"--db",
       [](std::string_view value, NVXDemoOptions& options) {
         return readFolderOrFile(value, options.databasePath);
       }},
      {"--places-service",
       [](std::string_view value, NVXDemoOptions& options) -> std::string {
         // Only the scheme is tested, in lower case; the rest of the URL is kept as typed.
         if (!value.starts_with("http://") && !value.starts_with("https://"))
           return "expected an http:// or https:// URL";
         options.placesServiceURL = std::string(value);
         return {};
       }},
      {"--places-key-file",
       [](std::string_view value, NVXDemoOptions& options) {
         return readFolderOrFile(value, options.placesKeyFile);
       }},
  };
  return readers;
}

}  // namespace

// Walks the arguments once. The two flags are compared whole, so "--help=x" does not match the
// flag and is reported as an unknown option.
NVXDemoOptionsParseResult NVXDemoOptionsParser::parseArguments(
    const std::vector<std::string>& arguments) {
  NVXDemoOptionsParseResult result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      // Parsing goes on, so a bad option after --help still sets the error.
      result.options.help = true;
      continue;
    }
    if (argument == "--no-window") {
      result.options.noWindow = true;
      continue;
    }
    // Cut at the first '=' only, so "--db=a=b" gives the name "--db" and the value "a=b". Without
    // a '=' the name is the whole argument.
    std::string_view name = argument.substr(0, argument.find('='));
    auto reader = valueOptions().find(name);
    if (reader == valueOptions().end()) {
      result.error = argument.starts_with("-")
                         ? "unknown option '" + std::string(name) + "'"
                         : "unexpected argument '" + std::string(argument) + "'";
      return result;
    }
    std::string value;
    // The name is shorter only when there was a '='. "--db=" therefore has an empty value, which
    // the reader refuses, and does not take the next argument.
    if (name.size() < argument.size()) {
      value = std::string(argument.substr(name.size() + 1));
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so "--location -33.9,151.2" works
      // despite the leading dash, and "--db --help" means a file called "--help". The increment
      // keeps the loop from reading it again as an option.
      value = arguments[++i];
    } else {
      result.error = std::string(name) + " needs a value";
      return result;
    }
    // A repeated option runs its reader again, so the last accepted value holds.
    std::string problem = reader->second(value, result.options);
    if (!problem.empty()) {
      result.error = std::string(name) + " " + value + ": " + problem;
      return result;
    }
  }
  // This test needs a service URL and the next one needs none, so the second message can never
  // replace the first.
  if (result.options.placesServiceURL && result.options.databasePath)
    result.error = "--db and --places-service name two places services; give one";
  if (result.options.placesKeyFile && !result.options.placesServiceURL)
    result.error = "--places-key-file needs --places-service";
  return result;
}

// A raw string, printed as it is laid out here. The defaults and limits in it are plain text, not
// taken from the code, so a change to NVXDemoOptions or to a reader's range has to be repeated
// here.
std::string NVXDemoOptionsParser::usageText() {
  return R"(Usage: placepicker-demo [OPTION]...
Shows the place picker over the default places data and prints what was picked, as JSON on
standard output: {"outcome":"picked","place":{...}}, {"outcome":"cancelled"} or
{"outcome":"error","domain":...,"code":...,"description":...}.

With a display it opens a window: drag to pan the map, use the wheel (or pinch on a touch
screen) to zoom, or to scroll a list under the pointer, click to tap, type into the text
search; Escape goes back; closing the window cancels; resizing it lays the picker out for the
new size. The keyboard works too: Tab and Shift-Tab move a focus ring, Up and Down go from row
to row, Return taps what has the focus, the arrows pan the map while nothing else has it, +
and - zoom. Without a display, or with --script, it plays a scripted session instead.

Options:
  --viewport LAT1,LON1,LAT2,LON2  the map area to open on (default: the device location)
  --location LAT,LON    the simulated device location (default: Zurich main station,
                        47.37771,8.54015); 'none' for a device without a fix
  --search-type N       0 hides the search button (default: 1)
  --language CODE       the language of the texts, e.g. de, fr, es, ja
  --screen WxH[@S]      the device screen in points and its scale (default: 390x844@3);
                        wide screens (844x390, 1180x820) show the list beside the map
  --appearance MODE     light or dark (default: light)
  --frames DIR          writes every frame shown as DIR/frame-NNNNNN.png
  --script FILE         plays the session in FILE (see below) instead of opening a window
  --db FILE             the places database to answer from (default: the file
                        $NVX_PLACES_DATABASE names, else the one the places service finds:
                        places.db beside the library, in the install prefix, or the source
                        tree's .data/places.db)
  --places-service URL  picks through the places server at URL instead of a database
  --places-key-file FILE  the server's client key: the first line of FILE (default: the
                        key in $NVX_PLACES_CLIENT_KEY); never given on the command line
  --no-window           plays the built-in session instead of opening a window
  --help                shows this text

Script lines (blank lines and lines starting with '#' are skipped):
  location LAT LON      a device location fix
  pan DX DY             drags the open map above the list by DX, DY points
  wait results          waits until the list shows places at rest (10 seconds at most)
  wait SECONDS          lets time pass
  tap row N             taps a row of the list: 0 is the top row (the focused place),
                        N >= 1 the N-th place below it
  tap marker N          taps the N-th result marker on the map (from 0, in the list's order)
  search TEXT           taps the search button and types TEXT into the search field
  choose suggestion N   taps the N-th suggestion of the text search (from 0)
  back                  taps the navigation bar's back or Cancel control
  cancel                cancels the picker, as closing the window does
  screenshot PATH       writes the current frame as a PNG
A scripted session runs on its own clock, so waits take no real time; while the places
service works, the session's time stands still, so the 10 seconds of 'wait results' are the
picker's own, however slow the machine. It ends when the picker closes, or else at the end of
the script, which cancels the picker.

Exit status: 0 picked or cancelled, 2 the picker reported an error, 1 the session could not
go on (a script step failed, the window could not be shown), 64 bad options, 65 a bad script,
66 an unreadable script.
)";
}
