// The base window's script members, bound in their order by TopLevelWindow::BuildPrototype. Almost all of them
// forward to the native window; the argument rules: fixed arguments convert or throw the generic argument
// TypeError, optional trailing ones are used only when they have the expected type.

#include <node_buffer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/renderer/css/color_parser.h"
#include "engine/ui/views/widget/widget.h"
#include "engine/win/system.h"
#include "engine/win/taskbar.h"
#include "src/binding/closure_converter.h"
#include "src/binding/destroyable.h"
#include "src/binding/error_raiser.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/util/color_util.h"
#include "src/binding/value_converter.h"
#include "src/browser/menu/api/menu.h"
#include "src/browser/window/api/base_window_names.h"
#include "src/browser/window/api/top_level_window.h"
#include "src/browser/window/api/view.h"
#include "src/browser/window/platform_window_options.h"
#include "src/common/api/native_image.h"

namespace api {

namespace {

// The members' class name in receiver errors.
constexpr char kTypeName[] = "BaseWindow";

using namespace window_names;

// Builds a fresh script array of exactly two integers, so a size of 800 by 600 reaches script as
// [800, 600]. It uses the isolate's current context, so a context has to be entered when it runs.
v8::Local<v8::Value> Pair(v8::Isolate* isolate, int32_t first, int32_t second) {
  v8::Local<v8::Array> pair = v8::Array::New(isolate, 2);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  (void)pair->Set(context, 0, v8::Integer::New(isolate, first));
  (void)pair->Set(context, 1, v8::Integer::New(isolate, second));
  return pair;
}

// Width comes first, then height. GetSize, GetContentSize, GetMinimumSize and GetMaximumSize all
// answer in this form.
v8::Local<v8::Value> Pair(v8::Isolate* isolate, const gfx::Size& size) {
  return Pair(isolate, size.width(), size.height());
}

// Raises each side to at least 0 on its own, so (-5, 300) becomes 0 by 300. The size setters send
// the integers from script through here before the native window sees them.
gfx::Size NonNegativeSize(int32_t width, int32_t height) { return gfx::Size(std::max(width, 0), std::max(height, 0)); }

// An optional trailing boolean: used (and taken) only when it is one.
bool OptionalBool(binding::CallArguments* args, bool fallback = false) {
  // Peeking leaves the argument in place and only Skip consumes it. A value of another type
  // therefore yields the fallback and stays available to a later read.
  v8::Local<v8::Value> next = args->PeekNext();
  // The empty test must come first, since asking an empty handle for its type would dereference
  // null. Truthy values do not count: a 1 gives the fallback, not true.
  if (next.IsEmpty() || !next->IsBoolean()) return fallback;
  args->Skip();
  return next.As<v8::Boolean>()->Value();
}

// An optional trailing options object; empty when the next argument is none.
binding::Dictionary OptionalOptions(binding::CallArguments* args) {
  binding::Dictionary options;
  v8::Local<v8::Value> next = args->PeekNext();
  // Arrays and functions also pass IsObject, so this test alone does not keep them out; the
  // conversion has the last word.
  if (!next.IsEmpty() && next->IsObject() && binding::ConvertFromScript(args->isolate(), next, &options)) {
    args->Skip();
    return options;
  }
  // Callers such as SetProgressBar call Get on the result without checking it, so a usable
  // dictionary has to come back even when no options were given. Their defaults then stay as they
  // were.
  return binding::Dictionary::CreateEmpty(args->isolate());
}

// A size from two fixed integer arguments followed by the optional animate flag.
bool TakeSizeAndAnimate(binding::CallArguments* args, int32_t* width, int32_t* height, bool* animate) {
  // On false the error has already been thrown, so callers simply return. The values are not
  // clamped here because SetPosition uses this helper for x and y, where negative numbers are
  // valid.
  if (!args->GetNext(width) || !args->GetNext(height)) {
    args->ThrowError();
    return false;
  }
  *animate = OptionalBool(args);
  return true;
}

// One button of setThumbarButtons: keys read in the order click, tooltip, flags, icon; only the icon is
// required. The image object is kept in `images` so that its icon lives as long as the button.
bool ConvertThumbarButton(v8::Isolate* isolate, v8::Local<v8::Value> value, browser::ThumbarButton* button,
                          v8::Local<v8::Array> images) {
  binding::Dictionary dictionary;
  if (!value->IsObject() || !binding::ConvertFromScript(isolate, value, &dictionary)) return false;
  v8::Local<v8::Value> click;
  // The outcome of this conversion is not checked, so a click value that does not convert does not
  // reject the button.
  if (dictionary.Get("click", &click)) binding::ConvertFromScript(isolate, click, &button->click);
  dictionary.Get("tooltip", &button->tooltip);
  std::vector<std::string> flags;
  // The flags are replaced only when the whole list converts to strings; otherwise the button
  // keeps the ones it was constructed with.
  if (dictionary.Get("flags", &flags)) button->flags = std::move(flags);
  v8::Local<v8::Value> icon_value;
  // Returning false here rejects more than this button: SetThumbarButtons stops at the first
  // failure and stores none of the list.
  if (!dictionary.Get("icon", &icon_value)) return false;
  NativeImage* image = nullptr;
  if (!NativeImage::FromScriptValue(isolate, icon_value, &image, NativeImage::kSilentOnFailure) || !image) {
    return false;
  }
  // The small icon width is asked of the system on each call, so the handle fits the metric in
  // force when the buttons are set.
  button->icon = image->GetIconHandle(win::GetSystemMetrics(win::SM_CXSMICON));
  v8::Local<v8::Object> wrapper;
  // Appending at the current length keeps the images in button order. An image used by two buttons
  // is entered twice, which does no harm because the array only has to keep the objects reachable.
  if (image->GetWrapper(isolate).ToLocal(&wrapper)) {
    (void)images->Set(isolate->GetCurrentContext(), images->Length(), wrapper);
  }
  return true;
}

}  // namespace

// static
void TopLevelWindow::BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  // The name, the destroyable part and the prototype must all be in place before the first
  // function is made from this template, as V8 does not allow a template to change after that.
  class_template->SetClassName(gin::StringToSymbol(isolate, kTypeName));
  binding::Destroyable::MakeDestroyable(isolate, class_template);
  // The content view is bound twice, as a method pair and as a property over the same two
  // functions, so both routes share one state. The id is bound with a getter alone and the
  // accessible title with both accessors.
  binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), kTypeName)
      .SetMethod(kSetContentView, &TopLevelWindow::SetContentView)
      .SetMethod(kClose, &TopLevelWindow::Close)
      .SetMethod(kFocus, &TopLevelWindow::Focus)
      .SetMethod(kBlur, &TopLevelWindow::Blur)
      .SetMethod(kIsFocused, &TopLevelWindow::IsFocused)
      .SetMethod(kShow, &TopLevelWindow::Show)
      .SetMethod(kShowInactive, &TopLevelWindow::ShowInactive)
      .SetMethod(kHide, &TopLevelWindow::Hide)
      .SetMethod(kIsVisible, &TopLevelWindow::IsVisible)
      .SetMethod(kIsEnabled, &TopLevelWindow::IsEnabled)
      .SetMethod(kSetEnabled, &TopLevelWindow::SetEnabled)
      .SetMethod(kMaximize, &TopLevelWindow::Maximize)
      .SetMethod(kUnmaximize, &TopLevelWindow::Unmaximize)
      .SetMethod(kIsMaximized, &TopLevelWindow::IsMaximized)
      .SetMethod(kMinimize, &TopLevelWindow::Minimize)
      .SetMethod(kRestore, &TopLevelWindow::Restore)
      .SetMethod(kIsMinimized, &TopLevelWindow::IsMinimized)
      .SetMethod(kSetFullScreen, &TopLevelWindow::SetFullScreen)
      .SetMethod(kIsFullScreen, &TopLevelWindow::IsFullScreen)
      .SetMethod(kSetBounds, &TopLevelWindow::SetBounds)
      .SetMethod(kGetBounds, &TopLevelWindow::GetBounds)
      .SetMethod(kIsNormal, &TopLevelWindow::IsNormal)
      .SetMethod(kGetNormalBounds, &TopLevelWindow::GetNormalBounds)
      .SetMethod(kSetSize, &TopLevelWindow::SetSize)
      .SetMethod(kGetSize, &TopLevelWindow::GetSize)
      .SetMethod(kSetContentBounds, &TopLevelWindow::SetContentBounds)
      .SetMethod(kGetContentBounds, &TopLevelWindow::GetContentBounds)
      .SetMethod(kSetContentSize, &TopLevelWindow::SetContentSize)
      .SetMethod(kGetContentSize, &TopLevelWindow::GetContentSize)
      .SetMethod(kSetMinimumSize, &TopLevelWindow::SetMinimumSize)
      .SetMethod(kGetMinimumSize, &TopLevelWindow::GetMinimumSize)
      .SetMethod(kSetMaximumSize, &TopLevelWindow::SetMaximumSize)
      .SetMethod(kGetMaximumSize, &TopLevelWindow::GetMaximumSize)
      .SetMethod(kSetPopupOffset, &TopLevelWindow::SetPopupOffset)
      .SetMethod(kSetAnchor, &TopLevelWindow::SetAnchor)
      .SetMethod(kUnstick, &TopLevelWindow::Unstick)
      .SetMethod(kSetResizable, &TopLevelWindow::SetResizable)
      .SetMethod(kIsResizable, &TopLevelWindow::IsResizable)
      .SetMethod(kSetMovable, &TopLevelWindow::SetMovable)
      .SetMethod(kIsMovable, &TopLevelWindow::IsMovable)
      .SetMethod(kSetMinimizable, &TopLevelWindow::SetMinimizable)
      .SetMethod(kIsMinimizable, &TopLevelWindow::IsMinimizable)
      .SetMethod(kSetMaximizable, &TopLevelWindow::SetMaximizable)
      .SetMethod(kIsMaximizable, &TopLevelWindow::IsMaximizable)
      .SetMethod(kSetFullScreenable, &TopLevelWindow::SetFullScreenable)
      .SetMethod(kIsFullScreenable, &TopLevelWindow::IsFullScreenable)
      .SetMethod(kSetClosable, &TopLevelWindow::SetClosable)
      .SetMethod(kIsClosable, &TopLevelWindow::IsClosable)
      .SetMethod(kSetAlwaysOnTop, &TopLevelWindow::SetAlwaysOnTop)
      .SetMethod(kIsAlwaysOnTop, &TopLevelWindow::IsAlwaysOnTop)
      .SetMethod(kCenter, &TopLevelWindow::Center)
      .SetMethod(kSetPosition, &TopLevelWindow::SetPosition)
      .SetMethod(kGetPosition, &TopLevelWindow::GetPosition)
      .SetMethod(kSetTitle, &TopLevelWindow::SetTitle)
      .SetMethod(kGetTitle, &TopLevelWindow::GetTitle)
      .SetProperty(kAccessibleTitle, &TopLevelWindow::GetAccessibleTitle, &TopLevelWindow::SetAccessibleTitle)
      .SetMethod(kFlashFrame, &TopLevelWindow::FlashFrame)
      .SetMethod(kSetSkipTaskbar, &TopLevelWindow::SetSkipTaskbar)
      .SetMethod(kSetSimpleFullScreen, &TopLevelWindow::SetSimpleFullScreen)
      .SetMethod(kIsSimpleFullScreen, &TopLevelWindow::IsSimpleFullScreen)
      .SetMethod(kSetKiosk, &TopLevelWindow::SetKiosk)
      .SetMethod(kIsKiosk, &TopLevelWindow::IsKiosk)
      .SetMethod(kIsTabletMode, &TopLevelWindow::IsTabletMode)
      .SetMethod(kSetBackgroundColor, &TopLevelWindow::SetBackgroundColor)
      .SetMethod(kGetBackgroundColor, &TopLevelWindow::GetBackgroundColor)
      .SetMethod(kSetHasShadow, &TopLevelWindow::SetHasShadow)
      .SetMethod(kHasShadow, &TopLevelWindow::HasShadow)
      .SetMethod(kSetOpacity, &TopLevelWindow::SetOpacity)
      .SetMethod(kGetOpacity, &TopLevelWindow::GetOpacity)
      .SetMethod(kSetShape, &TopLevelWindow::SetShape)
      .SetMethod(kSetRelatedDocumentPath, &TopLevelWindow::SetRelatedDocumentPath)
      .SetMethod(kGetRelatedDocumentPath, &TopLevelWindow::GetRelatedDocumentPath)
      .SetMethod(kSetDocumentEdited, &TopLevelWindow::SetDocumentEdited)
      .SetMethod(kIsDocumentEdited, &TopLevelWindow::IsDocumentEdited)
      .SetMethod(kSetIgnoreMouseEvents, &TopLevelWindow::SetIgnoreMouseEvents)
      .SetMethod(kSetContentProtection, &TopLevelWindow::SetContentProtection)
      .SetMethod(kSetFocusable, &TopLevelWindow::SetFocusable)
      .SetMethod(kIsFocusable, &TopLevelWindow::IsFocusable)
      .SetMethod(kSetMenu, &TopLevelWindow::SetMenu)
      .SetMethod(kRemoveMenu, &TopLevelWindow::RemoveMenu)
      .SetMethod(kSetParentWindow, &TopLevelWindow::SetParentWindow)
      .SetMethod(kGetMediaSourceId, &TopLevelWindow::GetMediaSourceId)
      .SetMethod(kGetNativeWindowHandle, &TopLevelWindow::GetNativeWindowHandle)
      .SetMethod(kSetProgressBar, &TopLevelWindow::SetProgressBar)
      .SetMethod(kSetOverlayIcon, &TopLevelWindow::SetOverlayIcon)
      .SetMethod(kSetVisibleOnAllWorkspaces, &TopLevelWindow::SetVisibleOnAllWorkspaces)
      .SetMethod(kIsVisibleOnAllWorkspaces, &TopLevelWindow::IsVisibleOnAllWorkspaces)
      .SetMethod(kSetSubtitle, &TopLevelWindow::SetSubtitle)
      .SetMethod(kSetBackgroundMaterial, &TopLevelWindow::SetBackgroundMaterial)
      .SetMethod(kSetToolbarEntries, &TopLevelWindow::SetToolbarEntries)
      .SetMethod(kSetWindowButtonTheme, &TopLevelWindow::SetWindowButtonTheme)
      .SetMethod(kSetAccessoryViewObject, &TopLevelWindow::SetAccessoryViewObject)
      .SetMethod(kSetAutoHideMenuBar, &TopLevelWindow::SetAutoHideMenuBar)
      .SetMethod(kIsMenuBarAutoHide, &TopLevelWindow::IsMenuBarAutoHide)
      .SetMethod(kSetMenuBarVisibility, &TopLevelWindow::SetMenuBarVisibility)
      .SetMethod(kIsMenuBarVisible, &TopLevelWindow::IsMenuBarVisible)
      .SetMethod(kSetAspectRatio, &TopLevelWindow::SetAspectRatio)
      .SetMethod(kOpenPreview, &TopLevelWindow::OpenPreview)
      .SetMethod(kClosePreviewPane, &TopLevelWindow::ClosePreviewPane)
      .SetMethod(kGetContentView, &TopLevelWindow::GetContentView)
      .SetProperty(kContentView, &TopLevelWindow::GetContentView, &TopLevelWindow::SetContentView)
      .SetMethod(kGetParentWindow, &TopLevelWindow::GetParentWindow)
      .SetMethod(kGetChildWindows, &TopLevelWindow::GetChildWindows)
      .SetMethod(kIsModal, &TopLevelWindow::IsModal)
      .SetMethod(kSetThumbarButtons, &TopLevelWindow::SetThumbarButtons)
      .SetMethod(kSetIcon, &TopLevelWindow::SetIcon)
      .SetMethod(kHookWindowMessage, &TopLevelWindow::HookWindowMessage)
      .SetMethod(kIsWindowMessageHooked, &TopLevelWindow::IsWindowMessageHooked)
      .SetMethod(kUnhookWindowMessage, &TopLevelWindow::UnhookWindowMessage)
      .SetMethod(kUnhookAllWindowMessages, &TopLevelWindow::UnhookAllWindowMessages)
      .SetMethod(kSetThumbnailClip, &TopLevelWindow::SetThumbnailClip)
      .SetMethod(kSetThumbnailToolTip, &TopLevelWindow::SetThumbnailToolTip)
      .SetMethod(kSetAppDetails, &TopLevelWindow::SetAppDetails)
      .SetMethod(kSetTitleBarOverlay, &TopLevelWindow::SetTitleBarOverlay)
      .SetProperty(kId, &TopLevelWindow::GetId)
      .Build();
}

