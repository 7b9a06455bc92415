/*
 * Answers the queries from two process-wide flags, which SetForTesting replaces together.
 */
#include "engine/ui/gfx/animation_settings.h"

namespace gfx {

namespace {

// QueryA returns this flag and QueryC its negation, so the two answers are always opposite.
bool g_client_area_animation = true;
bool g_smooth_scrolling = true;

}  // namespace

// static
bool AnimationSettings::QueryA() { return g_client_area_animation; }

// static
bool AnimationSettings::QueryB() { return g_smooth_scrolling; }

// static
bool AnimationSettings::QueryC() { return !g_client_area_animation; }

// static
void AnimationSettings::SetForTesting(bool client_area_animation, bool smooth_scrolling) {
  g_client_area_animation = client_area_animation;
  g_smooth_scrolling = smooth_scrolling;
}

}  // namespace gfx
