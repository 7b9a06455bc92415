/*
 * Checks how GPU facts become a nested dictionary value. The builder is fed field by field, with
 * Begin and End calls that open and close sections, and TakeDictionary hands over the result at
 * the end. Fields go into the section open at the time, or to the top level when none is. The
 * later tests feed a whole engine record through BuildGpuInfoDictionary and check that an
 * unmatched End stops the process.
 */
#include "src/browser/system/api/gpu_info_dictionary_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace api {
namespace {

TEST(GpuInfoDictionaryBuilderTest, FieldsKeepTheirValues) {
  GpuInfoDictionaryBuilder builder;
  // 2^32 + 5 is 4294967301, too large for a 32-bit int, so 64-bit fields are read back as doubles.
  // The same holds for small ones such as -7.
  builder.AddInt64("bigger", (int64_t{1} << 32) + 5);
  // 2^31 is 2147483648, one more than the largest 32-bit int, where a narrowing would turn the
  // value negative.
  builder.AddInt64("half", int64_t{1} << 31);
  builder.AddInt64("negative", -7);
  builder.AddInt("count", 3);
  builder.AddString("vendor", "Acme");
  // An empty string leaves no key at all, so a reader must expect the field to be absent.
  builder.AddString("empty", "");
  builder.AddBool("optimus", true);
  // Time spans are stored as milliseconds: 1,500,000 microseconds become 1500.0. The two extreme
  // spans become the infinities, not large finite numbers.
  builder.AddTimeDelta("start", base::TimeDelta::FromMicroseconds(1'500'000));
  builder.AddTimeDelta("forever", base::TimeDelta::Max());
  builder.AddTimeDelta("never", base::TimeDelta::Min());
  const std::vector<uint8_t> bytes = {0, 255, 7};
  builder.AddBinary("blob", bytes);
  // The second value under one name replaces the first, so "count" ends as 4.
  builder.AddInt("count", 4);
  const base::Value::Dict dictionary = builder.TakeDictionary();

  EXPECT_EQ(dictionary.FindDouble("bigger"), 4294967301.0);
  EXPECT_EQ(dictionary.FindDouble("half"), 2147483648.0);
  EXPECT_EQ(dictionary.FindDouble("negative"), -7.0);
  EXPECT_EQ(dictionary.FindInt("count"), 4);
  ASSERT_NE(dictionary.FindString("vendor"), nullptr);
  EXPECT_EQ(*dictionary.FindString("vendor"), "Acme");
  EXPECT_EQ(dictionary.Find("empty"), nullptr);
  EXPECT_EQ(dictionary.FindBool("optimus"), true);
  EXPECT_EQ(dictionary.FindDouble("start"), 1500.0);
  EXPECT_EQ(dictionary.FindDouble("forever"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(dictionary.FindDouble("never"), -std::numeric_limits<double>::infinity());
  ASSERT_NE(dictionary.FindBlob("blob"), nullptr);
  EXPECT_EQ(*dictionary.FindBlob("blob"), bytes);
}

TEST(GpuInfoDictionaryBuilderTest, SectionsNestWhereTheyBeganAndDevicesMakeAList) {
  GpuInfoDictionaryBuilder builder;
  builder.AddInt("top", 1);
  builder.BeginGpuDevice();
  builder.AddInt("vendorId", 0x8086);
  // Begun while the first device is still open, so the profile belongs to that device and not to
  // the top level.
  builder.BeginVideoDecodeProfile();
  builder.AddInt("profile", 9);
  builder.EndVideoDecodeProfile();
  builder.EndGpuDevice();
  builder.BeginGpuDevice();
  builder.AddInt("vendorId", 0x10DE);
  builder.EndGpuDevice();
  builder.BeginAuxAttributes();
  builder.AddBool("first", true);
  builder.EndAuxAttributes();
  builder.BeginAuxAttributes();
  builder.AddBool("second", true);
  builder.EndAuxAttributes();
  // A section without fields still leaves an empty dictionary under its key.
  builder.BeginOverlayInfo();
  builder.EndOverlayInfo();
  const base::Value::Dict dictionary = builder.TakeDictionary();

  EXPECT_EQ(dictionary.FindInt("top"), 1);
  const base::Value::List* devices = dictionary.FindList(kGpuDeviceKey);
  ASSERT_NE(devices, nullptr);
  // Devices are collected in a list in the order they began, whereas a repeated section of another
  // kind replaces the one before.
  ASSERT_EQ(devices->size(), 2u);
  EXPECT_EQ((*devices)[0].GetDict().FindInt("vendorId"), 0x8086);
  EXPECT_EQ((*devices)[1].GetDict().FindInt("vendorId"), 0x10DE);
  const base::Value::Dict* profile = (*devices)[0].GetDict().FindDict(kVideoDecodeProfileKey);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->FindInt("profile"), 9);
  EXPECT_EQ(dictionary.FindDict(kVideoDecodeProfileKey), nullptr);
  // Of two sections of one kind the last remains.
  const base::Value::Dict* aux = dictionary.FindDict(kAuxAttributesKey);
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(aux->Find("first"), nullptr);
  EXPECT_EQ(aux->FindBool("second"), true);
  EXPECT_NE(dictionary.FindDict(kOverlayInfoKey), nullptr);
}

TEST(GpuInfoDictionaryBuilderTest, TheEnginesRecordWalksIntoTheBuilder) {
  content::GpuInfo info;
  info.initialization_time = base::TimeDelta::FromMilliseconds(12);
  info.devices.push_back({.vendor_id = 0x1AF4, .device_id = 0x1050, .active = true, .driver = "virtio-pci"});
  // The driver is left empty here, so this device gets no driverName key.
  info.devices.push_back({.vendor_id = 0x1002, .device_id = 0x73BF});
  const base::Value::Dict dictionary = BuildGpuInfoDictionary(info);
  EXPECT_EQ(dictionary.FindDouble("initializationTime"), 12.0);
  EXPECT_EQ(dictionary.Find("machineModelName"), nullptr);
  const base::Value::List* devices = dictionary.FindList(kGpuDeviceKey);
  ASSERT_NE(devices, nullptr);
  ASSERT_EQ(devices->size(), 2u);
  EXPECT_EQ((*devices)[1].GetDict().FindInt("deviceId"), 0x73BF);
  EXPECT_EQ((*devices)[1].GetDict().Find("driverName"), nullptr);
  // A record whose auxiliary attributes were not filled in gives no such section, unlike a section
  // begun and ended empty.
  EXPECT_EQ(dictionary.FindDict(kAuxAttributesKey), nullptr);
}

TEST(GpuInfoDictionaryBuilderDeathTest, AnEndWithoutItsBeginStopsTheProcess) {
  GpuInfoDictionaryBuilder builder;
  // EXPECT_DEATH runs the call in a child process and looks for the text in its error output, so
  // the test process itself lives on.
  EXPECT_DEATH(builder.EndGpuDevice(), "never began");
}

}  // namespace
}  // namespace api