// The handle keeps the script object and the window gets the engine view inside it. Both are
// replaced together because GetContentView answers from the handle and never asks the window.
void TopLevelWindow::SetContentView(View* view) {
  content_view_.Reset(isolate_, view->GetWrapper());
  window_->SetContentView(view->view());
}

v8::Local<v8::Value> TopLevelWindow::GetContentView() {
  // Null until a content view has been set. After that script gets back the wrapper of the view it
  // passed in, so a comparison by identity holds.
  if (content_view_.IsEmpty()) return v8::Null(isolate_);
  return content_view_.Get(isolate_);
}

void TopLevelWindow::Close() { window_->Close(); }
// Focus and Blur share one native call and differ only in the flag: true takes the focus, false
// gives it up.
void TopLevelWindow::Focus() { window_->Focus(true); }
void TopLevelWindow::Blur() { window_->Focus(false); }
bool TopLevelWindow::IsFocused() { return window_->IsFocused(); }
void TopLevelWindow::Show() { window_->Show(); }

void TopLevelWindow::ShowInactive() {
  // For a modal window the call ends here without an error, so script cannot tell from the call
  // itself that nothing was shown.
  if (window_->IsModal()) return;
  window_->ShowSecondForm();
}

void TopLevelWindow::Hide() { window_->Hide(); }
bool TopLevelWindow::IsVisible() { return window_->IsVisible(); }
bool TopLevelWindow::IsEnabled() { return window_->IsEnabled(); }
void TopLevelWindow::SetEnabled(bool enabled) { window_->SetEnabled(enabled); }
void TopLevelWindow::Maximize() { window_->Maximize(); }
void TopLevelWindow::Unmaximize() { window_->Unmaximize(); }
bool TopLevelWindow::IsMaximized() { return window_->IsMaximized(); }
void TopLevelWindow::Minimize() { window_->Minimize(); }
void TopLevelWindow::Restore() { window_->Restore(); }
bool TopLevelWindow::IsMinimized() { return window_->IsMinimized(); }
void TopLevelWindow::SetFullScreen(bool on) { window_->SetFullScreen(on); }
bool TopLevelWindow::IsFullScreen() { return window_->IsFullScreen(); }

