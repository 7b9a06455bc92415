#pragma once

// The script functions a session's handler members take, as the native handlers the profile's services run.
// Each conversion takes a function only (false for anything else, the output untouched); the handler it makes
// keeps the function alive through a counted reference and calls it in the context it was made in, with the
// function itself as `this`. What the function throws is the script runtime's uncaught exception.
//
// A handler with a reply hands the function a one-time reply function: its argument is converted (a boolean for
// a permission, an integer for a certificate, an object for a pairing) and answers the request; a second call
// throws the binding layer's one-time Error. A request is never left waiting: when the function throws before
// replying, its reply is spent without running (its one call failed to convert) or it is collected unrun, the
// request gets the safe answer at once (denied, certificate failed, pairing refused).
//
// A handler with a result answers false (the permission check and the device grant) or no class (the USB
// filter) when the function throws or its answer does not convert.

#include <v8.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "src/browser/permissions/permission_manager.h"
#include "src/browser/session/script_certificate_verifier.h"
#include "src/browser/session/session_context.h"

namespace api {

struct UsbClassName {
  uint8_t code;
  std::string_view name;
};

// The USB interface classes a USB-class filter may name, in the order they are matched.
inline constexpr std::array<UsbClassName, 7> kUsbClassNames = {{
    {0x01, "audio"},
    {0x03, "hid"},
    {0x07, "printer"},
    {0x08, "mass-storage"},
    {0x0B, "smart-card"},
    {0x0E, "video"},
    {0xE0, "wireless"},
}};

bool ConvertCertificateCheckHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                    browser::ScriptCertificateVerifier::Procedure* out);
bool ConvertPermissionRequestHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     browser::PermissionManager::RequestHandler* out);
bool ConvertPermissionCheckHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                   browser::PermissionManager::CheckHandler* out);
bool ConvertDeviceGrantHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               browser::PermissionManager::DeviceHandler* out);
bool ConvertUsbClassFilterHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  browser::PermissionManager::UsbClassesHandler* out);
bool ConvertBluetoothPairingHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                    browser::PermissionManager::PairingHandler* out);
// The screen-capture handler gets the request as an object and a one-time reply function that passes its
// arguments on unconverted to the profile's reply.
bool ConvertScreenCaptureHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 browser::SessionContext::ScreenCaptureHandler* out);

}  // namespace api
