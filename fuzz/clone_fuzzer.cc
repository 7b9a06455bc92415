// Any bytes read as a structured clone, native images included.

#include <node.h>
#include <v8.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "node_embedding/entered_environment.h"
#include "node_embedding/node_process.h"
#include "src/binding/structured_clone.h"

namespace {

// Images become plain objects: enough to run every check of the reader.
class PlainImageSeam : public binding::NativeImageSeam {
 public:
  bool GetRepresentations(v8::Isolate*, v8::Local<v8::Object>, std::vector<binding::ImageRepresentation>*) override {
    return false;
  }
  v8::MaybeLocal<v8::Object> MakeImage(v8::Isolate* isolate, std::vector<binding::ImageRepresentation>) override {
    return v8::Object::New(isolate);
  }
};

node_embedding::EnteredEnvironment* g_environment = nullptr;
PlainImageSeam g_seam;

}  // namespace

// What the script engine allocates for itself (its compiled code, its caches, the isolate the target keeps for
// the whole run) is not freed before the leak check runs at exit; leaks of the runtime's own code still stop
// the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libnode.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  node_embedding::InitializeNodeProcess((*argv)[0]);
  g_environment = new node_embedding::EnteredEnvironment("clone_fuzzer");
  binding::SetNativeImageSeam(&g_seam);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  v8::Isolate* isolate = g_environment->isolate();
  v8::HandleScope scope(isolate);
  v8::TryCatch try_catch(isolate);
  binding::DeserializeValue(isolate, std::span<const uint8_t>(data, size));
  // Nothing may be left pending.
  if (try_catch.HasCaught()) __builtin_trap();
  return 0;
}