void TopLevelWindow::SetBounds(binding::CallArguments* args) {
  gfx::Rect bounds;
  if (!args->GetNext(&bounds)) return args->ThrowError();
  // The flag is looked for only after the rectangle has been taken, so the peek sees the second
  // argument. With no boolean there, false is passed.
  window_->SetBounds(bounds, OptionalBool(args));
}

gfx::Rect TopLevelWindow::GetBounds() { return window_->GetBounds(); }
bool TopLevelWindow::IsNormal() { return window_->IsNormal(); }
gfx::Rect TopLevelWindow::GetNormalBounds() { return window_->GetNormalBounds(); }

void TopLevelWindow::SetSize(binding::CallArguments* args) {
  int32_t width = 0;
  int32_t height = 0;
  bool animate = false;
  // The helper has already thrown when it returns false; a second throw here would be wrong.
  if (!TakeSizeAndAnimate(args, &width, &height, &animate)) return;
  gfx::Size size = NonNegativeSize(width, height);
  // Each side is raised to the minimum separately: asking for 100 by 900 with a minimum of 300 by
  // 200 gives 300 by 900. The maximum size is not consulted here.
  size.SetToMax(window_->GetMinimumSize());
  window_->SetSize(size, animate);
}

v8::Local<v8::Value> TopLevelWindow::GetSize() { return Pair(isolate_, window_->GetSize()); }

