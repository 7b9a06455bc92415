#include "src/browser/session_context.h"

#include "engine/base/files/path_service.h"
#include "src/runtime/path_keys.h"

namespace browser {

SessionContext::SessionContext(Key key) : key_(std::move(key)) {}

SessionContext::~SessionContext() {
  DestroyKeyedServices();
  if (destruction_callback_) std::move(destruction_callback_).Run();
}

namespace {

// A partition name as one folder name: letters, digits, '-' and '_' stay, every other byte is written %XX, so
// that no name leaves the partitions folder or names another one.
std::string PartitionFolderName(const std::string& partition) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string folder;
  for (unsigned char c : partition) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      folder += static_cast<char>(c);
    } else {
      folder += '%';
      folder += kHexDigits[c >> 4];
      folder += kHexDigits[c & 0xF];
    }
  }
  return folder;
}

}  // namespace

base::FilePath SessionContext::GetPath() const {
  if (IsOffTheRecord()) return {};
  base::FilePath user_data;
  if (!base::PathService::Get(runtime::DIR_SESSION_DATA, &user_data)) return {};
  if (partition().empty()) return user_data;
  return user_data.Append("Partitions").Append(PartitionFolderName(partition()));
}

}  // namespace browser
