/*
 * Wraps Linux descriptor calls in an owning object: Initialize() turns the flags into an open()
 * call and leaves either a descriptor in fd_ or a reason in error_details_. Reads, writes and
 * length calls CHECK that a file is open, so callers test IsValid() first. Their failures come
 * back as return values and leave error_details_ as it was. Ownership moves by swapping fd_ for
 * -1, which Close() takes as nothing to do.
 */
#include "engine/base/files/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/logging.h"

namespace base {

File::File(const FilePath& path, uint32_t flags) { Initialize(path, flags); }

// A negative descriptor gives the general FILE_ERROR_FAILED; errno is not consulted here.
File::File(int fd) : fd_(fd), error_details_(fd >= 0 ? FILE_OK : FILE_ERROR_FAILED) {}

// The source keeps its error and created state but holds -1, so its destructor cannot close the
// descriptor that moved here.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_details_(other.error_details_), created_(other.created_) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor before taking it over.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_details_ = other.error_details_;
    created_ = other.created_;
  }
  return *this;
}

File::~File() { Close(); }

void File::Initialize(const FilePath& path, uint32_t flags) {
  Close();
  created_ = false;
  const uint32_t how = flags & (FLAG_OPEN | FLAG_CREATE | FLAG_OPEN_ALWAYS | FLAG_CREATE_ALWAYS | FLAG_OPEN_TRUNCATED);
  // how & (how - 1) clears the lowest set bit, so it is zero for a single flag. FLAG_OPEN |
  // FLAG_CREATE is 3, and 3 & 2 leaves 2, which fails the CHECK.
  CHECK(how != 0 && (how & (how - 1)) == 0) << "exactly one way of opening is needed";
  // FLAG_APPEND alone does not satisfy this, although it opens the file for writing.
  CHECK(!(flags & FLAG_OPEN_TRUNCATED) || (flags & FLAG_WRITE)) << "truncating needs write access";

  int open_flags = O_CLOEXEC;
  const bool write = flags & (FLAG_WRITE | FLAG_APPEND);
  if (write && (flags & FLAG_READ)) {
    open_flags |= O_RDWR;
  } else if (write) {
    open_flags |= O_WRONLY;
  } else {
    open_flags |= O_RDONLY;
  }
  if (flags & FLAG_APPEND) open_flags |= O_APPEND;
  if (flags & FLAG_OPEN_TRUNCATED) open_flags |= O_TRUNC;
  if (flags & FLAG_CREATE) open_flags |= O_CREAT | O_EXCL;
  if (flags & FLAG_CREATE_ALWAYS) open_flags |= O_CREAT | O_TRUNC;

  const char* name = path.value().c_str();
  int fd = -1;
  if (flags & FLAG_OPEN_ALWAYS) {
    // Try the existing file first so that created() tells the truth.
    fd = RetryOnInterrupt([&] { return open(name, open_flags); });
    if (fd < 0 && errno == ENOENT) {
      // O_EXCL makes this open succeed just when it creates the file itself, which is what
      // created_ reports.
      fd = RetryOnInterrupt([&] { return open(name, open_flags | O_CREAT | O_EXCL, 0666); });
      created_ = fd >= 0;
    }
  } else if (flags & FLAG_CREATE_ALWAYS) {
    // The exclusive attempt shows whether the file is new. On EEXIST the second open, with O_TRUNC
    // back in, empties the existing file and created_ stays false.
    fd = RetryOnInterrupt([&] { return open(name, (open_flags & ~O_TRUNC) | O_EXCL, 0666); });
    created_ = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = RetryOnInterrupt([&] { return open(name, open_flags, 0666); });
  } else {
    fd = RetryOnInterrupt([&] { return open(name, open_flags, 0666); });
    created_ = fd >= 0 && (flags & FLAG_CREATE);
  }
  if (fd < 0) {
    // errno must be read before any other call can overwrite it.
    error_details_ = OSErrorToFileError(errno);
    return;
  }

  // open() succeeds on directories for reading; a File is a regular file or a device, never a directory.
  struct stat info;
  // fd_ has not been set yet, so the destructor would not close this descriptor; it has to be
  // closed by hand.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    error_details_ = FILE_ERROR_NOT_A_FILE;
    return;
  }
  fd_ = fd;
  error_details_ = FILE_OK;
}

// pread() takes its own offset and leaves the file position alone. It may deliver less than asked,
// so the loop continues behind what has arrived: for 100 bytes of which 60 came, the next call
// asks for 40 at offset + 60.
int File::Read(int64_t offset, char* data, int size) {
  CHECK(IsValid());
  if (size < 0 || offset < 0) return -1;
  int done = 0;
  while (done < size) {
    const ssize_t got = RetryOnInterrupt([&] { return pread(fd_, data + done, size - done, offset + done); });
    if (got < 0) return done ? done : -1;
    if (got == 0) break;
    done += static_cast<int>(got);
  }
  return done;
}

// Advances the file position, which a File made by Duplicate() shares.
int File::ReadAtCurrentPos(char* data, int size) {
  CHECK(IsValid());
  if (size < 0) return -1;
  int done = 0;
  while (done < size) {
    const ssize_t got = RetryOnInterrupt([&] { return read(fd_, data + done, size - done); });
    if (got < 0) return done ? done : -1;
    if (got == 0) break;
    done += static_cast<int>(got);
  }
  return done;
}

