#pragma once

// An owned open file descriptor with typed errors.
//
//   base::File file(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
//   if (!file.IsValid()) { ... base::File::ErrorToString(file.error_details()) ... }
//   int got = file.Read(offset, buffer, size);   // fewer than `size` only at the end of the file

#include <cstdint>
#include <string>

#include "engine/base/files/file_path.h"

namespace base {

class File {
 public:
  // Exactly one of the first five says how to open; FLAG_READ, FLAG_WRITE and FLAG_APPEND say for what.
  enum Flags : uint32_t {
    FLAG_OPEN = 1 << 0,            // an existing file, or FILE_ERROR_NOT_FOUND
    FLAG_CREATE = 1 << 1,          // a new file, or FILE_ERROR_EXISTS
    FLAG_OPEN_ALWAYS = 1 << 2,     // existing or new
    FLAG_CREATE_ALWAYS = 1 << 3,   // new or truncated
    FLAG_OPEN_TRUNCATED = 1 << 4,  // an existing file, truncated; needs FLAG_WRITE
    FLAG_READ = 1 << 5,
    FLAG_WRITE = 1 << 6,
    FLAG_APPEND = 1 << 7,  // every write goes to the end; implies writing
  };

  enum Error {
    FILE_OK = 0,
    FILE_ERROR_FAILED = -1,
    FILE_ERROR_IN_USE = -2,
    FILE_ERROR_EXISTS = -3,
    FILE_ERROR_NOT_FOUND = -4,
    FILE_ERROR_ACCESS_DENIED = -5,
    FILE_ERROR_TOO_MANY_OPENED = -6,
    FILE_ERROR_NO_MEMORY = -7,
    FILE_ERROR_NO_SPACE = -8,
    FILE_ERROR_NOT_A_DIRECTORY = -9,
    FILE_ERROR_INVALID_OPERATION = -10,
    FILE_ERROR_NOT_A_FILE = -11,
    FILE_ERROR_NOT_EMPTY = -12,
    FILE_ERROR_IO = -13,
  };

  File() = default;
  File(const FilePath& path, uint32_t flags);
  // Takes ownership of `fd`.
  explicit File(int fd);
  explicit File(Error error_details) : error_details_(error_details) {}
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Closes any open file first. Opened descriptors are close-on-exec.
  void Initialize(const FilePath& path, uint32_t flags);

  bool IsValid() const { return fd_ >= 0; }
  Error error_details() const { return error_details_; }
  // True when the last Initialize() made a new file.
  bool created() const { return created_; }

  // Reads or writes until `size` bytes are done, the file ends (reads) or an error stops it. Returns the
  // count done, or -1 when nothing could be done because of an error; a positive count smaller than `size`
  // therefore means the end of the file (reads) or an error after a part was written (writes).
  int Read(int64_t offset, char* data, int size);
  int ReadAtCurrentPos(char* data, int size);
  int Write(int64_t offset, const char* data, int size);
  int WriteAtCurrentPos(const char* data, int size);

  // -1 on error.
  int64_t GetLength() const;
  bool SetLength(int64_t length);
  // Makes written data durable (fsync).
  bool Flush();

  // A second, independent owner of the same open file (same offset and flags); invalid on failure.
  File Duplicate() const;
  void Close();

  int GetPlatformFile() const { return fd_; }
  // Gives up ownership: the caller closes the returned descriptor.
  int TakePlatformFile();

  static Error OSErrorToFileError(int saved_errno);
  // "FILE_ERROR_NOT_FOUND" and so on.
  static std::string ErrorToString(Error error);

 private:
  int fd_ = -1;
  Error error_details_ = FILE_ERROR_FAILED;
  bool created_ = false;
};

}  // namespace base
