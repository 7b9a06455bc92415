/*
 * Fills a GPU record from Linux's sysfs, without opening a graphics API, and replays a record
 * field by field to an enumerator. Collection reads the model name, lists the PCI devices in
 * sorted order, keeps the display controllers and appends one entry for each. A model name that
 * cannot be read becomes an empty string and an unreadable vendor or device id becomes 0, while
 * failing to open the device directory makes collection return false.
 */
#include "engine/content/browser/gpu_info.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/scoped_blocking_call.h"

namespace content {

namespace {

constexpr char kPciDevicesDirectory[] = "/sys/bus/pci/devices";
constexpr char kModelNameFile[] = "/sys/class/dmi/id/product_name";
// The PCI base class of display controllers.
constexpr uint32_t kDisplayControllerClass = 0x03;

std::string ReadTrimmed(const base::FilePath& path) {
  std::string text;
  if (!base::ReadFileToString(path, &text)) return std::string();
  return std::string(base::TrimWhitespaceASCII(text, base::TRIM_ALL));
}

// "0x8086" and the like; nullopt for anything else.
std::optional<uint32_t> ReadHex(const base::FilePath& path) {
  const std::string text = ReadTrimmed(path);
  uint32_t value = 0;
  if (text.size() < 3 || text.rfind("0x", 0) != 0) return std::nullopt;
  // from_chars takes no "0x" prefix in base 16, so parsing starts after it. Trailing characters
  // leave `stop` short of `end`, and a value over 32 bits gives a range error; both yield nullopt.
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + 2, end, value, 16);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

GpuInfo::GpuInfo() = default;
GpuInfo::GpuInfo(const GpuInfo&) = default;
GpuInfo& GpuInfo::operator=(const GpuInfo&) = default;
GpuInfo::~GpuInfo() = default;

void GpuInfo::EnumerateFields(Enumerator* enumerator) const {
  enumerator->AddTimeDelta("initializationTime", initialization_time);
  enumerator->AddString("machineModelName", machine_model_name);
  for (const GpuDevice& device : devices) {
    enumerator->BeginGpuDevice();
    enumerator->AddInt("vendorId", static_cast<int>(device.vendor_id));
    enumerator->AddInt("deviceId", static_cast<int>(device.device_id));
    enumerator->AddBool("active", device.active);
    enumerator->AddString("driverName", device.driver);
    enumerator->AddString("pciAddress", device.pci_address);
    enumerator->EndGpuDevice();
  }
  // The auxiliary group is left out entirely until the record carries it; the basic collection
  // does not fill it.
  if (aux_attributes) {
    enumerator->BeginAuxAttributes();
    enumerator->AddBool("inProcessGpu", aux_attributes->in_process_gpu);
    enumerator->AddBool("softwareRendering", aux_attributes->software_rendering);
    enumerator->AddString("glImplementation", aux_attributes->gl_implementation);
    enumerator->EndAuxAttributes();
  }
}

bool CollectBasicGraphicsInfo(GpuInfo* info) {
  return CollectBasicGraphicsInfoFrom(base::FilePath(kPciDevicesDirectory), base::FilePath(kModelNameFile), info);
}

bool CollectBasicGraphicsInfoFrom(const base::FilePath& pci_devices, const base::FilePath& model_name_file,
                                  GpuInfo* info) {
  base::ScopedBlockingCall blocking_call(base::BlockingType::MAY_BLOCK);
  info->machine_model_name = ReadTrimmed(model_name_file);
  std::error_code error;
  std::filesystem::directory_iterator entries(pci_devices.value(), error);
  // The model name is already stored by now, so it survives a false return.
  if (error) return false;
  std::vector<std::string> addresses;
  for (const auto& entry : entries) addresses.push_back(entry.path().filename().string());
  // In bus order, so the first display device stays first from run to run.
  std::sort(addresses.begin(), addresses.end());
  for (const std::string& address : addresses) {
    const base::FilePath device = pci_devices.Append(address);
    const std::optional<uint32_t> device_class = ReadHex(device.Append("class"));
    // The class holds base class, subclass and interface in one byte each: 0x030200 >> 16 is 0x03
    // and is kept, 0x020000 gives 0x02 and is skipped.
    if (!device_class || (*device_class >> 16) != kDisplayControllerClass) continue;
    GpuDevice gpu;
    gpu.vendor_id = ReadHex(device.Append("vendor")).value_or(0);
    gpu.device_id = ReadHex(device.Append("device")).value_or(0);
    // Set by order alone, not by asking which GPU is in use: true for the first device appended to
    // an empty record, false for those after it.
    gpu.active = info->devices.empty();
    gpu.pci_address = address;
    std::error_code link_error;
    // The link's target ends in the driver's name, so its last component is enough; a device with
    // no driver bound has no link and keeps the default `driver`.
    const std::filesystem::path driver = std::filesystem::read_symlink(device.Append("driver").value(), link_error);
    if (!link_error) gpu.driver = driver.filename().string();
    info->devices.push_back(std::move(gpu));
  }
  return true;
}

}  // namespace content
