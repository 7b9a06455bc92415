#include "src/archive/api/archive_object.h"

#include <node.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/gin/converter.h"
#include "src/archive/archive_format.h"
#include "src/archive/entry_info.h"
#include "src/archive/shared_archive.h"
#include "src/binding/file_path_converter.h"

namespace api {

namespace {

// A plain call has no object of the class to hold the archive; the engine's message for classes reads the same.
constexpr char kCalledWithoutNewMessage[] = "Class constructor Archive cannot be invoked without 'new'";

void Set(v8::Local<v8::Context> context, v8::Local<v8::Object> object, std::string_view key,
         v8::Local<v8::Value> value) {
  // Plain new objects: defining a property only fails when the engine is terminating, and then nothing reads it.
  (void)object->CreateDataProperty(context, gin::StringToSymbol(context->GetIsolate(), key), value).IsNothing();
}

// The inner path of a method's first argument: absent, undefined and null name the archive's root.
bool InnerPathArgument(const v8::FunctionCallbackInfo<v8::Value>& info, base::FilePath* path) {
  if (info.Length() < 1 || info[0]->IsNullOrUndefined()) {
    *path = base::FilePath();
    return true;
  }
  return binding::Converter<base::FilePath>::FromScript(info.GetIsolate(), info[0], path);
}

// The holder's archive when the call has a usable inner path; otherwise the call answers false.
archive::AppArchive* ArchiveForCall(const v8::FunctionCallbackInfo<v8::Value>& info, archive::AppArchive* archive,
                                    base::FilePath* path) {
  info.GetReturnValue().Set(false);
  if (!archive || !InnerPathArgument(info, path)) return nullptr;
  return archive;
}

// Answers the path that `query` finds for the call's inner path, or false.
template <typename Query>
void AnswerPath(const v8::FunctionCallbackInfo<v8::Value>& info, archive::AppArchive* held, Query query) {
  base::FilePath path;
  archive::AppArchive* archive = ArchiveForCall(info, held, &path);
  base::FilePath found;
  if (!archive || !query(archive, path, &found)) return;
  info.GetReturnValue().Set(binding::Converter<base::FilePath>::ToScript(info.GetIsolate(), found));
}

}  // namespace

// The objects of one environment that are still alive. An object leaves its set without calling into the
// engine: the garbage collector's weak callback deletes it, where no context is entered to find the environment
// by, so the environment's hook is registered once for all of its objects and never removed by one of them.
struct ArchiveObject::LiveObjects {
  node::Environment* environment;
  std::set<ArchiveObject*> objects;
};

namespace {

// Environments of every thread (the main one and workers) with objects of the class.
std::mutex g_live_objects_lock;
std::map<node::Environment*, ArchiveObject::LiveObjects*>& LiveObjectsByEnvironment() {
  static base::NoDestructor<std::map<node::Environment*, ArchiveObject::LiveObjects*>> table;
  return *table;
}

}  // namespace

ArchiveObject::ArchiveObject(LiveObjects* live, scoped_refptr<archive::AppArchive> archive)
    : live_(live), archive_(std::move(archive)) {
  live_->objects.insert(this);
}

ArchiveObject::~ArchiveObject() {
  if (live_) live_->objects.erase(this);
}

ArchiveObject::LiveObjects* ArchiveObject::LiveObjectsOfCurrentEnvironment(v8::Isolate* isolate) {
  node::Environment* environment = node::GetCurrentEnvironment(isolate->GetCurrentContext());
  CHECK(environment);
  std::lock_guard<std::mutex> hold(g_live_objects_lock);
  LiveObjects*& live = LiveObjectsByEnvironment()[environment];
  if (!live) {
    live = new LiveObjects{environment, {}};
    node::AddEnvironmentCleanupHook(isolate, &ArchiveObject::DeleteAtEnvironmentEnd, live);
  }
  return live;
}

void ArchiveObject::DeleteAtEnvironmentEnd(void* argument) {
  auto* live = static_cast<LiveObjects*>(argument);
  {
    std::lock_guard<std::mutex> hold(g_live_objects_lock);
    LiveObjectsByEnvironment().erase(live->environment);
  }
  const std::set<ArchiveObject*> objects = std::move(live->objects);
  for (ArchiveObject* object : objects) {
    object->live_ = nullptr;
    delete object;
  }
  delete live;
}

archive::AppArchive* ArchiveObject::HeldArchive(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The signature lets only instances of the class through; an instance whose constructor threw has no holder.
  ArchiveObject* holder = Unwrap<ArchiveObject>(info.This());
  return holder ? holder->archive_.get() : nullptr;
}

v8::Local<v8::FunctionTemplate> ArchiveObject::CreateClassTemplate(v8::Isolate* isolate) {
  v8::Local<v8::FunctionTemplate> class_template = v8::FunctionTemplate::New(isolate, &ArchiveObject::New);
  class_template->SetClassName(gin::StringToSymbol(isolate, kArchiveClassName));
  class_template->InstanceTemplate()->SetInternalFieldCount(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, class_template);
  v8::Local<v8::ObjectTemplate> prototype = class_template->PrototypeTemplate();
  const std::pair<std::string_view, v8::FunctionCallback> methods[] = {
      {"getFileInfo", &ArchiveObject::GetFileInfo}, {"stat", &ArchiveObject::Stat},
      {"readdir", &ArchiveObject::Readdir},         {"readlink", &ArchiveObject::Readlink},
      {"extractFile", &ArchiveObject::ExtractFile}, {"getFileDescriptorForTheArchive", &ArchiveObject::GetDescriptor},
  };
  for (const auto& [name, callback] : methods) {
    prototype->Set(gin::StringToSymbol(isolate, name),
                   v8::FunctionTemplate::New(isolate, callback, v8::Local<v8::Value>(), signature, 0,
                                             v8::ConstructorBehavior::kThrow));
  }
  return class_template;
}

void ArchiveObject::New(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info.IsConstructCall()) {
    isolate->ThrowException(v8::Exception::TypeError(gin::StringToSymbol(isolate, kCalledWithoutNewMessage)));
    return;
  }
  base::FilePath path;
  v8::Local<v8::Value> argument = info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>();
  if (!binding::Converter<base::FilePath>::FromScript(isolate, argument, &path)) {
    isolate->ThrowException(v8::Exception::Error(gin::StringToSymbol(isolate, kPathIsInvalidMessage)));
    return;
  }
  scoped_refptr<archive::AppArchive> archive = archive::OpenSharedArchive(path);
  if (!archive) {
    isolate->ThrowException(v8::Exception::Error(gin::StringToSymbol(isolate, kCannotOpenMessage)));
    return;
  }
  // Wrap leaves the handle weak: the holder goes when the script object does.
  (new ArchiveObject(LiveObjectsOfCurrentEnvironment(isolate), std::move(archive)))->Wrap(info.This());
  info.GetReturnValue().Set(info.This());
}

