/*
 * Turns script values into enveloped bytes and back around the engine's value serializer. Writing
 * puts the envelope, the engine's header and the value into one buffer owned by the delegate,
 * scans the finished bytes for depth and only then moves them into the message. Reading strips the
 * envelope and hands the rest to the engine's deserializer. Native images pass through the
 * delegates, which reach the image module through one process-wide seam pointer. Each delegate
 * also needs a pointer to its serializer or deserializer, set before any value is processed.
 */
#include "src/binding/structured_clone.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/memory/byte_buffer_pool.h"
#include "engine/gin/converter.h"
#include "src/binding/clone_depth.h"
#include "src/binding/microtask_guard.h"

namespace binding {

const char kUncloneableValueMessage[] =
    "The value could not be cloned: functions, symbols and native objects other than native images cannot be sent or "
    "stored.";
const char kCloneTooDeepMessage[] =
    "The value could not be cloned: objects, arrays, maps and sets may nest at most 1000 levels deep.";

namespace {

constexpr uint8_t kEnvelopeTag = 0xFF;
// Below kFirstVersionWithTrailer, so SerializeValue writes no trailer. With a version of 21 or
// more, ReadEnvelope would refuse the bytes unless the trailer were written too.
constexpr uint32_t kEnvelopeVersion = 19;
constexpr uint32_t kFirstVersionWithTrailer = 21;
constexpr uint8_t kTrailerTag = 0xFE;
constexpr size_t kTrailerSkippedBytes = 12;
constexpr uint8_t kNativeImageTag = 0x69;

NativeImageSeam* g_native_image_seam = nullptr;

void ThrowError(v8::Isolate* isolate, const char* message) {
  isolate->ThrowException(v8::Exception::Error(v8::String::NewFromUtf8(isolate, message).ToLocalChecked()));
}

class SerializerDelegate final : public v8::ValueSerializer::Delegate {
 public:
  explicit SerializerDelegate(v8::Isolate* isolate) : isolate_(isolate) {}
  // After a failed write this gives the grown buffer back to the pool. After a successful one the
  // storage has been moved out and buffer_ is empty.
  ~SerializerDelegate() override { base::ByteBufferPool::Recycle(std::move(buffer_)); }

  void set_serializer(v8::ValueSerializer* serializer) { serializer_ = serializer; }
  std::vector<uint8_t>& buffer() { return buffer_; }

  void ThrowDataCloneError(v8::Local<v8::String> message) override {
    isolate_->ThrowException(v8::Exception::Error(message));
  }

  v8::Maybe<bool> WriteHostObject(v8::Isolate* isolate, v8::Local<v8::Object> object) override {
    std::vector<ImageRepresentation> representations;
    if (!g_native_image_seam || !g_native_image_seam->GetRepresentations(isolate, object, &representations)) {
      return v8::ValueSerializer::Delegate::WriteHostObject(isolate, object);  // the engine's data-clone error
    }
    // The order of these writes is the format: ReadHostObject reads tag, count, then scale, length
    // and bytes for each representation in the same order.
    serializer_->WriteRawBytes(&kNativeImageTag, 1);
    serializer_->WriteUint32(static_cast<uint32_t>(representations.size()));
    for (const ImageRepresentation& representation : representations) {
      // The reader refuses a scale that is not above 0, so an unset scale has to be replaced here.
      serializer_->WriteDouble(representation.scale == 0 ? kDefaultImageScale : representation.scale);
      const std::vector<uint8_t> bitmap = gfx::SerializeBitmap(representation.bitmap);
      serializer_->WriteUint32(static_cast<uint32_t>(bitmap.size()));
      serializer_->WriteRawBytes(bitmap.data(), bitmap.size());
    }
    return v8::Just(true);
  }

  void* ReallocateBufferMemory(void* old_buffer, size_t size, size_t* actual_size) override {
    DCHECK(old_buffer == nullptr || old_buffer == buffer_.data());
    // A large value is written into a kept buffer, which all of it may use, instead of fresh memory.
    return base::ByteBufferPool::Grow(&buffer_, size, actual_size);
  }