void TopLevelWindow::SetContentBounds(binding::CallArguments* args) {
  gfx::Rect bounds;
  if (!args->GetNext(&bounds)) return args->ThrowError();
  window_->SetContentBounds(bounds, OptionalBool(args));
}

gfx::Rect TopLevelWindow::GetContentBounds() { return window_->GetContentBounds(); }

void TopLevelWindow::SetContentSize(binding::CallArguments* args) {
  int32_t width = 0;
  int32_t height = 0;
  bool animate = false;
  if (!TakeSizeAndAnimate(args, &width, &height, &animate)) return;
  // Only negative sides are corrected before the call. Unlike SetSize, the minimum size is not
  // applied at this point.
  window_->SetContentSize(NonNegativeSize(width, height), animate);
}

v8::Local<v8::Value> TopLevelWindow::GetContentSize() { return Pair(isolate_, window_->GetContentSize()); }

void TopLevelWindow::SetMinimumSize(int32_t width, int32_t height) {
  // The same clamp as in SetMaximumSize: (-1, 200) is stored as 0 by 200. The current size of the
  // window is not changed by this method itself.
  window_->SetMinimumSize(NonNegativeSize(width, height));
}

v8::Local<v8::Value> TopLevelWindow::GetMinimumSize() { return Pair(isolate_, window_->GetMinimumSize()); }

void TopLevelWindow::SetMaximumSize(int32_t width, int32_t height) {
  window_->SetMaximumSize(NonNegativeSize(width, height));
}

v8::Local<v8::Value> TopLevelWindow::GetMaximumSize() { return Pair(isolate_, window_->GetMaximumSize()); }

void TopLevelWindow::SetPopupOffset(binding::CallArguments* args) {
  double first = 0;
  // The first number is required and the second defaults to 0. A call with (10) ends as
  // SetNumberPair(0, 10), and a call with (10, 4) as SetNumberPair(4, 10).
  if (!args->GetNext(&first)) return args->ThrowError();
  double second = 0;
  v8::Local<v8::Value> next = args->PeekNext();
  // A second argument that is not a number is left untaken and raises no error; the default of 0
  // stands.
  if (!next.IsEmpty() && next->IsNumber()) {
    args->Skip();
    second = next.As<v8::Number>()->Value();
  }
  // The native window takes the optional number first.
  window_->SetNumberPair(second, first);
}

