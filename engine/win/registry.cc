/*
 * Keeps each registry root as a text file of hex-encoded keys and values, and runs every operation
 * as a fresh pass over that file. Reads go through Load, which parses the whole root under its
 * lock; changes go through Modify, which holds the same lock from reading to writing back, so that
 * no other change slips in between. A RegKey holds only a root, a path and access bits, not the
 * key itself, so its key can vanish while it is open and each method looks the path up again. The
 * classes root has no file: Create and Open turn it into a path under one of the other two roots.
 */
#include "engine/win/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_fd.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/win/state_folder.h"

namespace win {

namespace {

std::atomic<bool> g_machine_root_writable{false};

constexpr char kClassesPath[] = "Software\\Classes";

struct StoredValue {
  std::string name;
  uint32_t type = REG_SZ;
  std::vector<uint8_t> data;
};

struct StoredKey {
  std::string path;
  std::vector<StoredValue> values;
};

// One root's keys, in the order they were made.
using Hive = std::vector<StoredKey>;

// Only ASCII letters fold: other characters must match byte for byte.
bool SameName(std::string_view a, std::string_view b) { return base::ToLowerASCII(a) == base::ToLowerASCII(b); }

// Whether `path` is `parent` itself or lies below it.
bool IsAtOrBelow(std::string_view path, std::string_view parent) {
  // The empty path is the root itself, so everything lies below it.
  if (parent.empty()) return true;
  if (path.size() < parent.size() || !SameName(path.substr(0, parent.size()), parent)) return false;
  // The separator check keeps siblings apart: "Software\App2" starts with "Software\App" but its
  // next character is '2', so it is not below it.
  return path.size() == parent.size() || path[parent.size()] == '\\';
}

std::string Join(std::string_view parent, std::string_view child) {
  if (parent.empty()) return std::string(child);
  if (child.empty()) return std::string(parent);
  return std::string(parent) + "\\" + std::string(child);
}

// Backslashes at either end and doubled ones do not make keys of their own.
std::string NormalizePath(const std::u16string& path) {
  std::vector<std::string> parts =
      base::SplitString(base::UTF16ToUTF8(path), "\\", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  std::string joined;
  for (const std::string& part : parts) joined = Join(joined, part);
  return joined;
}

base::FilePath HiveFile(RegistryRoot root) {
  base::FilePath folder = StateFolder();
  // An empty path makes HiveLock fail, so without a state folder reads find no keys and changes
  // answer false.
  if (folder.empty()) return folder;
  return folder.Append(root == RegistryRoot::kLocalMachine ? "registry-HKLM" : "registry-HKCU");
}

// "-" stands for the empty text: a line's fields never end up empty.
std::string Hex(std::string_view bytes) { return bytes.empty() ? "-" : base::HexEncode(bytes); }

// Undoes Hex; false for text that is neither "-" nor valid hex.
bool Unhex(std::string_view hex, std::string* out) {
  if (hex == "-") {
    out->clear();
    return true;
  }
  std::vector<uint8_t> bytes;
  if (!base::HexStringToBytes(hex, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// Lines: "K <hex path>" starts a key, "V <hex name> <type> <hex data>" adds a value to it.
Hive Parse(const std::string& contents) {
  Hive hive;
  // Trimming would eat a trailing empty field together with its space, which is why Hex writes "-"
  // for empty data.
  for (const std::string& line : base::SplitString(contents, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    std::vector<std::string> fields = base::SplitString(line, " ", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
    // Hex contains no spaces or line breaks, so names and data with such characters still split
    // cleanly. Key "A" with a text value "B" holding "1" is stored as "K 41" and "V 42 1 31".
    if (fields[0] == "K" && fields.size() == 2) {
      StoredKey key;
      if (Unhex(fields[1], &key.path)) hive.push_back(std::move(key));
    } else if (fields[0] == "V" && fields.size() == 4 && !hive.empty()) {
      StoredValue value;
      std::string data;
      unsigned type = 0;
      // A value that does not decode is skipped alone; the rest of the file still loads.
      if (!Unhex(fields[1], &value.name) || !base::StringToUint(fields[2], &type) || !Unhex(fields[3], &data)) continue;
      value.type = type;
      value.data.assign(data.begin(), data.end());
      hive.back().values.push_back(std::move(value));
    }
  }
  return hive;
}

std::string Serialize(const Hive& hive) {
  std::string out;
  for (const StoredKey& key : hive) {
    out += "K " + Hex(key.path) + "\n";
    for (const StoredValue& value : key.values) {
      out += "V " + Hex(value.name) + " " + std::to_string(value.type) + " " +
             Hex(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size())) + "\n";
    }
  }
  return out;
}

// Holds the root's lock file while it lives: readers and writers of the root take turns, across processes.
class HiveLock {
 public:
  // Failure to make the folder, open the file or lock it leaves held() false, which callers must
  // check before they touch the root.
  explicit HiveLock(const base::FilePath& hive_file) {
    if (hive_file.empty() || !base::CreateDirectory(hive_file.DirName())) return;
    std::string lock_path = hive_file.value() + ".lock";
    fd_.reset(base::RetryOnInterrupt([&] { return open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }));
    // Each HiveLock opens the file for itself, so flock also keeps threads of one process apart.
    // For the same reason a second lock on a root already locked by this thread would wait
    // forever: never call Load or Modify from inside a change. Closing the descriptor releases the
    // lock.
    if (fd_.is_valid() && base::RetryOnInterrupt([&] { return flock(fd_.get(), LOCK_EX); }) != 0) fd_.reset();
  }
  bool held() const { return fd_.is_valid(); }

 private:
  base::ScopedFD fd_;
};

Hive Load(RegistryRoot root) {
  base::FilePath file = HiveFile(root);
  HiveLock lock(file);
  std::string contents;
  // A root that cannot be locked or read looks the same as one without keys.
  if (!lock.held() || !base::ReadFileToString(file, &contents)) return Hive();
  return Parse(contents);
}

// Runs `change` on the root's keys under the lock and writes them back when it answers true.
template <typename Change>
bool Modify(RegistryRoot root, Change change) {
  base::FilePath file = HiveFile(root);
  HiveLock lock(file);
  if (!lock.held()) return false;
  std::string contents;
  // A root with no file yet starts empty, and the first successful change creates the file.
  Hive hive = base::ReadFileToString(file, &contents) ? Parse(contents) : Hive();
  // A change that answers false leaves the file untouched, even if it altered the keys in memory,
  // and its false becomes the caller's result.
  if (!change(hive)) return false;
  return base::WriteFileAtomically(file, Serialize(hive));
}

// The pointer goes into the hive's vector: adding or erasing keys can leave it dangling.
StoredKey* FindKey(Hive& hive, std::string_view path) {
  auto found = std::find_if(hive.begin(), hive.end(), [&](const StoredKey& key) { return SameName(key.path, path); });
  return found == hive.end() ? nullptr : &*found;
}

// The search modifies nothing, so casting const away here only shares the code.
const StoredKey* FindKey(const Hive& hive, std::string_view path) { return FindKey(const_cast<Hive&>(hive), path); }

StoredValue* FindValue(StoredKey& key, std::string_view name) {
  auto found = std::find_if(key.values.begin(), key.values.end(),
                            [&](const StoredValue& value) { return SameName(value.name, name); });
  return found == key.values.end() ? nullptr : &*found;
}

bool WritableRoot(RegistryRoot root) { return root == RegistryRoot::kCurrentUser || g_machine_root_writable; }

}  // namespace

bool RegKey::Create(RegistryRoot root, const std::u16string& path, uint32_t access) {
  std::string normalized = NormalizePath(path);
  if (root == RegistryRoot::kClassesRoot) {
    // New classes are made for the current user, whatever the machine's root holds.
    root = RegistryRoot::kCurrentUser;
    normalized = Join(kClassesPath, normalized);
  }
  // On a read-only machine root, creating a key that exists just opens it, and a missing one
  // fails. The requested access is kept, but CanWrite checks the root again and still refuses
  // changes.
  if (!WritableRoot(root)) return Open(root, base::UTF8ToUTF16(normalized), access);
  bool made = Modify(root, [&](Hive& hive) {
    std::string prefix;
    for (const std::string& part :
         base::SplitString(normalized, "\\", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
      // For "Software\Classes\myapp" this visits "Software", "Software\Classes" and the full path,
      // adding those that are missing, so parents come before their children in the file.
      prefix = Join(prefix, part);
      if (!FindKey(hive, prefix)) hive.push_back(StoredKey{prefix, {}});
    }
    // True even when nothing was added, so a false from Modify means that the root could not be
    // locked or written.
    return true;
  });
  if (!made) return false;
  open_ = true;
  root_ = root;
  path_ = base::UTF8ToUTF16(normalized);
  access_ = access;
  return true;
}

bool RegKey::Open(RegistryRoot root, const std::u16string& path, uint32_t access) {
  // Reopening drops the previous key first, so a failed Open leaves the object closed.
  open_ = false;
  std::string normalized = NormalizePath(path);
  if (root == RegistryRoot::kClassesRoot) {
    // The user's classes hide the machine's.
    std::string classes = Join(kClassesPath, normalized);
    // Hiding works by whole key: values of the two roots are not mixed. The nested Open stores the
    // root that was found, so later reads and writes go there and not to the merged root.
    for (RegistryRoot candidate : {RegistryRoot::kCurrentUser, RegistryRoot::kLocalMachine}) {
      if (FindKey(Load(candidate), classes)) return Open(candidate, base::UTF8ToUTF16(classes), access);
    }
    return false;
  }
  if (!FindKey(Load(root), normalized)) return false;
  open_ = true;
  root_ = root;
  path_ = base::UTF8ToUTF16(normalized);
  access_ = access;
  return true;
}

// Only the KEY_SET_VALUE bit counts: KEY_ALL_ACCESS (0xF003F) and KEY_WRITE (0x20006) contain 0x2,
// KEY_READ (0x20019) does not.
bool RegKey::CanWrite() const { return open_ && (access_ & KEY_SET_VALUE) && WritableRoot(root_); }

bool RegKey::HasValue(const std::u16string& name) const {
  std::vector<uint8_t> data;
  uint32_t type = 0;
  // SIZE_MAX switches off the length check. The key still needs query access, so a key opened with
  // KEY_WRITE reports no values.
  return ReadRawValue(name, SIZE_MAX, &data, &type);
}

bool RegKey::ReadValue(const std::u16string& name, std::u16string* out) const {
  std::vector<uint8_t> data;
  uint32_t type = 0;
  if (!ReadRawValue(name, SIZE_MAX, &data, &type) || type != REG_SZ) return false;
  *out = base::UTF8ToUTF16(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  return true;
}

bool RegKey::ReadRawValue(const std::u16string& name, size_t buffer_size, std::vector<uint8_t>* out,
                          uint32_t* type) const {
  if (!open_ || !(access_ & KEY_QUERY_VALUE)) return false;
  Hive hive = Load(root_);
  StoredKey* key = FindKey(hive, base::UTF16ToUTF8(path_));
  if (!key) return false;
  StoredValue* value = FindValue(*key, base::UTF16ToUTF8(name));
  // A value of exactly `buffer_size` bytes fits. On any failure both outputs stay as they were.
  if (!value || value->data.size() > buffer_size) return false;
  *out = value->data;
  *type = value->type;
  return true;
}

bool RegKey::WriteValue(const std::u16string& name, const std::u16string& value) {
  // Text is stored as UTF-8 without a terminator, so a raw read of u"ab" gives two bytes.
  std::string utf8 = base::UTF16ToUTF8(value);
  return WriteRawValue(name, std::vector<uint8_t>(utf8.begin(), utf8.end()), REG_SZ);
}

bool RegKey::WriteRawValue(const std::u16string& name, const std::vector<uint8_t>& data, uint32_t type) {
  if (!CanWrite()) return false;
  return Modify(root_, [&](Hive& hive) {
    StoredKey* key = FindKey(hive, base::UTF16ToUTF8(path_));
    if (!key) return false;
    const std::string value_name = base::UTF16ToUTF8(name);
    StoredValue* value = FindValue(*key, value_name);
    // A new value goes to the end, which gives the write order. An existing one is overwritten in
    // place and keeps its position and the spelling of its name.
    if (!value) value = &key->values.emplace_back(StoredValue{value_name, type, {}});
    value->type = type;
    value->data = data;
    return true;
  });
}

bool RegKey::DeleteValue(const std::u16string& name) {
  if (!CanWrite()) return false;
  return Modify(root_, [&](Hive& hive) {
    StoredKey* key = FindKey(hive, base::UTF16ToUTF8(path_));
    if (!key) return false;
    const std::string value_name = base::UTF16ToUTF8(name);
    // Nothing erased means false, so Modify skips the write and the caller learns that the value
    // was missing.
    return std::erase_if(key->values, [&](const StoredValue& value) { return SameName(value.name, value_name); }) > 0;
  });
}

bool RegKey::DeleteKey(const std::u16string& subkey) {
  if (!open_ || !(access_ & KEY_SET_VALUE) || !WritableRoot(root_)) return false;
  // An empty subkey makes the target the opened key itself.
  const std::string target = Join(base::UTF16ToUTF8(path_), NormalizePath(subkey));
  return Modify(root_, [&](Hive& hive) {
    // Keys are stored flat with full paths, so one prefix test removes the whole subtree.
    return std::erase_if(hive, [&](const StoredKey& key) { return IsAtOrBelow(key.path, target); }) > 0;
  });
}

bool RegKey::DeleteEmptyKey(const std::u16string& subkey) {
  if (!CanWrite()) return false;
  const std::string target = Join(base::UTF16ToUTF8(path_), NormalizePath(subkey));
  return Modify(root_, [&](Hive& hive) {
    StoredKey* key = FindKey(hive, target);
    if (!key || !key->values.empty()) return false;
    for (const StoredKey& other : hive) {
      // One key below the target is enough to refuse; the target itself is left out by address.
      if (&other != key && IsAtOrBelow(other.path, target)) return false;
    }
    // `key` dangles from here on, so nothing may use it after the erase.
    std::erase_if(hive, [&](const StoredKey& entry) { return SameName(entry.path, target); });
    return true;
  });
}

bool RegKey::GetValueCount(uint32_t* count) const {
  if (!open_) return false;
  Hive hive = Load(root_);
  const StoredKey* key = FindKey(hive, base::UTF16ToUTF8(path_));
  // The object can still be Valid() here, since another process or object may have deleted the key
  // after it was opened.
  if (!key) return false;
  *count = static_cast<uint32_t>(key->values.size());
  return true;
}

std::vector<std::u16string> RegKey::ValueNames() const {
  std::vector<std::u16string> names;
  if (!open_) return names;
  Hive hive = Load(root_);
  const StoredKey* key = FindKey(hive, base::UTF16ToUTF8(path_));
  if (!key) return names;
  // A missing key and a key without values both give an empty list; GetValueCount tells them
  // apart.
  for (const StoredValue& value : key->values) names.push_back(base::UTF8ToUTF16(value.name));
  return names;
}

// Takes effect at once for keys that are already open, because CanWrite reads the flag on each
// call.
void SetMachineRootWritableForTesting(bool writable) { g_machine_root_writable = writable; }

}  // namespace win
