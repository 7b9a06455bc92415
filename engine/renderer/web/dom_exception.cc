/*
 * Defines the DOMException class by running a script in each context it is installed in, and
 * throws instances of it from native code. InstallDomException must run on a context before
 * ThrowDomException can use the class there. The class calls super() without a message, because
 * Error would otherwise create an own message property that hides the prototype's getter. The code
 * comes from the name: "NotSupportedError" gives 9, and a name outside the table gives 0.
 */
#include "engine/renderer/web/dom_exception.h"

#include <string>

#include "engine/base/logging.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// The class as the page sees it: name, message and code are read through the prototype, as the standard's
// attributes are.
constexpr char kDomExceptionSource[] = R"((function () {
  const codes = {
    IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4, InvalidCharacterError: 5,
    NoModificationAllowedError: 7, NotFoundError: 8, NotSupportedError: 9, InvalidStateError: 11,
    SyntaxError: 12, InvalidModificationError: 13, NamespaceError: 14, InvalidAccessError: 15,
    TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20, URLMismatchError: 21,
    QuotaExceededError: 22, TimeoutError: 23, InvalidNodeTypeError: 24, DataCloneError: 25,
  };
  class DOMException extends Error {
    #name;
    #message;
    constructor(message = '', name = 'Error') {
      super();
      this.#message = String(message);
      this.#name = String(name);
    }
    get name() { return this.#name; }
    get message() { return this.#message; }
    get code() { return codes[this.#name] || 0; }
  }
  Object.defineProperty(DOMException.prototype, Symbol.toStringTag, { value: 'DOMException' });
  return DOMException;
})())";

v8::Local<v8::Private> ClassKey(v8::Isolate* isolate) { return PrivateKey(isolate, "kestrane.DOMException"); }

}  // namespace

void InstallDomException(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Script> script =
      v8::Script::Compile(context, ScriptText(isolate, kDomExceptionSource)).ToLocalChecked();
  v8::Local<v8::Value> made;
  CHECK(script->Run(context).ToLocal(&made) && made->IsFunction()) << "the DOMException class was not made";
  // The private slot is what native code reads, so a page that replaces or deletes
  // window.DOMException does not change what ThrowDomException throws.
  context->Global()->SetPrivate(context, ClassKey(isolate), made).Check();
  v8::Local<v8::Object> global = context->Global();
  global->DefineOwnProperty(context, ScriptText(isolate, "DOMException"), made, v8::DontEnum).Check();
}

void ThrowDomException(v8::Isolate* isolate, std::string_view name, std::string_view message) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> made;
  // Without the class in the current context a plain Error carries the message, and the name is
  // lost.
  if (!context->Global()->GetPrivate(context, ClassKey(isolate)).ToLocal(&made) || !made->IsFunction()) {
    isolate->ThrowException(v8::Exception::Error(ScriptText(isolate, message)));
    return;
  }
  // The order follows the script constructor, message first, which is the reverse of this
  // function's own parameters.
  v8::Local<v8::Value> arguments[] = {ScriptText(isolate, message), ScriptText(isolate, name)};
  v8::Local<v8::Object> exception;
  // A failed construction has already left its own exception pending, so nothing more is thrown.
  if (!made.As<v8::Function>()->NewInstance(context, 2, arguments).ToLocal(&exception)) return;
  isolate->ThrowException(exception);
}

}  // namespace web
