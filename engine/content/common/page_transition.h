#pragma once

// How a navigation came about: one core type in the low byte, qualifier bits above it.

#include <cstdint>

namespace content {

using PageTransition = uint32_t;

inline constexpr PageTransition kPageTransitionLink = 0;
inline constexpr PageTransition kPageTransitionTyped = 1;
inline constexpr PageTransition kPageTransitionAutoToplevel = 2;
inline constexpr PageTransition kPageTransitionAutoSubframe = 3;
inline constexpr PageTransition kPageTransitionReload = 8;
inline constexpr PageTransition kPageTransitionCoreMask = 0xff;

// A move through the history (back, forward, to an index).
inline constexpr PageTransition kPageTransitionForwardBack = 0x01000000;
// Typed into the location field.
inline constexpr PageTransition kPageTransitionFromAddressBar = 0x02000000;

inline PageTransition PageTransitionCore(PageTransition transition) { return transition & kPageTransitionCoreMask; }

}  // namespace content
