#pragma once

// The registry, simulated: keys under the current user's root (HKCU) and the machine's (HKLM), and the merged
// classes root (HKCR: the current user's Software\Classes over the machine's). Keys and value names compare
// without regard to case; values keep their type (text, raw bytes, 32-bit number) and enumerate in the order
// they were first written; the value named "" is the key's default value.
//
//   win::RegKey key;
//   if (key.Create(win::RegistryRoot::kCurrentUser, u"Software\\Classes\\myapp", win::KEY_ALL_ACCESS)) {
//     key.WriteValue(u"URL Protocol", u"");
//   }
//
// Each root is one file in the state folder (win::StateFolder()), read afresh by every operation and written
// atomically under a lock by every change, so that other processes and later runs see the same registry. The
// machine root is read-only (writes fail) unless a test seeds it (SetMachineRootWritableForTesting). A key
// opened with query access (KEY_QUERY_VALUE alone, or KEY_READ) cannot change anything. Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win {

enum class RegistryRoot { kCurrentUser, kLocalMachine, kClassesRoot };

// Access rights (the bits that matter here).
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// Value types.
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

class RegKey {
 public:
  RegKey() = default;
  RegKey(RegKey&&) noexcept = default;
  RegKey& operator=(RegKey&&) noexcept = default;
  ~RegKey() = default;

  // Opens the key, making it (and its parents) when missing. False when the root cannot be written.
  bool Create(RegistryRoot root, const std::u16string& path, uint32_t access);
  // Opens an existing key.
  bool Open(RegistryRoot root, const std::u16string& path, uint32_t access);
  bool Valid() const { return open_; }
  void Close() { open_ = false; }

  bool HasValue(const std::u16string& name) const;
  // A text value; false when missing or of another type.
  bool ReadValue(const std::u16string& name, std::u16string* out) const;
  // Up to `buffer_size` bytes of any value, with its type; false when missing or longer than the buffer.
  bool ReadRawValue(const std::u16string& name, size_t buffer_size, std::vector<uint8_t>* out, uint32_t* type) const;
  bool WriteValue(const std::u16string& name, const std::u16string& value);
  bool WriteRawValue(const std::u16string& name, const std::vector<uint8_t>& data, uint32_t type);
  // False when there was no such value.
  bool DeleteValue(const std::u16string& name);
  // Deletes the subkey and everything below it.
  bool DeleteKey(const std::u16string& subkey);
  // Deletes the subkey only when it has neither values nor subkeys.
  bool DeleteEmptyKey(const std::u16string& subkey);
  // False when the key has gone.
  bool GetValueCount(uint32_t* count) const;
  // The value names in write order.
  std::vector<std::u16string> ValueNames() const;

 private:
  bool CanWrite() const;

  bool open_ = false;
  RegistryRoot root_ = RegistryRoot::kCurrentUser;
  std::u16string path_;
  uint32_t access_ = 0;
};

// Tests: lets the machine root be written (to seed it) or not.
void SetMachineRootWritableForTesting(bool writable);

}  // namespace win
