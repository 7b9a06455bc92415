/*
 * Turns a CSS colour string into one 32-bit ARGB value. The entry point trims the text and picks a
 * path by its shape: a leading "#" goes to the hexadecimal reader, a parenthesis to the function
 * reader, and the rest is looked up as a name. The function path cuts the arguments into numbers
 * with units before the rgb or hsl code turns them into bytes. A failure at any step travels up as
 * nullopt, so the result is a whole colour or nothing. The only shared data is the constant name
 * table, which has to stay sorted.
 */
#include "engine/renderer/css/color_parser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/strings/string_util.h"

namespace css {

namespace {

// `rgb` is 0xRRGGBB with the top byte zero; the lookup adds the alpha, so an entry can only stand
// for an opaque colour.
struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};

// CSS Color 4 named colours (opaque), sorted by name for the binary search.
constexpr std::array<NamedColor, 148> kNamedColors{{
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
}};

// Compares neighbours at compile time. The comparison is strict, so a name entered twice fails as
// well as one out of order.
constexpr bool NamesSorted() {
  for (size_t i = 1; i < kNamedColors.size(); ++i) {
    if (!(kNamedColors[i - 1].name < kNamedColors[i].name)) return false;
  }
  return true;
}
// An entry put in the wrong place stops the build here; otherwise lower_bound could miss names
// that are in the table.
static_assert(NamesSorted(), "the named colours are searched by binary search");

constexpr uint32_t kOpaque = 0xFF000000u;

// Each argument must already lie in 0 to 255. Nothing is masked, so a larger value would spill
// into the channel above it. Argb(128, 255, 0, 0) gives 0x80FF0000.
uint32_t Argb(int alpha, int red, int green, int blue) {
  return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
         (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

// Returns -1 for a character that is no hexadecimal digit, which ParseHex takes as the sign to
// give up.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<uint32_t> ParseHex(std::string_view digits) {
  // The length is checked before the loop because `values` has room for eight digits and is
  // indexed by the position in the text.
  if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
  std::array<int, 8> values{};
  for (size_t i = 0; i < digits.size(); ++i) {
    values[i] = HexDigit(digits[i]);
    if (values[i] < 0) return std::nullopt;
  }
  switch (digits.size()) {
    case 3:
    case 4: {
      // A single digit stands for itself doubled, and times 17 does that: f is 15 * 17 = 255 and 8
      // is 136, or 0x88. So "0f08" has alpha 136 and green 255, which makes 0x8800FF00.
      int alpha = digits.size() == 4 ? values[3] * 17 : 255;
      return Argb(alpha, values[0] * 17, values[1] * 17, values[2] * 17);
    }
    case 6:
    case 8: {
      // Here two digits make one byte, high digit first: "80" is 8 * 16 + 0 = 128. Without alpha
      // digits the colour is opaque.
      int alpha = digits.size() == 8 ? values[6] * 16 + values[7] : 255;
      return Argb(alpha, values[0] * 16 + values[1], values[2] * 16 + values[3], values[4] * 16 + values[5]);
    }
  }
  return std::nullopt;
}

// One argument of a colour function: a number with an optional unit ("%", "deg", ...).
struct Component {
  double number = 0;
  // Whatever follows the number, in lower case and not checked here; the code that uses the
  // component rejects units it does not know. Empty for a plain number.
  std::string unit;
};

std::optional<Component> ParseComponent(std::string_view text) {
  text = base::TrimWhitespaceASCII(text, base::TRIM_ALL);
  if (text.empty()) return std::nullopt;
  // strtod needs a terminating zero, which a string_view does not promise, so it reads from a
  // copy.
  std::string owned(text);
  char* end = nullptr;
  double number = std::strtod(owned.c_str(), &end);
  // The first test catches text that does not start with a number, the second a number too large
  // for a double, which strtod returns as infinity.
  if (end == owned.c_str() || !std::isfinite(number)) return std::nullopt;
  // strtod also reads "inf", "nan" and hexadecimal numbers, which CSS does not have.
  for (const char* c = owned.c_str(); c < end; ++c) {
    // Only the characters strtod consumed are looked at, so the unit may hold other letters. For
    // "0x10" the "x" lies inside the number and the component is rejected; "90deg" stops after the
    // 0 and passes.
    if (!(base::IsAsciiDigit(*c) || *c == '.' || *c == '-' || *c == '+' || *c == 'e' || *c == 'E')) {
      return std::nullopt;
    }
  }
  Component component{number, base::ToLowerASCII(std::string_view(end))};
  return component;
}

// The arguments between the parentheses: "a, b, c[, d]" or "a b c[ / d]". Nothing when the forms are mixed.
std::optional<std::vector<Component>> SplitArguments(std::string_view inner) {
  std::vector<std::string_view> parts;
  // One comma anywhere selects the comma form, and then a slash is an error.
  bool commas = inner.find(',') != std::string_view::npos;
  if (commas) {
    if (inner.find('/') != std::string_view::npos) return std::nullopt;
    size_t start = 0;
    while (true) {
      size_t comma = inner.find(',', start);
      // Empty pieces are kept on purpose: "1,,2" yields an empty middle part, which ParseComponent
      // turns down.
      parts.push_back(inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  } else {
    size_t slash = inner.find('/');
    // Without a slash the position is npos, and substr then takes the whole text.
    std::string_view channels = inner.substr(0, slash);
    size_t i = 0;
    while (i < channels.size()) {
      while (i < channels.size() && base::IsAsciiWhitespace(channels[i])) ++i;
      size_t start = i;
      while (i < channels.size() && !base::IsAsciiWhitespace(channels[i])) ++i;
      // White space at the end leaves an empty run, which must not count as a fourth channel.
      if (i > start) parts.push_back(channels.substr(start, i - start));
    }
    // Counted before the alpha is added, so "1 2 3 4" fails: in this form a fourth value is
    // accepted only after a slash.
    if (parts.size() != 3) return std::nullopt;
    if (slash != std::string_view::npos) {
      std::string_view alpha = inner.substr(slash + 1);
      if (alpha.find('/') != std::string_view::npos) return std::nullopt;
      parts.push_back(alpha);
    }
  }
  std::vector<Component> components;
  for (std::string_view part : parts) {
    std::optional<Component> component = ParseComponent(part);
    if (!component) return std::nullopt;
    components.push_back(*component);
  }
  return components;
}

// Clamping comes before rounding, so lround only sees values a byte can hold. Halves round up
// here: 127.5 becomes 128.
int ClampToByte(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0))); }

// Alpha as a byte: 255 when no fourth component was given, nullopt for a unit other than "%". Both
// 50% and 0.5 come to 127.5 and so to 128.
std::optional<int> Alpha(const std::vector<Component>& components) {
  if (components.size() < 4) return 255;
  const Component& alpha = components[3];
  if (alpha.unit == "%") return ClampToByte(alpha.number / 100.0 * 255.0);
  if (!alpha.unit.empty()) return std::nullopt;
  return ClampToByte(alpha.number * 255.0);
}

// Needs at least three components, which SplitArguments guarantees. Each channel is judged by its
// own unit, so percentages and plain numbers may be mixed: 100% and 255 give the same byte.
std::optional<uint32_t> Rgb(const std::vector<Component>& components) {
  std::array<int, 3> channels{};
  for (size_t i = 0; i < 3; ++i) {
    const Component& channel = components[i];
    if (channel.unit == "%") {
      channels[i] = ClampToByte(channel.number / 100.0 * 255.0);
    } else if (channel.unit.empty()) {
      channels[i] = ClampToByte(channel.number);
    } else {
      return std::nullopt;
    }
  }
  std::optional<int> alpha = Alpha(components);
  if (!alpha) return std::nullopt;
  return Argb(*alpha, channels[0], channels[1], channels[2]);
}

// A plain number counts as degrees. 0.5turn gives 180 and 100grad gives 90; the result may be
// negative or above 360, and Hsl wraps it.
std::optional<double> HueInDegrees(const Component& hue) {
  if (hue.unit.empty() || hue.unit == "deg") return hue.number;
  if (hue.unit == "rad") return hue.number * 180.0 / M_PI;
  if (hue.unit == "grad") return hue.number * 0.9;
  if (hue.unit == "turn") return hue.number * 360.0;
  return std::nullopt;
}

std::optional<uint32_t> Hsl(const std::vector<Component>& components) {
  std::optional<double> hue = HueInDegrees(components[0]);
  if (!hue || components[1].unit != "%" || components[2].unit != "%") return std::nullopt;
  // fmod keeps the sign of its first operand, so -30 stays -30 and the next line moves it to 330.
  double h = std::fmod(*hue, 360.0);
  if (h < 0) h += 360.0;
  double s = std::clamp(components[1].number / 100.0, 0.0, 1.0);
  double l = std::clamp(components[2].number / 100.0, 0.0, 1.0);
  // Computes one channel from 0 to 1; `n` is 0 for red, 8 for green and 4 for blue. For hsl(120,
  // 100%, 50%), h / 30 is 4 and a is 0.5. Red has k = 4 and gives 0.5 - 0.5 = 0, green has k = 0
  // and gives 0.5 + 0.5 = 1, blue has k = 8 and gives 0: pure green.
  auto channel = [&](double n) {
    double k = std::fmod(n + h / 30.0, 12.0);
    double a = s * std::min(l, 1.0 - l);
    return l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
  };
  std::optional<int> alpha = Alpha(components);
  if (!alpha) return std::nullopt;
  return Argb(*alpha, ClampToByte(channel(0) * 255.0), ClampToByte(channel(8) * 255.0),
              ClampToByte(channel(4) * 255.0));
}

std::optional<uint32_t> ParseFunction(std::string_view text) {
  size_t open = text.find('(');
  if (open == std::string_view::npos || text.back() != ')') return std::nullopt;
  std::string name = base::ToLowerASCII(base::TrimWhitespaceASCII(text.substr(0, open), base::TRIM_ALL));
  if (open + 1 > text.size() - 1) return std::nullopt;
  // The length leaves out the name and both parentheses: "rgb(1,2,3)" has 10 characters and `open`
  // 3, so 5 characters remain, "1,2,3".
  std::optional<std::vector<Component>> components = SplitArguments(text.substr(open + 1, text.size() - open - 2));
  if (!components) return std::nullopt;
  // The names with and without "a" are equals: either takes three or four arguments.
  if (name == "rgb" || name == "rgba") return Rgb(*components);
  if (name == "hsl" || name == "hsla") return Hsl(*components);
  return std::nullopt;
}

}  // namespace

std::optional<uint32_t> ParseCssColorString(std::string_view text) {
  text = base::TrimWhitespaceASCII(text, base::TRIM_ALL);
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') return ParseHex(text.substr(1));
  // Tested before the name lookup, since no colour name holds a parenthesis.
  if (text.find('(') != std::string_view::npos) return ParseFunction(text);

  std::string name = base::ToLowerASCII(text);
  // Kept out of the table because every name found there is made opaque, while this one has alpha
  // 0.
  if (name == "transparent") return 0u;
  auto found = std::lower_bound(kNamedColors.begin(), kNamedColors.end(), name,
                                [](const NamedColor& entry, const std::string& key) { return entry.name < key; });
  // lower_bound gives the first entry not less than the name, which need not be equal to it: "blu"
  // lands on "blue" and must be refused.
  if (found == kNamedColors.end() || found->name != name) return std::nullopt;
  return kOpaque | found->rgb;
}

}  // namespace css
