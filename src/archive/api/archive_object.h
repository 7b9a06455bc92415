#pragma once

// The native side of the archive module's class: one object per script object, sharing the archive, which the
// process-wide archive table keeps open (src/archive/shared_archive.h) whether or not objects refer to it.

#include <node_object_wrap.h>
#include <v8.h>

#include "engine/base/memory/ref_counted.h"
#include "src/archive/app_archive.h"

namespace api {

// The class's name for scripts and the errors its constructor throws.
inline constexpr char kArchiveClassName[] = "Archive";
inline constexpr char kPathIsInvalidMessage[] = "The archive path is invalid.";
inline constexpr char kCannotOpenMessage[] = "Cannot open the archive file";
// The kind-query key of stat(); the other result keys are the index's own words (archive_format.h).
inline constexpr char kNodeKindKey[] = "type";

class ArchiveObject : public node::ObjectWrap {
 public:
  // The class's function template, with its constructor and prototype methods (receivers checked by signature).
  static v8::Local<v8::FunctionTemplate> CreateClassTemplate(v8::Isolate* isolate);

  // The objects of one environment that are still alive (archive_object.cc).
  struct LiveObjects;

  ArchiveObject(const ArchiveObject&) = delete;
  ArchiveObject& operator=(const ArchiveObject&) = delete;

 private:
  ArchiveObject(LiveObjects* live, scoped_refptr<archive::AppArchive> archive);
  ~ArchiveObject() override;

  // The live objects of the calling environment, made (with the hook that ends them) on the first use.
  static LiveObjects* LiveObjectsOfCurrentEnvironment(v8::Isolate* isolate);
  // Objects whose script objects are still alive when their environment ends are deleted then: the engine
  // collects no garbage at that point, so the weak handles alone would never free them.
  static void DeleteAtEnvironmentEnd(void* live);

  // The archive of the call's receiver; null when it has none.
  static archive::AppArchive* HeldArchive(const v8::FunctionCallbackInfo<v8::Value>& info);

  // The constructor callback: new Archive(path).
  static void New(const v8::FunctionCallbackInfo<v8::Value>& info);

  static void GetFileInfo(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Stat(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Readdir(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Readlink(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ExtractFile(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void GetDescriptor(const v8::FunctionCallbackInfo<v8::Value>& info);

  // Null once the environment's end has taken the object out.
  LiveObjects* live_;
  const scoped_refptr<archive::AppArchive> archive_;
};

}  // namespace api
