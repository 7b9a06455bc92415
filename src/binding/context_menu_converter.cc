/*
 * Describes a context menu request to script as one plain object. The converter for
 * ContextMenuParams writes the keys and leaves the parts to others: the media type and form
 * control go through name functions, the menu source through its table, and the two bit sets are
 * wrapped in types of their own so that equal integers reach different converters. The object is a
 * snapshot, except for the frame, which is given by its ids and set as a lazy property. No
 * converter here opens a handle scope, so the caller must have one open.
 */
#include "src/binding/context_menu_converter.h"

#include <string>

#include "engine/base/logging.h"
#include "engine/ui/clipboard/clipboard.h"
#include "src/binding/content_record_converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/lazy_frame_property.h"

namespace binding {
namespace {

using content::ContextMenuMediaType;
using ui::MenuSourceType;

// Values 0 to 32; 28 and 30 are both a select box showing one option.
constexpr std::string_view kFormControlTypeNames[] = {
    "button-button", "button-submit",  "button-reset",    "button-popover", "fieldset",
    "input-button",  "input-checkbox", "input-color",     "input-date",     "input-datetime-local",
    "input-email",   "input-file",     "input-hidden",    "input-image",    "input-month",
    "input-number",  "input-password", "input-radio",     "input-range",    "input-reset",
    "input-search",  "input-submit",   "input-telephone", "input-text",     "input-time",
    "input-url",     "input-week",     "output",          "select-one",     "select-multiple",
    "select-one",    "text-area",      "custom-element",
};
// The type number is used directly as an index, so the table needs one entry for each value: 33
// names for 0 to 32. The check catches a missing or extra name but not a wrong order.
static_assert(std::size(kFormControlTypeNames) == content::kMaxFormControlType + 1);

constexpr std::string_view kMenuSourceTypeDefaultName = "none";

// True when at least one bit of the mask is set; a mask of several bits would not require them
// all.
bool Bit(int32_t bits, int32_t bit) { return (bits & bit) != 0; }

}  // namespace

// Kept in name order, which the assertion below enforces, so "touch" comes before "touchHandle"
// and that before "touchMenu". The names are not always the enumerators' own: kTouchEditMenu is
// "touchMenu".
constexpr std::array<EnumNameEntry, 11> MenuSourceTypeNames{{
    EnumName("adjustSelection", static_cast<int32_t>(MenuSourceType::kAdjustSelection)),
    EnumName("adjustSelectionReset", static_cast<int32_t>(MenuSourceType::kAdjustSelectionReset)),
    EnumName("keyboard", static_cast<int32_t>(MenuSourceType::kKeyboard)),
    EnumName("longPress", static_cast<int32_t>(MenuSourceType::kLongPress)),
    EnumName("longTap", static_cast<int32_t>(MenuSourceType::kLongTap)),
    EnumName("mouse", static_cast<int32_t>(MenuSourceType::kMouse)),
    EnumName("none", static_cast<int32_t>(MenuSourceType::kNone)),
    EnumName("stylus", static_cast<int32_t>(MenuSourceType::kStylus)),
    EnumName("touch", static_cast<int32_t>(MenuSourceType::kTouch)),
    EnumName("touchHandle", static_cast<int32_t>(MenuSourceType::kTouchHandle)),
    EnumName("touchMenu", static_cast<int32_t>(MenuSourceType::kTouchEditMenu)),
}};
static_assert(IsSortedByName(MenuSourceTypeNames));

// kNone and any number outside the enum both give "none".
std::string_view MediaTypeName(ContextMenuMediaType type) {
  switch (type) {
    case ContextMenuMediaType::kImage:
      return "image";
    case ContextMenuMediaType::kVideo:
      return "video";
    case ContextMenuMediaType::kAudio:
      return "audio";
    case ContextMenuMediaType::kCanvas:
      return "canvas";
    case ContextMenuMediaType::kFile:
      return "file";
    case ContextMenuMediaType::kPlugin:
      return "plugin";
    case ContextMenuMediaType::kNone:
      break;
  }
  return "none";
}

// The empty optional is tested first, as reading it would be undefined, and the range is tested
// before the index is used. 23 gives "input-text"; -1 and 33 give kNoFormControlName.
std::string_view FormControlTypeName(std::optional<int32_t> type) {
  if (!type || *type < 0 || *type > content::kMaxFormControlType) return kNoFormControlName;
  return kFormControlTypeNames[*type];
}

// static
v8::Local<v8::Value> Converter<ContextMenuEditFlags>::ToScript(v8::Isolate* isolate, ContextMenuEditFlags flags) {
  // The clipboard is asked only when pasting is allowed at all.
  const bool can_paste = Bit(flags.bits, content::kCanPaste) &&
                         !ui::Clipboard::Get()->ReadAvailableTypes(ui::ClipboardBuffer::kCopyPaste).empty();
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("canUndo", Bit(flags.bits, content::kCanUndo));
  dict.Set("canRedo", Bit(flags.bits, content::kCanRedo));
  dict.Set("canCut", Bit(flags.bits, content::kCanCut));
  dict.Set("canCopy", Bit(flags.bits, content::kCanCopy));
  // The one key that is more than its bit: with the paste bit set but nothing on the clipboard it
  // is false. It holds for the moment of conversion and does not follow later clipboard changes.
  dict.Set("canPaste", can_paste);
  dict.Set("canDelete", Bit(flags.bits, content::kCanDelete));
  dict.Set("canSelectAll", Bit(flags.bits, content::kCanSelectAll));
  dict.Set("canEditRichly", Bit(flags.bits, content::kCanEditRichly));
  return dict.GetHandle();
}

// static
v8::Local<v8::Value> Converter<ContextMenuMediaFlags>::ToScript(v8::Isolate* isolate, ContextMenuMediaFlags flags) {
  // All keys are written, those with a clear bit as false, whatever the media type is; for a plain
  // link with no bits set, every key is false.
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("inError", Bit(flags.bits, content::kMediaInError));
  dict.Set("isPaused", Bit(flags.bits, content::kMediaPaused));
  dict.Set("isMuted", Bit(flags.bits, content::kMediaMuted));
  dict.Set("canSave", Bit(flags.bits, content::kMediaCanSave));
  dict.Set("hasAudio", Bit(flags.bits, content::kMediaHasAudio));
  dict.Set("isLooping", Bit(flags.bits, content::kMediaLoop));
  dict.Set("isControlsVisible", Bit(flags.bits, content::kMediaControls));
  dict.Set("canToggleControls", Bit(flags.bits, content::kMediaCanToggleControls));
  dict.Set("canPrint", Bit(flags.bits, content::kMediaCanPrint));
  dict.Set("canRotate", Bit(flags.bits, content::kMediaCanRotate));
  dict.Set("canShowPictureInPicture", Bit(flags.bits, content::kMediaCanPictureInPicture));
  dict.Set("isShowingPictureInPicture", Bit(flags.bits, content::kMediaPictureInPicture));
  dict.Set("canLoop", Bit(flags.bits, content::kMediaCanLoop));
  return dict.GetHandle();
}

// static
v8::Local<v8::Value> Converter<content::ContextMenuParams>::ToScript(v8::Isolate* isolate,
                                                                     const content::ContextMenuParams& params) {
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  // DontEnum keeps the frame out of Object.keys and JSON.stringify, while script can still read it
  // by name.
  SetLazyFrameProperty(dict, "frame", {params.frame_process_id, params.frame_routing_id}, v8::DontEnum);
  // A failed set leaves the key out; the rest is still written.
  dict.Set("x", params.x);
  dict.Set("y", params.y);
  // URLs are passed as their text, not as objects.
  dict.Set("linkURL", params.link_url.spec());
  dict.Set("linkText", params.link_text);
  dict.Set("pageURL", params.page_url.spec());
  dict.Set("frameURL", params.frame_url.spec());
  dict.Set("srcURL", params.src_url.spec());
  dict.Set("mediaType", MediaTypeName(params.media_type));
  // Wrapping the integer picks the media flag converter; unwrapped, it would not become an object
  // of named booleans.
  dict.Set("mediaFlags", ContextMenuMediaFlags{params.media_flags});
  // Both conditions are needed: a canvas reports false here even when `has_image_contents` is set.
  dict.Set("hasImageContents", params.media_type == ContextMenuMediaType::kImage && params.has_image_contents);
  dict.Set("isEditable", params.is_editable);
  dict.Set("editFlags", ContextMenuEditFlags{params.edit_flags});
  dict.Set("selectionText", params.selection_text);
  dict.Set("titleText", params.title_text);
  dict.Set("altText", params.alt_text);
  dict.Set("suggestedFilename", params.suggested_filename);
  dict.Set("misspelledWord", params.misspelled_word);
  dict.Set("selectionRect", params.selection_rect);
  dict.Set("dictionarySuggestions", params.dictionary_suggestions);
  dict.Set("spellcheckEnabled", params.spellcheck_enabled);
  dict.Set("frameCharset", params.frame_charset);
  dict.Set("referrerPolicy", params.referrer_policy);
  // The key is present even when the menu was not opened on a form control; its value is then
  // kNoFormControlName.
  dict.Set("formControlType", FormControlTypeName(params.form_control_type));
  dict.Set("menuSourceType", params.source_type);
  return dict.GetHandle();
}

// static
v8::Local<v8::Value> Converter<MenuSourceType>::ToScript(v8::Isolate* isolate, MenuSourceType type) {
  // Scans by value because the table is sorted by name; a value without an entry falls through to
  // "none".
  for (const EnumNameEntry& entry : MenuSourceTypeNames) {
    if (entry.value == static_cast<int32_t>(type)) return Converter<std::string_view>::ToScript(isolate, entry.text());
  }
  return Converter<std::string_view>::ToScript(isolate, kMenuSourceTypeDefaultName);
}

// static
bool Converter<MenuSourceType>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, MenuSourceType* out) {
  // No case folding is asked for, so "mouse" is accepted and "Mouse" is not.
  return LookupEnumByName(isolate, value, MenuSourceTypeNames, out);
}

}  // namespace binding
