#pragma once

// One resource pack file: localized strings by message id and raw data by resource id. A pack is JSON text:
//
//   {
//     "strings": { "400": "100" },                    // message id -> UTF-8 text
//     "data": {
//       "1200": "body { margin: 0 }",                 // resource id -> the UTF-8 bytes of the text
//       "1201": { "base64": "iVBORw0KGgo..." }        // or -> the decoded bytes
//     }
//   }
//
// Ids are decimal integers. Both members are optional; comments and trailing commas are allowed.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/ref_counted_memory.h"
#include "engine/base/types/expected.h"

namespace ui {

class ResourcePack {
 public:
  ResourcePack(const ResourcePack&) = delete;
  ResourcePack& operator=(const ResourcePack&) = delete;
  ~ResourcePack();

  // Null (and a warning in the log saying why) when the file cannot be read or is not a pack. Nothing of such
  // a file is used.
  static std::unique_ptr<ResourcePack> LoadFromPath(const base::FilePath& path);
  // The pack in `text`, or why it is not one: not JSON, a member of the wrong type, an id that is not a decimal
  // integer, base64 that does not decode. Logs nothing.
  static base::Expected<std::unique_ptr<ResourcePack>, std::string> Parse(std::string_view text);

  // Null when the pack has no such entry.
  const std::u16string* FindString(int message_id) const;
  const scoped_refptr<base::RefCountedBytes>* FindData(int resource_id) const;

 private:
  ResourcePack();

  std::map<int, std::u16string> strings_;
  std::map<int, scoped_refptr<base::RefCountedBytes>> data_;
};

}  // namespace ui
