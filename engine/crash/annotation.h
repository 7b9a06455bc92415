#pragma once

// Annotations: named text values that a crash report carries. Each one is a fixed record whose value lives
// in a buffer of its own, so the crash handler can read every value from inside a signal handler without
// allocating or locking.
//
//   static base::NoDestructor<crash::StringAnnotation<64>> channel("channel");
//   channel->Set("beta");
//
// An annotation joins the process-wide list (AnnotationList) the first time it gets a value and never leaves
// it, so its storage must outlive every crash that may still happen: make annotations statics that are never
// destroyed, or elements of a container that never frees them.
//
// Values are set from one thread at a time. A crash that happens while a value is being changed reports
// whatever the buffer holds at that moment.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace crash {

class Annotation {
 public:
  enum class Kind : uint16_t { kString = 1 };

  Annotation(const Annotation&) = delete;
  Annotation& operator=(const Annotation&) = delete;

  const char* name() const { return name_; }
  Kind kind() const { return kind_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t size() const { return size_.load(std::memory_order_acquire); }
  std::string_view value() const { return std::string_view(value_, size()); }
  bool is_set() const { return size() != 0; }

  // Makes the first `size` bytes of the value buffer (at most its capacity) the value. The first call with a
  // non-zero size links the annotation into the process's list.
  void SetSize(uint32_t size);
  // Empties the value; the annotation stays in the list and a later SetSize makes it reappear in reports.
  void Clear() { SetSize(0); }

  // The next annotation of the process's list (see AnnotationList).
  Annotation* next() const { return link_.load(std::memory_order_acquire); }

 protected:
  // `name` and `value_buffer` must outlive the annotation.
  Annotation(Kind kind, const char* name, char* value_buffer, uint32_t capacity)
      : name_(name), value_(value_buffer), kind_(kind), capacity_(capacity) {}
  ~Annotation() = default;

  char* value_buffer() { return value_; }

 private:
  friend class AnnotationList;

  std::atomic<Annotation*> link_{nullptr};
  const char* name_;
  char* value_;
  std::atomic<uint32_t> size_{0};
  Kind kind_;
  uint32_t capacity_;
  std::atomic<bool> linked_{false};
};

// A text annotation with room for `MaxSize` bytes of value.
template <uint32_t MaxSize>
class StringAnnotation : public Annotation {
 public:
  static constexpr uint32_t kMaxSize = MaxSize;

  explicit StringAnnotation(const char* name) : Annotation(Kind::kString, name, buffer_, MaxSize) {}

  // Copies `value`, cut to its first MaxSize bytes (without regard to UTF-8 boundaries).
  void Set(std::string_view value) {
    const uint32_t size = value.size() < MaxSize ? static_cast<uint32_t>(value.size()) : MaxSize;
    if (size) std::memcpy(value_buffer(), value.data(), size);
    SetSize(size);
  }

 private:
  char buffer_[MaxSize] = {};
};

// Every annotation that has ever had a value, newest first. Reading the list is async-signal-safe.
class AnnotationList {
 public:
  AnnotationList() = delete;

  static Annotation* First();
  // Finds the first set annotation named `name`; null when there is none. Not for signal handlers (it is a
  // plain walk, but callers usually want a std::string of the value anyway).
  static const Annotation* FindSet(std::string_view name);

 private:
  friend class Annotation;
  static void Link(Annotation* annotation);
};

}  // namespace crash