// Leaves the file position alone, as Read() does. On a file opened with FLAG_APPEND, Linux appends
// the data whatever the offset says.
int File::Write(int64_t offset, const char* data, int size) {
  CHECK(IsValid());
  if (size < 0 || offset < 0) return -1;
  int done = 0;
  while (done < size) {
    const ssize_t put = RetryOnInterrupt([&] { return pwrite(fd_, data + done, size - done, offset + done); });
    // A result of 0 also ends the loop, since repeating a write that makes no progress could spin
    // forever.
    if (put <= 0) return done ? done : -1;
    done += static_cast<int>(put);
  }
  return done;
}

int File::WriteAtCurrentPos(const char* data, int size) {
  CHECK(IsValid());
  if (size < 0) return -1;
  int done = 0;
  while (done < size) {
    const ssize_t put = RetryOnInterrupt([&] { return write(fd_, data + done, size - done); });
    if (put <= 0) return done ? done : -1;
    done += static_cast<int>(put);
  }
  return done;
}

int64_t File::GetLength() const {
  CHECK(IsValid());
  struct stat info;
  if (fstat(fd_, &info) != 0) return -1;
  return info.st_size;
}

// A negative length fails before any system call. Growing a file fills the new part with zero
// bytes.
bool File::SetLength(int64_t length) {
  CHECK(IsValid());
  return length >= 0 && RetryOnInterrupt([&] { return ftruncate(fd_, length); }) == 0;
}

bool File::Flush() {
  CHECK(IsValid());
  return RetryOnInterrupt([&] { return fsync(fd_); }) == 0;
}

// F_DUPFD_CLOEXEC is used because a plain dup() would drop the close-on-exec flag. The 0 asks for
// the lowest free descriptor. The copy's created() is false, even when this File made the file.
File File::Duplicate() const {
  if (!IsValid()) return File();
  const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return File(OSErrorToFileError(errno));
  return File(fd);
}

// May be called repeatedly. error_details_ and created_ keep their values, so they still describe
// the last opening.
void File::Close() {
  if (fd_ < 0) return;
  // The descriptor is released even when close() reports an error (Linux never leaves it open), so a retry
  // could close a descriptor that another thread has just opened.
  close(std::exchange(fd_, -1));
}

// Returns -1 when no file is open. Afterwards this File is invalid and its destructor closes
// nothing.
int File::TakePlatformFile() { return std::exchange(fd_, -1); }

// Several errno values share one Error, so the mapping cannot be reversed; values without a case
// become FILE_ERROR_FAILED.
File::Error File::OSErrorToFileError(int saved_errno) {
  switch (saved_errno) {
    case 0:
      return FILE_OK;
    case EACCES:
    case EROFS:
    case EPERM:
      return FILE_ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
      return FILE_ERROR_IN_USE;
    case EEXIST:
      return FILE_ERROR_EXISTS;
    case EMFILE:
    case ENFILE:
      return FILE_ERROR_TOO_MANY_OPENED;
    case ENOENT:
      return FILE_ERROR_NOT_FOUND;
    case ENOMEM:
      return FILE_ERROR_NO_MEMORY;
    case ENOSPC:
    case EDQUOT:
      return FILE_ERROR_NO_SPACE;
    case ENOTDIR:
      return FILE_ERROR_NOT_A_DIRECTORY;
    case EISDIR:
      return FILE_ERROR_NOT_A_FILE;
    case ENOTEMPTY:
      return FILE_ERROR_NOT_EMPTY;
    case EIO:
      return FILE_ERROR_IO;
    case EINVAL:
    case EBADF:
      return FILE_ERROR_INVALID_OPERATION;
    default:
      return FILE_ERROR_FAILED;
  }
}

std::string File::ErrorToString(Error error) {
  switch (error) {
    case FILE_OK:
      return "FILE_OK";
    case FILE_ERROR_FAILED:
      return "FILE_ERROR_FAILED";
    case FILE_ERROR_IN_USE:
      return "FILE_ERROR_IN_USE";
    case FILE_ERROR_EXISTS:
      return "FILE_ERROR_EXISTS";
    case FILE_ERROR_NOT_FOUND:
      return "FILE_ERROR_NOT_FOUND";
    case FILE_ERROR_ACCESS_DENIED:
      return "FILE_ERROR_ACCESS_DENIED";
    case FILE_ERROR_TOO_MANY_OPENED:
      return "FILE_ERROR_TOO_MANY_OPENED";
    case FILE_ERROR_NO_MEMORY:
      return "FILE_ERROR_NO_MEMORY";
    case FILE_ERROR_NO_SPACE:
      return "FILE_ERROR_NO_SPACE";
    case FILE_ERROR_NOT_A_DIRECTORY:
      return "FILE_ERROR_NOT_A_DIRECTORY";
    case FILE_ERROR_INVALID_OPERATION:
      return "FILE_ERROR_INVALID_OPERATION";
    case FILE_ERROR_NOT_A_FILE:
      return "FILE_ERROR_NOT_A_FILE";
    case FILE_ERROR_NOT_EMPTY:
      return "FILE_ERROR_NOT_EMPTY";
    case FILE_ERROR_IO:
      return "FILE_ERROR_IO";
  }
  // Reached when the value is none of the enumerators, for example one cast from an int.
  return "FILE_ERROR_UNKNOWN";
}

}  // namespace base
