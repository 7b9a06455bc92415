/*
 * Builds a small imitation of the kernel's PCI device tree in a temporary folder and checks what
 * the collector reads from it. Devices are folders named by bus address, holding text files for
 * class, vendor and device, plus a link to a driver folder. The tests pass these paths in place of
 * the system's, so results do not depend on the machine's hardware.
 */
#include "engine/content/browser/gpu_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"

namespace content {
namespace {

class CollectBasicGraphicsInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    devices_ = root_.GetPath().Append("devices");
    ASSERT_TRUE(base::CreateDirectory(devices_));
    drivers_ = root_.GetPath().Append("drivers");
    ASSERT_TRUE(base::CreateDirectory(drivers_));
  }

  // A PCI device as the kernel lists it; `driver` empty for none bound.
  void AddDevice(const std::string& address, const std::string& device_class, const std::string& vendor,
                 const std::string& device, const std::string& driver) {
    // The values are written as given, with a newline after them, so the collector has to cope
    // with the line ending. The ASSERT macros return from this helper alone, not from the test
    // that called it.
    const base::FilePath folder = devices_.Append(address);
    ASSERT_TRUE(base::CreateDirectory(folder));
    ASSERT_TRUE(base::WriteFile(folder.Append("class"), device_class + "\n"));
    ASSERT_TRUE(base::WriteFile(folder.Append("vendor"), vendor + "\n"));
    ASSERT_TRUE(base::WriteFile(folder.Append("device"), device + "\n"));
    // With no driver the link is left out altogether, and the collector must then report an empty
    // driver name.
    if (driver.empty()) return;
    const base::FilePath driver_folder = drivers_.Append(driver);
    ASSERT_TRUE(base::CreateDirectory(driver_folder));
    // The driver's name is not stored in a file: it is the last part of the link's target, such as
    // "i915" in drivers/i915.
    ASSERT_EQ(symlink(driver_folder.value().c_str(), folder.Append("driver").value().c_str()), 0);
  }

  base::ScopedTempDir root_;
  base::FilePath devices_;
  base::FilePath drivers_;
};

TEST_F(CollectBasicGraphicsInfoTest, DisplayControllersInBusOrderWithTheirDrivers) {
  // Devices are added out of order to show that the result is sorted by address. Classes 0x0302,
  // 0x0300 and 0x0380 share the display base class 0x03 and are kept; the audio device, 0x0403, is
  // dropped, which leaves three of four.
  AddDevice("0000:03:00.0", "0x030200", "0x10de", "0x1eb8", "nvidia");
  AddDevice("0000:00:1f.3", "0x040300", "0x8086", "0xa348", "snd_hda_intel");
  AddDevice("0000:00:02.0", "0x030000", "0x8086", "0x3e9b", "i915");
  AddDevice("0000:04:00.0", "0x038000", "0x1af4", "0x1050", "");
  ASSERT_TRUE(base::WriteFile(root_.GetPath().Append("product_name"), "Bench Model 7\n"));
  GpuInfo info;
  ASSERT_TRUE(CollectBasicGraphicsInfoFrom(devices_, root_.GetPath().Append("product_name"), &info));
  EXPECT_EQ(info.machine_model_name, "Bench Model 7");
  ASSERT_EQ(info.devices.size(), 3u);
  EXPECT_EQ(info.devices[0].pci_address, "0000:00:02.0");
  EXPECT_EQ(info.devices[0].vendor_id, 0x8086u);
  EXPECT_EQ(info.devices[0].device_id, 0x3e9bu);
  EXPECT_EQ(info.devices[0].driver, "i915");
  // Of the two display devices checked for it, the one at 00:02.0 is active and the one at 03:00.0
  // is not.
  EXPECT_TRUE(info.devices[0].active);
  EXPECT_EQ(info.devices[1].vendor_id, 0x10deu);
  EXPECT_EQ(info.devices[1].driver, "nvidia");
  EXPECT_FALSE(info.devices[1].active);
  EXPECT_EQ(info.devices[2].driver, "");
}

TEST_F(CollectBasicGraphicsInfoTest, UnreadableIdsAreZeroAndAMissingFolderFails) {
  // The vendor lacks the 0x prefix and the device has no hex digits after it. Both become 0, yet
  // the device stays in the list.
  AddDevice("0000:00:02.0", "0x030000", "8086", "0xzz", "");
  GpuInfo info;
  // A missing model file leaves the name empty without failing the call, whereas a missing device
  // folder, below, makes it return false.
  ASSERT_TRUE(CollectBasicGraphicsInfoFrom(devices_, root_.GetPath().Append("no_model"), &info));
  ASSERT_EQ(info.devices.size(), 1u);
  EXPECT_EQ(info.devices[0].vendor_id, 0u);
  EXPECT_EQ(info.devices[0].device_id, 0u);
  EXPECT_EQ(info.machine_model_name, "");
  GpuInfo none;
  EXPECT_FALSE(CollectBasicGraphicsInfoFrom(root_.GetPath().Append("absent"), base::FilePath(), &none));
}

}  // namespace
}  // namespace content
