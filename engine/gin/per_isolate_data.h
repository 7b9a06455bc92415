#pragma once

// What the library keeps per isolate: the template caches of wrapped classes and the objects that must hear
// when the isolate goes away. Reached from the isolate through one of its data slots.
//
// Whoever owns the isolate owns its PerIsolateData and tears it down in two steps around the isolate's own
// disposal:
//
//   auto data = std::make_unique<gin::PerIsolateData>(isolate);
//   ...
//   data->NotifyIsolateWillBeDisposed();  // the isolate is still usable: locked, entered
//   <dispose the isolate>
//   data.reset();                         // observers hear "disposed"
//
// gin::IsolateHolder does this for an isolate the library initialises and disposes itself.

#include <v8.h>

#include <cstdint>
#include <unordered_map>

#include "engine/gin/wrapper_info.h"

namespace gin {

class PerIsolateData {
 public:
  // Told about the end of the isolate. Observers are told newest first, may unregister themselves (or others)
  // from inside a notice, and hear "disposed" only after every observer has heard "about to be disposed".
  class DisposeObserver {
   public:
    // The isolate still works; handles should be released now.
    virtual void OnIsolateWillBeDisposed() = 0;
    // The isolate is gone: no V8 call is allowed any more. The observer has already been unregistered.
    virtual void OnIsolateDisposed() = 0;

   protected:
    DisposeObserver() = default;
    virtual ~DisposeObserver();

   private:
    friend class PerIsolateData;
    DisposeObserver* previous_ = nullptr;
    DisposeObserver* next_ = nullptr;
    PerIsolateData* registered_with_ = nullptr;
  };

  // The data slot of the isolate that holds the PerIsolateData. Node leaves every slot empty.
  static constexpr uint32_t kIsolateDataSlot = 0;

  // Attaches to `isolate`, whose slot must be empty.
  explicit PerIsolateData(v8::Isolate* isolate);
  PerIsolateData(const PerIsolateData&) = delete;
  PerIsolateData& operator=(const PerIsolateData&) = delete;
  // Requires NotifyIsolateWillBeDisposed to have run; tells the remaining observers "disposed".
  ~PerIsolateData();

  // The data of `isolate`, or null when it has none (or is being torn down).
  static PerIsolateData* From(v8::Isolate* isolate);

  v8::Isolate* isolate() const { return isolate_; }
  // True from the start of teardown: no new wrappers or bound functions may be made.
  bool disposing() const { return will_be_disposed_notified_; }

  // Template caches, keyed by the class's WrapperInfo (or any other static WrapperInfo used as a key).
  // A lookup that misses gives an empty handle. Setting a key again replaces the earlier template.
  v8::Local<v8::ObjectTemplate> GetObjectTemplate(const WrapperInfo* key);
  void SetObjectTemplate(const WrapperInfo* key, v8::Local<v8::ObjectTemplate> object_template);
  v8::Local<v8::FunctionTemplate> GetFunctionTemplate(const WrapperInfo* key);
  void SetFunctionTemplate(const WrapperInfo* key, v8::Local<v8::FunctionTemplate> function_template);

  void AddDisposeObserver(DisposeObserver* observer);
  void RemoveDisposeObserver(DisposeObserver* observer);

  // First step of teardown, while the isolate still works (locked and entered by the caller): every observer
  // hears "about to be disposed", the caches are dropped and the isolate no longer leads here. A second call
  // does nothing.
  void NotifyIsolateWillBeDisposed();

 private:
  v8::Isolate* const isolate_;
  std::unordered_map<const WrapperInfo*, v8::Global<v8::ObjectTemplate>> object_templates_;
  std::unordered_map<const WrapperInfo*, v8::Global<v8::FunctionTemplate>> function_templates_;
  // Intrusive list, newest at the head, so that an observer can unregister in constant time.
  DisposeObserver* newest_observer_ = nullptr;
  // The observer to be told next while a notice is going round; moved on when that observer unregisters.
  DisposeObserver* next_to_notify_ = nullptr;
  bool will_be_disposed_notified_ = false;
};

}  // namespace gin