void TopLevelWindow::SetAnchor(binding::ErrorRaiser errors, const std::string& anchor) {
  // The native window judges the text and reports by its return value whether it took it; false
  // becomes a script error here. No list of valid anchors is kept at this level.
  if (!window_->ApplyTextA(anchor)) errors.ThrowError(kUnsupportedAnchorMessage);
}

void TopLevelWindow::Unstick() { window_->RunActionA(); }
void TopLevelWindow::SetResizable(bool on) { window_->SetResizable(on); }
bool TopLevelWindow::IsResizable() { return window_->IsResizable(); }
// From here to IsClosable each setter and its getter must use the same native flag: movable B,
// minimizable C, maximizable D, full-screenable E, closable F. The signatures are alike, so the
// compiler would not notice a mismatch.
void TopLevelWindow::SetMovable(bool on) { window_->SetFlagB(on); }
bool TopLevelWindow::IsMovable() { return window_->IsFlagB(); }
void TopLevelWindow::SetMinimizable(bool on) { window_->SetFlagC(on); }
bool TopLevelWindow::IsMinimizable() { return window_->IsFlagC(); }
void TopLevelWindow::SetMaximizable(bool on) { window_->SetFlagD(on); }
bool TopLevelWindow::IsMaximizable() { return window_->IsFlagD(); }
void TopLevelWindow::SetFullScreenable(bool on) { window_->SetFlagE(on); }
bool TopLevelWindow::IsFullScreenable() { return window_->IsFlagE(); }
void TopLevelWindow::SetClosable(bool on) { window_->SetFlagF(on); }
bool TopLevelWindow::IsClosable() { return window_->IsFlagF(); }

void TopLevelWindow::SetAlwaysOnTop(binding::CallArguments* args) {
  bool on = false;
  if (!args->GetNext(&on)) return args->ThrowError();
  // Both trailing values are optional and independent, so the accepted forms are (on), (on,
  // level), (on, number) and (on, level, number). Without a level text this default name is used.
  std::string level = browser::kFloatingLevelName;
  int32_t relative_level = 0;
  v8::Local<v8::Value> next = args->PeekNext();
  if (!next.IsEmpty() && next->IsString() && binding::ConvertFromScript(isolate_, next, &level)) {
    args->Skip();
    // Peeks again so that the number is looked for behind the level. When no level was given, next
    // still holds the second argument, so (true, 2) is read as the default level with a relative
    // level of 2.
    next = args->PeekNext();
  }
  if (!next.IsEmpty() && next->IsNumber() && binding::ConvertFromScript(isolate_, next, &relative_level)) {
    args->Skip();
  }
  // The boolean travels as z-order level 1 or 0, together with the level name even when it is off.
  window_->SetAlwaysOnTop(on ? 1 : 0, level, relative_level);
}

// Any level other than 0 counts as on top, which matches the 1 or 0 that SetAlwaysOnTop passes.
bool TopLevelWindow::IsAlwaysOnTop() { return window_->GetZOrderLevel() != 0; }
void TopLevelWindow::Center() { window_->Center(); }

void TopLevelWindow::SetPosition(binding::CallArguments* args) {
  int32_t x = 0;
  int32_t y = 0;
  bool animate = false;
  // The size helper also fits two coordinates and a flag. The numbers go on unclamped, so (-1200,
  // 40) stays as it is and can place the window on a monitor left of the primary one.
  if (!TakeSizeAndAnimate(args, &x, &y, &animate)) return;
  window_->SetPosition(gfx::Point(x, y), animate);
}

v8::Local<v8::Value> TopLevelWindow::GetPosition() {
  const gfx::Point position = window_->GetPosition();
  // The order is [x, y], the same in which SetPosition takes its arguments.
  return Pair(isolate_, position.x(), position.y());
}

void TopLevelWindow::SetTitle(const std::string& title) { window_->SetTitle(title); }
std::string TopLevelWindow::GetTitle() { return window_->GetTitle(); }
// The accessible title is a text of its own in the native window, apart from the one SetTitle
// writes; setting either here does not touch the other.
void TopLevelWindow::SetAccessibleTitle(const std::string& title) { window_->SetTextB(title); }
std::string TopLevelWindow::GetAccessibleTitle() { return window_->GetTextB(); }
void TopLevelWindow::FlashFrame(bool on) { window_->SetFlagG(on); }
void TopLevelWindow::SetSkipTaskbar(bool on) { window_->SetFlagH(on); }
void TopLevelWindow::SetSimpleFullScreen(bool on) { window_->SetFlagI(on); }
bool TopLevelWindow::IsSimpleFullScreen() { return window_->IsFlagI(); }
void TopLevelWindow::SetKiosk(bool on) { window_->SetFlagJ(on); }
bool TopLevelWindow::IsKiosk() { return window_->IsFlagJ(); }
bool TopLevelWindow::IsTabletMode() { return window_->IsFlagK(); }

void TopLevelWindow::SetBackgroundColor(const std::string& color) {
  // There is no error path here: whatever the parser returns for the text is set.
  // SetTitleBarOverlay differs, as it uses a parser that can report failure and then throws.
  window_->SetBackgroundColor(binding::util::ParseCssColor(color));
}

std::string TopLevelWindow::GetBackgroundColor() {
  // The text is made from the color the native window holds, not from the string last passed in,
  // so a color set by name comes back in hex form.
  return binding::util::ColorToRgbHexString(window_->GetBackgroundColor());
}

void TopLevelWindow::SetHasShadow(bool on) { window_->SetFlagL(on); }
bool TopLevelWindow::HasShadow() { return window_->IsFlagL(); }
void TopLevelWindow::SetOpacity(double opacity) { window_->SetNumberA(opacity); }
double TopLevelWindow::GetOpacity() { return window_->GetNumberA(); }

