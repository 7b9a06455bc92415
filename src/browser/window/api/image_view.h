#pragma once

// The image view module: `ImageView`, a view (view.h) whose engine view is the toolkit's image view. It has every
// member of a view and one of its own, setImage(image or path), which replaces the image shown.
//
// Main thread only.

#include <v8.h>

#include "engine/gin/wrapper_info.h"
#include "engine/ui/views/image_view.h"
#include "src/binding/call_arguments.h"
#include "src/browser/window/api/view.h"

namespace api {

// The script-visible names (docs/api.md).
inline constexpr char kImageViewClassName[] = "ImageView";
inline constexpr char kSetImageName[] = "setImage";

void InitializeImageViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                               v8::Local<v8::Context> context, void* priv);

class ImageView : public View {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The class's template, inheriting the view's; made on first use in the isolate and cached there.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template);

  ~ImageView() override;

  // An image object, or a path to an image file; anything else throws the argument error for argument 1.
  void SetImage(binding::CallArguments* args);

 private:
  explicit ImageView(views::ImageView* image_view);

  static binding::ScriptWrapperBase* New(binding::CallArguments* args);

  views::ImageView* image_view() const { return static_cast<views::ImageView*>(view()); }
};

}  // namespace api
