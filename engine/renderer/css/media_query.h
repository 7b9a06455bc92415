#pragma once

// Media query lists as @media and matchMedia read them: media types (all, screen, print), "not" and "only",
// and the features width, height (with min- and max-), orientation, prefers-color-scheme and resolution.
// A query with a feature or type not known here does not match.
//
//   css::MatchesMediaQueryList("screen and (min-width: 600px), print", environment)

#include <string_view>

namespace css {

struct MediaEnvironment {
  double width = 800;
  double height = 600;
  bool dark = false;
  // Device pixels per CSS pixel.
  double resolution = 1;
  bool print = false;
};

// An empty list matches.
bool MatchesMediaQueryList(std::string_view list, const MediaEnvironment& environment);

}  // namespace css
