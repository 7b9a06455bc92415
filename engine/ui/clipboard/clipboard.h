#pragma once

// The desktop clipboard, simulated for a machine without a display server: one per login session, kept in
// $XDG_RUNTIME_DIR/kestrane-clipboard/ (made 0700) as one file per buffer. Each write replaces its buffer's
// file atomically when the writer commits, and every read reads the file again, so every process of the
// session, and a second application, see the same contents.
//
//   {
//     ui::ScopedClipboardWriter writer(ui::ClipboardBuffer::kCopyPaste);
//     writer.WriteText(u"hello");
//     writer.WriteHTML(u"<b>hello</b>", "");
//   }                                                       // one commit
//   std::u16string text;
//   ui::Clipboard::Get()->ReadText(ui::ClipboardBuffer::kCopyPaste, &text);
//
// Formats are named by MIME types (the names of docs/api.md); custom data goes under names of its own, found
// through the buffer's custom-format table. Image reads answer by a task posted to the calling sequence.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/ui/gfx/bitmap.h"

namespace ui {

enum class ClipboardBuffer { kCopyPaste = 0, kSelection = 1 };

inline constexpr char kMimeTypeText[] = "text/plain;charset=utf-8";
inline constexpr char kMimeTypeHtml[] = "text/html";
inline constexpr char kMimeTypeRtf[] = "text/rtf";
inline constexpr char kMimeTypePng[] = "image/png";
inline constexpr char kMimeTypeUriList[] = "text/uri-list";
inline constexpr char kMimeTypeBookmark[] = "application/x-kestrane-bookmark";
// Custom data of name N is kept as this prefix followed by N.
inline constexpr char kCustomFormatPrefix[] = "application/x-kestrane-custom-";

class Clipboard {
 public:
  // The session's clipboard. It holds no state: every call reads the buffer's file.
  static Clipboard* Get();

  // The folder of the buffer files.
  static base::FilePath Folder();

  std::vector<std::u16string> ReadAvailableTypes(ClipboardBuffer buffer) const;
  bool IsFormatAvailable(const std::string& format, ClipboardBuffer buffer) const;
  void ReadText(ClipboardBuffer buffer, std::u16string* text) const;
  void ReadAsciiText(ClipboardBuffer buffer, std::string* text) const;
  // The fragment is the whole markup: start 0, end its length in 16-bit units.
  void ReadHTML(ClipboardBuffer buffer, std::u16string* markup, std::string* source_url, uint32_t* fragment_start,
                uint32_t* fragment_end) const;
  void ReadRTF(ClipboardBuffer buffer, std::string* rtf) const;
  // `callback` runs once, from a task posted to the calling sequence: the PNG bytes, or none.
  void ReadImage(ClipboardBuffer buffer, base::OnceCallback<void(std::vector<uint8_t>)> callback) const;
  void ReadBookmark(std::u16string* title, std::string* url) const;
  // The standard buffer's data of `format`; empty when it has none.
  void ReadData(const std::string& format, std::string* data) const;
  // Custom name -> the format it is kept under.
  std::map<std::string, std::string> ReadCustomFormatTable(ClipboardBuffer buffer) const;
  void Clear(ClipboardBuffer buffer);
};

class ScopedClipboardWriter {
 public:
  explicit ScopedClipboardWriter(ClipboardBuffer buffer);
  ScopedClipboardWriter(const ScopedClipboardWriter&) = delete;
  ScopedClipboardWriter& operator=(const ScopedClipboardWriter&) = delete;
  // Commits: the buffer then holds exactly what was written (nothing written: the buffer is left as it was).
  ~ScopedClipboardWriter();

  void WriteText(const std::u16string& text);
  void WriteHTML(const std::u16string& markup, const std::string& source_url);
  void WriteRTF(const std::string& rtf);
  void WriteBookmark(const std::u16string& title, const std::string& url);
  void WriteImage(const gfx::Bitmap& bitmap);
  void WriteData(const std::u16string& name, const std::string& data);
  // Absolute paths, as a text/uri-list of file URLs.
  void WriteFilenames(const std::vector<base::FilePath>& paths);

 private:
  const ClipboardBuffer buffer_;
  std::map<std::string, std::string> formats_;
};

}  // namespace ui
