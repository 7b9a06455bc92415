#pragma once

// Builds .ico files for tests: entries of 32-bit bitmaps (one colour, with alpha) and of PNG streams.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class IconFileBuilder {
 public:
  // A bottom-up 32-bit bitmap entry of side `side` in one straight colour.
  IconFileBuilder& AddBitmapEntry(int side, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    std::string data;
    Put32(&data, 40);
    Put32(&data, static_cast<uint32_t>(side));
    Put32(&data, static_cast<uint32_t>(side * 2));
    Put16(&data, 1);
    Put16(&data, 32);
    data.append(24, '\0');
    for (int i = 0; i < side * side; ++i)
      data += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(a)};
    data.append(static_cast<size_t>(((side + 31) / 32) * 4 * side), '\0');  // the AND mask
    entries_.push_back({side, std::move(data)});
    return *this;
  }
  IconFileBuilder& AddPngEntry(int side, std::string png) {
    entries_.push_back({side, std::move(png)});
    return *this;
  }
  // Makes the last entry point past the end of the file.
  IconFileBuilder& BreakLastOffset() {
    broken_last_ = true;
    return *this;
  }

  std::string Build() const {
    std::string file;
    Put16(&file, 0);
    Put16(&file, 1);
    Put16(&file, static_cast<uint16_t>(entries_.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      file.push_back(static_cast<char>(entry.side >= 256 ? 0 : entry.side));
      file.push_back(static_cast<char>(entry.side >= 256 ? 0 : entry.side));
      file.append(2, '\0');
      Put16(&file, 1);
      Put16(&file, 32);
      Put32(&file, static_cast<uint32_t>(entry.data.size()));
      Put32(&file, broken_last_ && i + 1 == entries_.size() ? 0x7FFFFFF0u : offset);
      offset += static_cast<uint32_t>(entry.data.size());
    }
    for (const Entry& entry : entries_) file += entry.data;
    return file;
  }

 private:
  struct Entry {
    int side;
    std::string data;
  };
  static void Put16(std::string* out, uint16_t value) {
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>(value >> 8));
  }
  static void Put32(std::string* out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
  }

  std::vector<Entry> entries_;
  bool broken_last_ = false;
};

}  // namespace testing_support
