#pragma once

// What the engine tells of a context menu asked for inside a page: where, in which frame, and what is under
// the pointer (a link, media, editable text, a selection).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/common/referrer.h"
#include "engine/net/url.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/menu_source_type.h"

namespace content {

// The kind of media under the pointer; 0 when there is none.
enum class ContextMenuMediaType : int32_t {
  kNone = 0,
  kImage = 1,
  kVideo = 2,
  kAudio = 3,
  kCanvas = 4,
  kFile = 5,
  kPlugin = 6,
};

// Bits of ContextMenuParams::media_flags.
enum ContextMenuMediaFlags : int32_t {
  kMediaInError = 1 << 0,
  kMediaPaused = 1 << 1,
  kMediaMuted = 1 << 2,
  kMediaLoop = 1 << 3,
  kMediaCanSave = 1 << 4,
  kMediaHasAudio = 1 << 5,
  kMediaCanToggleControls = 1 << 6,
  kMediaControls = 1 << 7,
  kMediaCanPrint = 1 << 8,
  kMediaCanRotate = 1 << 9,
  kMediaCanPictureInPicture = 1 << 10,
  kMediaPictureInPicture = 1 << 11,
  kMediaCanLoop = 1 << 12,
};

// Bits of ContextMenuParams::edit_flags.
enum ContextMenuEditFlags : int32_t {
  kCanUndo = 1 << 0,
  kCanRedo = 1 << 1,
  kCanCut = 1 << 2,
  kCanCopy = 1 << 3,
  kCanPaste = 1 << 4,
  kCanDelete = 1 << 5,
  kCanSelectAll = 1 << 6,
  kCanTranslate = 1 << 7,
  kCanEditRichly = 1 << 8,
};

// The kind of form control under the pointer, 0 to kMaxFormControlType.
inline constexpr int32_t kMaxFormControlType = 32;

struct ContextMenuParams {
  ContextMenuParams();
  ContextMenuParams(const ContextMenuParams&);
  ContextMenuParams& operator=(const ContextMenuParams&);
  ~ContextMenuParams();

  // The frame the menu was asked for in: its process and its routing id there.
  int32_t frame_process_id = 0;
  int32_t frame_routing_id = 0;
  int32_t x = 0;
  int32_t y = 0;
  net::Url link_url;
  std::u16string link_text;
  net::Url page_url;
  net::Url frame_url;
  net::Url src_url;
  ContextMenuMediaType media_type = ContextMenuMediaType::kNone;
  int32_t media_flags = 0;
  bool has_image_contents = false;
  bool is_editable = false;
  int32_t edit_flags = 0;
  std::u16string selection_text;
  std::u16string title_text;
  std::u16string alt_text;
  std::u16string suggested_filename;
  std::u16string misspelled_word;
  gfx::Rect selection_rect;
  std::vector<std::u16string> dictionary_suggestions;
  bool spellcheck_enabled = false;
  std::string frame_charset;
  ReferrerPolicy referrer_policy = ReferrerPolicy::kDefault;
  std::optional<int32_t> form_control_type;
  ui::MenuSourceType source_type = ui::MenuSourceType::kNone;
};

}  // namespace content
