#pragma once

// Turns the engine's GPU-information record into one dictionary: the record walks its fields into the builder
// (content::GpuInfo::Enumerator), and each section becomes a dictionary under its key in the dictionary that
// was current when it began; GPU-device sections make a list, in walk order, of which every device is one
// dictionary.
//
//   api::GpuInfoDictionaryBuilder builder;
//   info.EnumerateFields(&builder);
//   base::Value::Dict dictionary = builder.TakeDictionary();
//
// Values: 64-bit integers as numbers (exact to 2^53), durations as milliseconds (the largest and smallest as
// +/- infinity), empty strings left out, byte blobs as blobs. A later field of the same name replaces an
// earlier one; so does a later section of the same kind (but devices). An end without its begin, or a field
// without a name, stops the process.

#include <deque>

#include "engine/base/values/values.h"
#include "engine/content/browser/gpu_info.h"

namespace api {

// The keys of the sections.
inline constexpr char kGpuDeviceKey[] = "gpuDevice";
inline constexpr char kVideoDecodeProfileKey[] = "videoDecodeAcceleratorSupportedProfile";
inline constexpr char kVideoEncodeProfileKey[] = "videoEncodeAcceleratorSupportedProfile";
inline constexpr char kImageDecodeProfileKey[] = "imageDecodeAcceleratorSupportedProfile";
inline constexpr char kAuxAttributesKey[] = "auxAttributes";
inline constexpr char kOverlayInfoKey[] = "overlayInfo";

class GpuInfoDictionaryBuilder : public content::GpuInfo::Enumerator {
 public:
  GpuInfoDictionaryBuilder();
  GpuInfoDictionaryBuilder(const GpuInfoDictionaryBuilder&) = delete;
  GpuInfoDictionaryBuilder& operator=(const GpuInfoDictionaryBuilder&) = delete;
  ~GpuInfoDictionaryBuilder() override;

  // The dictionary built so far: the root once every section has ended.
  base::Value::Dict TakeDictionary() { return std::move(current_); }

  // content::GpuInfo::Enumerator:
  void AddInt64(const char* name, int64_t value) override;
  void AddInt(const char* name, int value) override;
  void AddString(const char* name, const std::string& value) override;
  void AddBool(const char* name, bool value) override;
  void AddTimeDelta(const char* name, base::TimeDelta value) override;
  void AddBinary(const char* name, std::span<const uint8_t> value) override;
  void BeginGpuDevice() override { BeginSection(); }
  void EndGpuDevice() override;
  void BeginVideoDecodeProfile() override { BeginSection(); }
  void EndVideoDecodeProfile() override { EndSection(kVideoDecodeProfileKey); }
  void BeginVideoEncodeProfile() override { BeginSection(); }
  void EndVideoEncodeProfile() override { EndSection(kVideoEncodeProfileKey); }
  void BeginImageDecodeProfile() override { BeginSection(); }
  void EndImageDecodeProfile() override { EndSection(kImageDecodeProfileKey); }
  void BeginAuxAttributes() override { BeginSection(); }
  void EndAuxAttributes() override { EndSection(kAuxAttributesKey); }
  void BeginOverlayInfo() override { BeginSection(); }
  void EndOverlayInfo() override { EndSection(kOverlayInfoKey); }

 private:
  void BeginSection();
  void EndSection(const char* key);
  // The parent of the section that ends, taken off the stack.
  base::Value::Dict TakeParent();

  std::deque<base::Value::Dict> stack_;
  base::Value::Dict current_;
};

// The dictionary of `info`.
base::Value::Dict BuildGpuInfoDictionary(const content::GpuInfo& info);

}  // namespace api