void TopLevelWindow::SetShape(const std::vector<gfx::Rect>& rects) {
  // The widget takes ownership of the list through the unique_ptr, so it gets a copy on the heap;
  // the argument belongs to the binding call and ends with it.
  window_->widget()->SetShape(std::make_unique<std::vector<gfx::Rect>>(rects));
}

// Kept for the platforms that show them; nothing here.
void TopLevelWindow::SetRelatedDocumentPath(const std::string&) {}
// The answer is the same whatever was passed to the setter, because the setter drops its argument.
// The document-edited pair works alike and always answers false.
std::string TopLevelWindow::GetRelatedDocumentPath() { return std::string(); }
void TopLevelWindow::SetDocumentEdited(bool) {}
bool TopLevelWindow::IsDocumentEdited() { return false; }

void TopLevelWindow::SetIgnoreMouseEvents(binding::CallArguments* args) {
  bool on = false;
  if (!args->GetNext(&on)) return args->ThrowError();
  bool forward = false;
  // Without options, or without the key, forward stays false. The temporary dictionary lives until
  // the end of this statement, and the value has been copied out by then.
  OptionalOptions(args).Get(kForwardOption, &forward);
  window_->SetFlagM(on, forward);
}

void TopLevelWindow::SetContentProtection(bool on) { window_->SetFlagN(on); }
void TopLevelWindow::SetFocusable(bool on) { window_->SetFlagO(on); }
bool TopLevelWindow::IsFocusable() { return window_->IsFlagO(); }

// A menu object or null (no menu); anything else throws and leaves the menu as it was.
void TopLevelWindow::SetMenu(binding::CallArguments* args) {
  // Only a peek, so that the three cases can be told apart first: no argument (an empty handle),
  // null, and a value to convert.
  v8::Local<v8::Value> value = args->PeekNext();
  Menu* menu = nullptr;
  // Null alone means no menu. An omitted argument is not read as null: it throws, unlike in
  // SetParentWindow, where leaving the argument out detaches the window.
  const bool none = !value.IsEmpty() && value->IsNull();
  if (!none && (value.IsEmpty() || !binding::ConvertFromScript(isolate_, value, &menu))) {
    binding::ErrorRaiser(isolate_).ThrowTypeError(kInvalidMenuMessage);
    return;
  }
  args->Skip();
  if (!menu) return RemoveMenu();
  // The window is given only a pointer to the model, so the script object it comes from is held
  // here to keep it from being collected while the window uses it. The same Reset lets the
  // previous menu go.
  menu_.Reset(isolate_, value.As<v8::Object>());
  window_->SetMenu(menu->model());
}

void TopLevelWindow::RemoveMenu() {
  // Serves both removeMenu and setMenu(null). The handle and the native menu are cleared together,
  // so no script object is held for a menu that is no longer set.
  menu_.Reset();
  window_->SetMenu(nullptr);
}

void TopLevelWindow::SetParentWindow(binding::CallArguments* args) {
  binding::ErrorRaiser errors(isolate_);
  // Tested before the argument is looked at, so a modal window can be neither moved to another
  // parent nor detached with null.
  if (window_->IsModal()) return errors.ThrowError(kModalParentMessage);
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || value->IsNullOrUndefined()) {
    // Runs while parent_ still refers to the old parent, here as well as in the branch that sets a
    // new one. Keep it ahead of the Reset, or the old parent is no longer known when its child
    // entry has to go.
    RemoveFromParentsChildren();
    parent_.Reset();
    window_->SetParentWindow(nullptr);
    return;
  }
  TopLevelWindow* parent = nullptr;
  // Neither itself nor one of its descendants: the window tree stays a tree.
  if (!binding::ConvertFromScript(isolate_, value, &parent) || !window_->CanHaveParent(parent->GetPlatformWindow())) {
    // Nothing has been changed up to here, so a rejected parent leaves the old relation intact.
    // The pointer is used in the test above only after the conversion has succeeded.
    return errors.ThrowError(kInvalidParentMessage);
  }
  RemoveFromParentsChildren();
  parent_.Reset(isolate_, value.As<v8::Object>());
  window_->SetParentWindow(parent->GetPlatformWindow());
  // The child enters itself under its id, which is what the parent's GetChildWindows later lists.
  // That list consists of script objects, so a window without a wrapper is not entered.
  if (!GetWrapper().IsEmpty()) parent->child_windows_.Set(isolate_, id(), GetWrapper());
}

std::string TopLevelWindow::GetMediaSourceId() { return window_->GetMediaSourceId().ToString(); }

v8::Local<v8::Value> TopLevelWindow::GetNativeWindowHandle() {
  // The handle comes as eight raw bytes in a local array that ends with this call, so the buffer
  // must get its own copy rather than point at the array.
  const std::array<uint8_t, 8> handle = window_->GetNativeWindowHandle();
  v8::Local<v8::Object> buffer;
  // Creating the buffer can fail, and then script receives null instead of an empty handle.
  if (!node::Buffer::Copy(isolate_, reinterpret_cast<const char*>(handle.data()), handle.size()).ToLocal(&buffer))
    return v8::Null(isolate_);
  return buffer;
}

void TopLevelWindow::SetProgressBar(binding::CallArguments* args) {
  double progress = 0;
  if (!args->GetNext(&progress)) return args->ThrowError();
  std::string mode;
  // Without a mode the text stays empty and falls through to the normal state: (0.5) is sent as
  // 0.5 with state 4, and (0.5, {mode: "paused"}) as 0.5 with state 3.
  OptionalOptions(args).Get(kProgressModeKey, &mode);
  // 0 none, 1 indeterminate, 2 error, 3 paused, 4 normal (every other text).
  int state = 4;
  if (mode == "none") {
    state = 0;
  } else if (mode == "indeterminate") {
    state = 1;
  } else if (mode == kErrorProgressMode) {
    state = 2;
  } else if (mode == "paused") {
    state = 3;
  }
  // The number is passed on as given, without a range check here, and also when the state is 0.
  window_->SetProgressBar(progress, state);
}