  // The engine calls this when a serializer is destroyed without Release. Clearing keeps the
  // vector's capacity, which the delegate's destructor, running later, can still recycle.
  void FreeBufferMemory(void*) override { buffer_.clear(); }

 private:
  v8::Isolate* const isolate_;
  v8::ValueSerializer* serializer_ = nullptr;
  std::vector<uint8_t> buffer_;
};

class DeserializerDelegate final : public v8::ValueDeserializer::Delegate {
 public:
  void set_deserializer(v8::ValueDeserializer* deserializer) { deserializer_ = deserializer; }

  v8::MaybeLocal<v8::Object> ReadHostObject(v8::Isolate* isolate) override {
    const void* tag = nullptr;
    if (!deserializer_->ReadRawBytes(1, &tag)) return Fail(isolate);
    if (*static_cast<const uint8_t*>(tag) != kNativeImageTag) {
      return v8::ValueDeserializer::Delegate::ReadHostObject(isolate);  // the engine's data-clone failure
    }
    uint32_t count = 0;
    // A count of 64 passes and 65 fails. Without a seam there is nobody to make the image, so
    // reading stops before any bitmap is decoded.
    if (!deserializer_->ReadUint32(&count) || count > kMaxImageRepresentations || !g_native_image_seam) {
      return Fail(isolate);
    }
    std::vector<ImageRepresentation> representations;
    for (uint32_t i = 0; i < count; ++i) {
      double scale = 0;
      uint32_t length = 0;
      const void* bytes = nullptr;
      // Each read fails when the bytes run out, so a count or a length larger than what came allocates nothing.
      if (!deserializer_->ReadDouble(&scale) || !deserializer_->ReadUint32(&length) ||
          !deserializer_->ReadRawBytes(length, &bytes)) {
        return Fail(isolate);
      }
      const float scale_factor = static_cast<float>(scale);
      // Tested after narrowing to float, because a double such as 1e-60 is above 0 but becomes 0
      // as a float. NaN is refused by the same test.
      if (!std::isfinite(scale_factor) || scale_factor <= 0) return Fail(isolate);
      std::optional<gfx::Bitmap> bitmap = gfx::DeserializeBitmap(static_cast<const uint8_t*>(bytes), length);
      if (!bitmap) return Fail(isolate);
      representations.push_back({std::move(*bitmap), scale_factor});
    }
    v8::Local<v8::Object> image;
    if (!g_native_image_seam->MakeImage(isolate, std::move(representations)).ToLocal(&image)) return Fail(isolate);
    return image;
  }

 private:
  // The reader's try-catch takes the exception; the caller sees only null.
  static v8::MaybeLocal<v8::Object> Fail(v8::Isolate* isolate) {
    ThrowError(isolate, "unreadable native image");
    return {};
  }

  v8::ValueDeserializer* deserializer_ = nullptr;
};

// Reads the envelope and returns where the engine's stream starts, or false.
bool ReadEnvelope(std::span<const uint8_t> bytes, size_t* stream_offset) {
  size_t offset = 0;
  if (bytes.empty() || bytes[offset++] != kEnvelopeTag) return false;
  uint32_t version = 0;
  // Seven bits per byte, lowest group first, the high bit meaning that more follow: 0x13 alone is
  // 19, while 0x95 0x01 is 21 + (1 << 7) = 149.
  for (int shift = 0;; shift += 7) {
    if (offset >= bytes.size() || shift > 28) return false;
    const uint8_t byte = bytes[offset++];
    // The fifth byte has room for only four more bits. The mask also covers its continuation bit,
    // so no sixth byte is ever taken.
    if (shift == 28 && (byte & 0xF0) != 0) return false;  // more than 32 bits
    version |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  if (version >= kFirstVersionWithTrailer) {
    if (offset >= bytes.size() || bytes[offset++] != kTrailerTag) return false;
    // offset is at most the size here, so the subtraction cannot wrap around.
    if (bytes.size() - offset < kTrailerSkippedBytes) return false;
    offset += kTrailerSkippedBytes;
  }
  *stream_offset = offset;
  return true;
}

}  // namespace

void SetNativeImageSeam(NativeImageSeam* seam) { g_native_image_seam = seam; }

bool SerializeValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ipc::CloneableMessage* message,
                    int enclosing_levels) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  MicrotaskGuard guard(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/false,
                       v8::MicrotasksScope::kDoNotRunMicrotasks);
  SerializerDelegate delegate(isolate);
  v8::ValueSerializer serializer(isolate, &delegate);
  delegate.set_serializer(&serializer);