void ArchiveObject::GetFileInfo(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  archive::AppArchive* archive = ArchiveForCall(info, HeldArchive(info), &path);
  archive::EntryInfo entry;
  if (!archive || !archive->FindFile(path, &entry)) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  Set(context, result, archive::kContentLengthKey, v8::Integer::NewFromUnsigned(isolate, entry.size));
  Set(context, result, archive::kUnpackedKey, v8::Boolean::New(isolate, entry.unpacked));
  Set(context, result, archive::kDataPositionKey, v8::Number::New(isolate, static_cast<double>(entry.offset)));
  if (entry.integrity) {
    v8::Local<v8::Object> integrity = v8::Object::New(isolate);
    Set(context, integrity, archive::kDigestAlgorithmKey, gin::StringToSymbol(isolate, archive::kSha256AlgorithmName));
    Set(context, integrity, archive::kWholeDigestKey, gin::StringToSymbol(isolate, entry.integrity->whole_digest));
    Set(context, result, archive::kIntegrityKey, integrity);
  }
  info.GetReturnValue().Set(result);
}

void ArchiveObject::Stat(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  archive::AppArchive* archive = ArchiveForCall(info, HeldArchive(info), &path);
  archive::EntryStat stat;
  stat.kind = archive::EntryKind::kFile;
  if (!archive || !archive->StatEntry(path, &stat)) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  Set(context, result, archive::kContentLengthKey, v8::Integer::NewFromUnsigned(isolate, stat.size));
  Set(context, result, archive::kDataPositionKey, v8::Number::New(isolate, static_cast<double>(stat.offset)));
  Set(context, result, kNodeKindKey, v8::Integer::New(isolate, static_cast<int32_t>(stat.kind)));
  info.GetReturnValue().Set(result);
}

void ArchiveObject::Readdir(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  archive::AppArchive* archive = ArchiveForCall(info, HeldArchive(info), &path);
  std::vector<base::FilePath> names;
  if (!archive || !archive->ListDirectory(path, &names)) return;
  v8::Local<v8::Value> list = binding::Converter<binding::FilePathList>::ToScript(info.GetIsolate(), names);
  if (list.IsEmpty()) {
    info.GetReturnValue().SetUndefined();
    return;
  }
  info.GetReturnValue().Set(list);
}

void ArchiveObject::Readlink(const v8::FunctionCallbackInfo<v8::Value>& info) {
  AnswerPath(info, HeldArchive(info),
             [](archive::AppArchive* archive, const base::FilePath& path, base::FilePath* out) {
               return archive->ResolveLink(path, out);
             });
}

void ArchiveObject::ExtractFile(const v8::FunctionCallbackInfo<v8::Value>& info) {
  AnswerPath(info, HeldArchive(info),
             [](archive::AppArchive* archive, const base::FilePath& path, base::FilePath* out) {
               return archive->ExtractToDisk(path, out);
             });
}

void ArchiveObject::GetDescriptor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const archive::AppArchive* archive = HeldArchive(info);
  info.GetReturnValue().Set(archive ? archive->GetDescriptor() : -1);
}

}  // namespace api