void TopLevelWindow::SetOverlayIcon(binding::CallArguments* args) {
  v8::Local<v8::Value> icon;
  std::string description;
  // An image object or a path (null and undefined are the empty path, whose empty image removes the overlay).
  NativeImage* image = nullptr;
  // Both arguments are required, and both are read before the window is touched, so a bad
  // description leaves the current overlay in place.
  if (!args->GetNext(&icon)) return args->ThrowError();
  // The result is not used: the image pointer starts as null, and the test on the next line
  // decides whether there is something to show.
  NativeImage::FromScriptValue(isolate_, icon, &image, NativeImage::kSilentOnFailure);
  if (!image) return args->ThrowError();
  if (!args->GetNext(&description)) return args->ThrowError();
  win::HICON handle = image->GetIconHandle(win::GetSystemMetrics(win::SM_CXSMICON));
  // The new icon goes in before the held image is exchanged below, so the object behind the old
  // icon is not released while the window still shows it.
  window_->SetOverlayIcon(handle, description);
  v8::Local<v8::Object> wrapper;
  // With no handle there is no overlay to keep alive, so the branch below drops the image held
  // from the last call.
  if (handle && image->GetWrapper(isolate_).ToLocal(&wrapper)) {
    overlay_image_.Reset(isolate_, wrapper);
  } else {
    overlay_image_.Reset();
  }
}

void TopLevelWindow::SetVisibleOnAllWorkspaces(binding::CallArguments* args) {
  bool on = false;
  if (!args->GetNext(&on)) return args->ThrowError();
  // Read once and kept for both keys. The helper consumes the argument, so calling it again for
  // the second key would look at whatever follows the options.
  binding::Dictionary options = OptionalOptions(args);
  bool visible_on_full_screen = false;
  bool keep_process_type = false;
  options.Get(kVisibleOnFullScreenOption, &visible_on_full_screen);
  options.Get(kKeepProcessTypeOption, &keep_process_type);
  window_->SetFlagP(on, visible_on_full_screen, keep_process_type);
}

bool TopLevelWindow::IsVisibleOnAllWorkspaces() { return window_->IsFlagP(); }

void TopLevelWindow::SetSubtitle(v8::Local<v8::Value> value) {
  std::string text;
  // Any value is accepted and turned into text the way script does it, so undefined becomes the
  // word "undefined" and 5 becomes "5".
  v8::String::Utf8Value utf8(isolate_, value);
  // The pointer is null when the conversion failed, for example because a toString threw; the text
  // then stays empty. Passing the length keeps embedded null characters.
  if (*utf8) text.assign(*utf8, utf8.length());
  window_->SetTextC(text);
}

void TopLevelWindow::SetBackgroundMaterial(const std::string& material) { window_->SetTextD(material); }

void TopLevelWindow::SetToolbarEntries(binding::CallArguments* args) {
  std::vector<v8::Local<v8::Object>> items;
  // The list is converted only to check its type: an argument of another kind throws, a fitting
  // one changes nothing. OpenPreview treats its path in the same way.
  if (!args->GetNext(&items)) return args->ThrowError();
}

void TopLevelWindow::SetWindowButtonTheme(const std::string&) {}
void TopLevelWindow::SetAccessoryViewObject(v8::Local<v8::Object>) {}
// Hiding automatically and being visible are two separate native flags, Q and R; setting one here
// leaves the other to the native window.
void TopLevelWindow::SetAutoHideMenuBar(bool on) { window_->SetFlagQ(on); }
bool TopLevelWindow::IsMenuBarAutoHide() { return window_->IsFlagQ(); }
void TopLevelWindow::SetMenuBarVisibility(bool visible) { window_->SetFlagR(visible); }
bool TopLevelWindow::IsMenuBarVisible() { return window_->IsFlagR(); }

void TopLevelWindow::SetAspectRatio(binding::CallArguments* args) {
  double ratio = 0;
  if (!args->GetNext(&ratio)) return args->ThrowError();
  gfx::Size extra_size;
  v8::Local<v8::Value> next = args->PeekNext();
  // A second argument that does not convert to a size is not taken and causes no error. When it is
  // left out, the extra size is 0 by 0.
  if (!next.IsEmpty() && binding::ConvertFromScript(isolate_, next, &extra_size)) args->Skip();
  window_->SetNumberWithSize(ratio, extra_size);
}

void TopLevelWindow::OpenPreview(binding::CallArguments* args) {
  std::string path;
  if (!args->GetNext(&path)) return args->ThrowError();
}

void TopLevelWindow::ClosePreviewPane() {}

v8::Local<v8::Value> TopLevelWindow::GetParentWindow() {
  // Null for a window without a parent, both before one is set and after SetParentWindow has
  // detached it.
  if (parent_.IsEmpty()) return v8::Null(isolate_);
  return parent_.Get(isolate_);
}

// The entries are made by the children themselves in SetParentWindow, so this window never adds to
// the list on its own behalf.
std::vector<v8::Local<v8::Object>> TopLevelWindow::GetChildWindows() { return child_windows_.Values(isolate_); }

bool TopLevelWindow::IsModal() { return window_->IsModal(); }

