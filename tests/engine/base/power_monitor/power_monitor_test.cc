/*
 * Checks how ReadOnBatteryPower() decides from a folder of power supplies, each a subfolder with
 * small text files such as type, online and status. Every case writes its supplies into a
 * temporary folder of its own and compares the answer. An online supply means no battery power,
 * whatever the batteries report; otherwise one discharging battery is enough.
 */
#include "engine/base/power_monitor/power_monitor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"

namespace base {
namespace {

// One supply: its folder name and the files it holds.
struct Supply {
  std::string name;
  // File name to contents. Some cases end the text with a newline and some do not, and both must
  // be understood.
  std::map<std::string, std::string> files;
};

TEST(ReadOnBatteryPowerTest, MainsOnlineWinsThenADischargingBatteryCounts) {
  struct Case {
    const char* what;
    std::vector<Supply> supplies;
    bool on_battery;
  };
  const Case cases[] = {
      {"no supplies (a desktop without a battery)", {}, false},
      {"mains online, battery discharging",
       {{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}},
        {"BAT0", {{"type", "Battery\n"}, {"status", "Discharging\n"}}}},
       false},
      {"mains offline, battery discharging",
       {{"AC", {{"type", "Mains\n"}, {"online", "0\n"}}},
        {"BAT0", {{"type", "Battery\n"}, {"status", "Discharging\n"}}}},
       true},
      {"a battery that charges", {{"BAT0", {{"type", "Battery\n"}, {"status", "Charging\n"}}}}, false},
      {"USB power online",
       {{"usb", {{"type", "USB"}, {"online", "1"}}}, {"BAT1", {{"type", "Battery"}, {"status", "Discharging"}}}},
       false},
      {"a second battery discharging",
       {{"BAT0", {{"type", "Battery"}, {"status", "Full"}}},
        {"BAT1", {{"type", "Battery"}, {"status", "Discharging"}}}},
       true},
      {"a supply without files", {{"odd", {}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that supplies of an earlier one cannot affect the answer.
    ScopedTempDir root;
    ASSERT_TRUE(root.CreateUniqueTempDir());
    for (const Supply& supply : c.supplies) {
      const FilePath folder = root.GetPath().Append(supply.name);
      ASSERT_TRUE(CreateDirectory(folder));
      for (const auto& [file, text] : supply.files) ASSERT_TRUE(WriteFile(folder.Append(file), text));
    }
    EXPECT_EQ(ReadOnBatteryPower(root.GetPath()), c.on_battery);
  }
  // A folder that does not exist gives the same answer as one without supplies.
  EXPECT_FALSE(ReadOnBatteryPower(FilePath("/no/such/power/supplies")));
}

}  // namespace
}  // namespace base
