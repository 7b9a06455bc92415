/*
 * Collects the fields of a GPU-information walk into nested dictionaries. Fields go into current_;
 * beginning a section parks it on stack_ and starts an empty one, and ending the section stores
 * the finished dictionary in the parked parent, which becomes current again. Begins and ends must
 * therefore nest properly.
 */
#include "src/browser/system/api/gpu_info_dictionary_builder.h"

#include <limits>
#include <utility>

#include "engine/base/logging.h"

namespace api {

GpuInfoDictionaryBuilder::GpuInfoDictionaryBuilder() = default;

GpuInfoDictionaryBuilder::~GpuInfoDictionaryBuilder() = default;

void GpuInfoDictionaryBuilder::AddInt64(const char* name, int64_t value) {
  CHECK(name);
  // Memory sizes and ids do not fit 32 bits; a double keeps every value up to 2^53 exact.
  current_.Set(name, static_cast<double>(value));
}

void GpuInfoDictionaryBuilder::AddInt(const char* name, int value) {
  CHECK(name);
  current_.Set(name, value);
}

void GpuInfoDictionaryBuilder::AddString(const char* name, const std::string& value) {
  CHECK(name);
  if (!value.empty()) current_.Set(name, value);
}

void GpuInfoDictionaryBuilder::AddBool(const char* name, bool value) {
  CHECK(name);
  current_.Set(name, value);
}

void GpuInfoDictionaryBuilder::AddTimeDelta(const char* name, base::TimeDelta value) {
  CHECK(name);
  double milliseconds = static_cast<double>(value.InMicroseconds()) / 1000.0;
  // The two extremes stand for unbounded durations, so they replace the quotient computed above;
  // an ordinary 1500 microseconds stays 1.5.
  if (value.is_max()) milliseconds = std::numeric_limits<double>::infinity();
  if (value.is_min()) milliseconds = -std::numeric_limits<double>::infinity();
  current_.Set(name, milliseconds);
}

void GpuInfoDictionaryBuilder::AddBinary(const char* name, std::span<const uint8_t> value) {
  CHECK(name);
  current_.Set(name, base::Value::BlobStorage(value.begin(), value.end()));
}

void GpuInfoDictionaryBuilder::BeginSection() {
  stack_.push_back(std::move(current_));
  // A moved-from dictionary has no contents to rely on, so the section starts from a new one.
  current_ = base::Value::Dict();
}

base::Value::Dict GpuInfoDictionaryBuilder::TakeParent() {
  CHECK(!stack_.empty()) << "a GPU-information section ended that never began";
  base::Value::Dict parent = std::move(stack_.back());
  stack_.pop_back();
  return parent;
}

void GpuInfoDictionaryBuilder::EndGpuDevice() {
  base::Value::Dict parent = TakeParent();
  base::Value::List* devices = parent.FindList(kGpuDeviceKey);
  // The first device creates the list in the parent and later ones find it, so two devices give
  // one list of two.
  if (!devices) devices = &parent.Set(kGpuDeviceKey, base::Value::List())->GetList();
  devices->Append(base::Value(std::move(current_)));
  current_ = std::move(parent);
}

void GpuInfoDictionaryBuilder::EndSection(const char* key) {
  base::Value::Dict parent = TakeParent();
  // The section has to be stored before the parent becomes current, as both pass through current_.
  parent.Set(key, std::move(current_));
  current_ = std::move(parent);
}

base::Value::Dict BuildGpuInfoDictionary(const content::GpuInfo& info) {
  GpuInfoDictionaryBuilder builder;
  info.EnumerateFields(&builder);
  return builder.TakeDictionary();
}

}  // namespace api
