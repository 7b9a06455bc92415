/*
 * Lets fontconfig fill in an empty pattern and copies the rendering properties out of it. A
 * property that is absent, or outside its enum, leaves the struct's default in place.
 */
#include "engine/ui/gfx/font_render_params.h"

#include <fontconfig/fontconfig.h>

namespace gfx {
namespace {

void ReadBool(FcPattern* pattern, const char* object, bool* out) {
  FcBool value = FcFalse;
  if (FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch) *out = value != FcFalse;
}

template <typename Enum>
void ReadEnum(FcPattern* pattern, const char* object, int32_t last, Enum* out) {
  int value = 0;
  // A hint style of 4, past the last value 3, is ignored rather than cast to an unnamed
  // enumerator.
  if (FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch && value >= 0 && value <= last) {
    *out = static_cast<Enum>(value);
  }
}

}  // namespace

FontRenderParams QuerySystemFontRenderParams() {
  FontRenderParams params;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return params;
  // The configuration's rules go first; FcDefaultSubstitute then supplies only what they left
  // unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  ReadBool(pattern, FC_ANTIALIAS, &params.antialiasing);
  ReadBool(pattern, FC_HINTING, &params.hinting);
  ReadBool(pattern, FC_AUTOHINT, &params.autohinter);
  ReadBool(pattern, FC_EMBEDDED_BITMAP, &params.embedded_bitmaps);
  ReadEnum(pattern, FC_HINT_STYLE, FC_HINT_FULL, &params.hint_style);
  ReadEnum(pattern, FC_RGBA, FC_RGBA_NONE, &params.subpixel_order);
  FcPatternDestroy(pattern);
  return params;
}

}  // namespace gfx
