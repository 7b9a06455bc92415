#pragma once

// The engine's record of the machine's graphics: its GPU devices, how long the GPU's start took, the machine's
// model and, once complete information was asked for, the auxiliary attributes. The record hands its fields
// out one by one to an enumerator (GpuInfo::Enumerator) in a fixed order, every section opened by its begin
// marker and closed by its end marker, every field named.
//
// The basic collection (CollectBasicGraphicsInfo) is real: the PCI display devices under /sys/bus/pci/devices
// (class 0x03xxxx) with their vendor and device ids and their kernel driver, and the machine's model name from
// /sys/class/dmi/id/product_name. It reads files: it may block.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/time.h"

namespace content {

struct GpuDevice {
  uint32_t vendor_id = 0;
  uint32_t device_id = 0;
  // The first device is the active one.
  bool active = false;
  // The kernel driver bound to the device; empty when none is.
  std::string driver;
  // The device's PCI address (domain:bus:slot.function).
  std::string pci_address;
};

// What the complete collection adds. With no GPU process here the GPU work runs in the main process, in
// software.
struct GpuAuxAttributes {
  bool in_process_gpu = true;
  bool software_rendering = true;
  std::string gl_implementation = "none";
};

class GpuInfo {
 public:
  class Enumerator {
   public:
    virtual void AddInt64(const char* name, int64_t value) = 0;
    virtual void AddInt(const char* name, int value) = 0;
    virtual void AddString(const char* name, const std::string& value) = 0;
    virtual void AddBool(const char* name, bool value) = 0;
    virtual void AddTimeDelta(const char* name, base::TimeDelta value) = 0;
    virtual void AddBinary(const char* name, std::span<const uint8_t> value) = 0;

    virtual void BeginGpuDevice() = 0;
    virtual void EndGpuDevice() = 0;
    virtual void BeginVideoDecodeProfile() = 0;
    virtual void EndVideoDecodeProfile() = 0;
    virtual void BeginVideoEncodeProfile() = 0;
    virtual void EndVideoEncodeProfile() = 0;
    virtual void BeginImageDecodeProfile() = 0;
    virtual void EndImageDecodeProfile() = 0;
    virtual void BeginAuxAttributes() = 0;
    virtual void EndAuxAttributes() = 0;
    virtual void BeginOverlayInfo() = 0;
    virtual void EndOverlayInfo() = 0;

   protected:
    virtual ~Enumerator() = default;
  };

  GpuInfo();
  GpuInfo(const GpuInfo&);
  GpuInfo& operator=(const GpuInfo&);
  ~GpuInfo();

  void EnumerateFields(Enumerator* enumerator) const;

  base::TimeDelta initialization_time;
  std::string machine_model_name;
  std::vector<GpuDevice> devices;
  std::optional<GpuAuxAttributes> aux_attributes;
};

// Fills `info` from the system's files (see the top of the file); false when the PCI devices cannot be listed.
bool CollectBasicGraphicsInfo(GpuInfo* info);
// The same from other folders (tests).
bool CollectBasicGraphicsInfoFrom(const base::FilePath& pci_devices, const base::FilePath& model_name_file,
                                  GpuInfo* info);

}  // namespace content
