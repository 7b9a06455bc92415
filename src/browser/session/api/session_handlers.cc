// The session's handler members: each takes null (the slot emptied) or a function (installed in place of the
// one before); anything else throws and keeps what was installed.

#include <memory>
#include <utility>

#include "engine/ipc/self_owned_receiver.h"
#include "src/binding/error_raiser.h"
#include "src/browser/permissions/permission_manager.h"
#include "src/browser/session/api/session.h"
#include "src/browser/session/api/session_callbacks.h"
#include "src/browser/session/script_certificate_verifier.h"

namespace api {
namespace {

constexpr char kNullOrFunctionError[] = "The handler must be null or a function";
constexpr char kScreenCaptureHandlerError[] = "The display-media request handler must be null or a function";

// Installs the converted handler (none for null) with `install`; throws, installing nothing, when the value is
// neither.
template <typename Handler, typename Install>
void InstallHandler(binding::CallArguments* args, v8::Local<v8::Value> value,
                    bool (*convert)(v8::Isolate*, v8::Local<v8::Value>, Handler*), Install install) {
  // A default-constructed handler is empty. For null it stays that way and is still passed to
  // `install`, which is how a slot gets cleared.
  Handler handler;
  // Null is tested first because the converters accept functions only. Undefined is not null, so
  // it throws too and does not clear the slot.
  if (!value->IsNull() && !convert(args->isolate(), value, &handler)) {
    args->ThrowErrorMessage(kNullOrFunctionError);
    return;
  }
  // Runs before this call returns, so the callers' lambdas can capture a raw `this` or manager
  // pointer. They need no check of their own, since what arrives is either empty or a converted
  // function.
  install(std::move(handler));
}

}  // namespace

// Unlike the permission handlers, this one goes to the network context, as the client end of a
// pipe whose other end is a verifier wrapping the script function.
void Session::InstallCertificateCheck(v8::Local<v8::Value> handler, binding::CallArguments* args) {
  InstallHandler(args, handler, &ConvertCertificateCheckHandler,
                 [this](browser::ScriptCertificateVerifier::Procedure procedure) {
                   // For null the remote stays unbound, and handing that over is what takes the
                   // place of the former client.
                   ipc::PendingRemote<net::CertVerifierClient> client;
                   if (procedure) {
                     // The verifier lives as long as the network context keeps its end of the pipe.
                     ipc::MakeSelfOwnedReceiver<net::CertVerifierClient>(
                         std::make_unique<browser::ScriptCertificateVerifier>(std::move(procedure)),
                         client.InitWithNewPipeAndPassReceiver());
                   }
                   // Without a network context nothing is installed and nothing is thrown. The
                   // client is dropped when the lambda ends, which closes the pipe and with it
                   // ends the verifier just made.
                   if (net::NetworkContext* network_context = context_->GetNetworkContext()) {
                     network_context->SetCertVerifierClient(std::move(client));
                   }
                 });
}

// The manager is looked up before the value is converted, and the lambda uses that pointer within
// this same call.
void Session::AssignPermissionRequestHandler(v8::Local<v8::Value> handler, binding::CallArguments* args) {
  browser::PermissionManager* manager = context_->GetPermissionManager();
  InstallHandler(args, handler, &ConvertPermissionRequestHandler,
                 [manager](browser::PermissionManager::RequestHandler request_handler) {
                   manager->SetRequestHandler(std::move(request_handler));
                 });
}

// Sets the check slot only; a request handler is installed separately through
// AssignPermissionRequestHandler.
void Session::AssignPermissionCheckHandler(v8::Local<v8::Value> handler, binding::CallArguments* args) {
  InstallHandler(args, handler, &ConvertPermissionCheckHandler,
                 [this](browser::PermissionManager::CheckHandler check_handler) {
                   context_->GetPermissionManager()->SetCheckHandler(std::move(check_handler));
                 });
}

void Session::AssignDeviceGrantHandler(v8::Local<v8::Value> handler, binding::CallArguments* args) {
  InstallHandler(args, handler, &ConvertDeviceGrantHandler,
                 [this](browser::PermissionManager::DeviceHandler device_handler) {
                   context_->GetPermissionManager()->SetDevicePermissionHandler(std::move(device_handler));
                 });
}

void Session::AssignUsbClassFilterHandler(v8::Local<v8::Value> handler, binding::CallArguments* args) {
  InstallHandler(args, handler, &ConvertUsbClassFilterHandler,
                 [this](browser::PermissionManager::UsbClassesHandler usb_handler) {
                   context_->GetPermissionManager()->SetProtectedUsbClassesHandler(std::move(usb_handler));
                 });
}

void Session::AssignBluetoothPairingHandler(v8::Local<v8::Value> handler, binding::CallArguments* args) {
  InstallHandler(args, handler, &ConvertBluetoothPairingHandler,
                 [this](browser::PermissionManager::PairingHandler pairing_handler) {
                   context_->GetPermissionManager()->SetBluetoothPairingHandler(std::move(pairing_handler));
                 });
}

// Gets an isolate and no CallArguments, so it cannot go through InstallHandler and repeats the
// same null-or-function rule. The difference for scripts is a TypeError with a message of its own.
void Session::AssignScreenCaptureHandler(v8::Isolate* isolate, v8::Local<v8::Value> handler) {
  browser::SessionContext::ScreenCaptureHandler screen_capture_handler;
  if (!handler->IsNull() && !ConvertScreenCaptureHandler(isolate, handler, &screen_capture_handler)) {
    binding::ErrorRaiser(isolate).ThrowTypeError(kScreenCaptureHandlerError);
    return;
  }
  // Reached with an empty handler for null, which clears the slot. This handler is kept by the
  // profile's context, not by its permission manager.
  context_->SetScreenCaptureHandler(std::move(screen_capture_handler));
}

}  // namespace api
