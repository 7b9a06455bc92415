#pragma once

// The web-contents module: the page class and four lookups of existing pages.
//
//   WebContents            the class (new WebContents(options))
//   fromId(id)             the page of that id, or undefined
//   fromFrame(frame)       the page of a frame object, or undefined
//   fromDevToolsTargetId   the page a developer-tools target inspects, or undefined
//   getAllWebContents()    every page, in id order

#include <v8.h>

namespace api {

inline constexpr char kWebContentsClassExport[] = "WebContents";
inline constexpr char kFromIdExport[] = "fromId";
inline constexpr char kFromFrameExport[] = "fromFrame";
inline constexpr char kFromDevToolsTargetIdExport[] = "fromDevToolsTargetId";
inline constexpr char kGetAllWebContentsExport[] = "getAllWebContents";

void InitializeWebContentsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context, void* priv);

}  // namespace api