bool TopLevelWindow::SetThumbarButtons(binding::CallArguments* args) {
  v8::Local<v8::Value> value;
  std::vector<browser::ThumbarButton> buttons;
  v8::Local<v8::Array> images = v8::Array::New(isolate_);
  // An argument that is missing or no array ends in the same generic error as a bad element. An
  // empty array is valid and passes an empty button list to the window.
  bool converted = args->GetNext(&value) && value->IsArray();
  if (converted) {
    v8::Local<v8::Array> list = value.As<v8::Array>();
    v8::Local<v8::Context> context = isolate_->GetCurrentContext();
    // The first element that fails ends the loop. The length is read anew each turn because
    // fetching an element can run script getters, which may change the list.
    for (uint32_t i = 0; converted && i < list->Length(); ++i) {
      v8::Local<v8::Value> element;
      browser::ThumbarButton button;
      converted = list->Get(context, i).ToLocal(&element) && ConvertThumbarButton(isolate_, element, &button, images);
      if (converted) buttons.push_back(std::move(button));
    }
  }
  // All or nothing: the native window has not been called yet, so one bad element leaves the
  // previous buttons and their images as they were.
  if (!converted) {
    args->ThrowError();
    return false;
  }
  const bool stored = window_->SetThumbarButtons(std::move(buttons));
  // The images follow only when the window took the buttons. On false the old ones stay held,
  // since their buttons have not been replaced.
  if (stored) thumbar_images_.Reset(isolate_, images);
  return stored;
}

void TopLevelWindow::SetIcon(v8::Local<v8::Value> icon) { SetIconFromValue(icon); }

void TopLevelWindow::SetIconFromValue(v8::Local<v8::Value> value) {
  NativeImage* image = nullptr;
  // A value that gives no image is ignored without an error and the present icon stays, unlike in
  // SetOverlayIcon, which throws.
  if (!NativeImage::FromScriptValue(isolate_, value, &image, NativeImage::kSilentOnFailure) || !image) return;
  // One image supplies both icons, each asked for at the width the system reports for that kind.
  win::HICON large_icon = image->GetIconHandle(win::GetSystemMetrics(win::SM_CXICON));
  win::HICON small_icon = image->GetIconHandle(win::GetSystemMetrics(win::SM_CXSMICON));
  v8::Local<v8::Object> wrapper;
  if (image->GetWrapper(isolate_).ToLocal(&wrapper)) icon_image_.Reset(isolate_, wrapper);
  // The small icon goes first. Both parameters are plain icon handles, so swapping them would
  // compile and only show on screen.
  window_->SetIcons(small_icon, large_icon);
}

bool TopLevelWindow::HookWindowMessage(uint32_t message, v8::Local<v8::Function> callback) {
  // There is one callback for each message number: hooking the same number again replaces the
  // earlier function, and the result is true in that case too.
  message_hooks_[message] = binding::RefCountedPersistent<v8::Function>::Create(isolate_, callback);
  return true;
}

bool TopLevelWindow::IsWindowMessageHooked(uint32_t message) { return message_hooks_.count(message) > 0; }
// A number that was never hooked is simply not found, so unhooking twice does no harm.
void TopLevelWindow::UnhookWindowMessage(uint32_t message) { message_hooks_.erase(message); }
void TopLevelWindow::UnhookAllWindowMessages() { message_hooks_.clear(); }

bool TopLevelWindow::SetThumbnailClip(const gfx::Rect& region) { return window_->SetThumbnailRegion(region); }
bool TopLevelWindow::SetThumbnailToolTip(const std::string& text) { return window_->SetThumbnailText(text); }

void TopLevelWindow::SetAppDetails(const binding::Dictionary& details) {
  // The parameter is const, so the keys are read through a copy. A key that is absent or does not
  // convert leaves its field at the default of the struct.
  binding::Dictionary options = details;
  win::TaskbarDetails taskbar_details;
  options.Get(kAppIdKey, &taskbar_details.app_id);
  options.Get(kAppIconPathKey, &taskbar_details.app_icon_path);
  options.Get(kAppIconIndexKey, &taskbar_details.app_icon_index);
  options.Get(kRelaunchCommandKey, &taskbar_details.relaunch_command);
  options.Get(kRelaunchDisplayNameKey, &taskbar_details.relaunch_display_name);
  // The struct is built anew and handed over whole on each call, so a key left out this time is
  // not carried over from an earlier call.
  win::SetWindowTaskbarDetails(window_->GetNativeHandle(), taskbar_details);
}

void TopLevelWindow::SetTitleBarOverlay(binding::CallArguments* args) {
  binding::Dictionary options;
  if (!args->GetNext(&options)) return args->ThrowError();
  binding::ErrorRaiser errors(isolate_);
  // Comes after the argument check, so a wrong argument gives the generic error even on a window
  // that has no overlay.
  if (!window_->title_bar_overlay()) return errors.ThrowError(kNoOverlayMessage);
  bool changed = false;
  std::string color;
  if (options.Get(kOverlayColorKey, &color)) {
    const std::optional<uint32_t> parsed = css::ParseCssColorString(color);
    // Text that is no color throws before this color is passed on. An absent key skips the block
    // and leaves the present color alone.
    if (!parsed) return errors.ThrowError(kOverlayColorMessage);
    window_->SetOverlayColor(*parsed);
    changed = true;
  }
  // The string is shared with the block above, but it is read only after this Get has succeeded,
  // so the overlay color cannot slip in as the symbol color.
  if (options.Get(kOverlaySymbolColorKey, &color)) {
    const std::optional<uint32_t> parsed = css::ParseCssColorString(color);
    if (!parsed) return errors.ThrowError(kOverlaySymbolColorMessage);
    window_->SetOverlaySymbolColor(*parsed);
    changed = true;
  }
  int32_t height = 0;
  if (options.Get(kOverlayHeightKey, &height)) {
    window_->SetOverlayHeight(height);
    changed = true;
  }
  // One layout and repaint covers all the changes of a call, and options with none of the three
  // keys cause no repaint.
  if (changed) window_->widget()->non_client_frame_view()->LayoutAndRepaint();
}

int32_t TopLevelWindow::GetId() { return id(); }

}  // namespace api