  // The envelope goes in before the engine's header, because the reader strips it and starts the
  // engine's deserializer right behind it.
  serializer.WriteRawBytes(&kEnvelopeTag, 1);
  serializer.WriteUint32(kEnvelopeVersion);
  serializer.WriteHeader();
  // Both flags outlive the try_catch block because the replacement Error must be thrown after it:
  // thrown inside, it would be caught there and not reach the caller.
  bool written = false;
  bool stack_overflowed = false;
  {
    v8::TryCatch try_catch(isolate);
    // Getters of the value run during the write; an exception of theirs is dropped with try_catch
    // and replaced below.
    written = serializer.WriteValue(context, value).FromMaybe(false);
    // The engine's serializer recurses per level and stops where the stack ends, which lies at a different depth
    // in every process and thread; a writer that ran out of stack was given a value nested too deep.
    v8::Local<v8::String> text;
    stack_overflowed = !written && try_catch.HasCaught() && try_catch.Exception()->IsNativeError() &&
                       try_catch.Exception()->ToString(context).ToLocal(&text) &&
                       gin::V8ToString(isolate, text).starts_with("RangeError: Maximum call stack");
  }
  if (!written) {
    // The engine's own message gives way to the runtime's.
    ThrowError(isolate, stack_overflowed ? kCloneTooDeepMessage : kUncloneableValueMessage);
    return false;
  }
  // Release comes before the move, so that the serializer no longer counts the storage as its own
  // and does not free it when destroyed.
  std::pair<uint8_t*, size_t> released = serializer.Release();
  std::vector<uint8_t> bytes = std::move(delegate.buffer());
  DCHECK(released.first == bytes.data() || released.second == 0);
  // The buffer may have grown beyond what was written; released.second is the length actually
  // used.
  bytes.resize(released.second);
  // Writing can succeed on a large stack for a value that is still too deep, so the limit is
  // checked on the bytes as well. A value wrapped in one argument array passes enclosing_levels 1
  // and gets one level more, which leaves the script's own part the full limit.
  if (ScanCloneDepth(bytes, kMaxCloneDepth + enclosing_levels) == CloneDepth::kTooDeep) {
    base::ByteBufferPool::Recycle(std::move(bytes));
    ThrowError(isolate, kCloneTooDeepMessage);
    return false;
  }
  // The message is first touched here, behind the last failure return, which keeps it unchanged
  // whenever the result is false.
  message->TakeBytes(std::move(bytes));
  message->sender_token = ipc::ProcessSenderToken();
  return true;
}

v8::Local<v8::Value> DeserializeValue(v8::Isolate* isolate, const ipc::CloneableMessage& message) {
  return DeserializeValue(isolate, message.encoded_message);
}

v8::Local<v8::Value> DeserializeValue(v8::Isolate* isolate, std::span<const uint8_t> bytes) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  size_t stream_offset = 0;
  // ReadEnvelope throws nothing, so this return needs no try-catch yet.
  if (!ReadEnvelope(bytes, &stream_offset)) return scope.Escape(v8::Null(isolate));

  v8::TryCatch try_catch(isolate);
  DeserializerDelegate delegate;
  // The deserializer reads the caller's bytes in place, so they must stay valid and unchanged
  // until ReadValue has returned.
  v8::ValueDeserializer deserializer(isolate, bytes.data() + stream_offset, bytes.size() - stream_offset, &delegate);
  delegate.set_deserializer(&deserializer);
  v8::Local<v8::Value> value;
  if (!deserializer.ReadHeader(context).FromMaybe(false) || !deserializer.ReadValue(context).ToLocal(&value)) {
    // The exception, if there is one, goes away with try_catch. A value that was null when written
    // gives the same result, so callers cannot tell the two apart.
    return scope.Escape(v8::Null(isolate));
  }
  return scope.Escape(value);
}

}  // namespace binding
