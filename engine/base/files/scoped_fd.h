#pragma once

// One owned file descriptor, closed when the owner goes. Move-only.
//
//   base::ScopedFD fd(open(path, O_RDONLY | O_CLOEXEC));
//   if (!fd.is_valid()) ...
//   int raw = fd.release();   // the caller owns it now

#include <unistd.h>

#include <utility>

namespace base {

class ScopedFD {
 public:
  ScopedFD() = default;
  explicit ScopedFD(int fd) : fd_(fd) {}
  ScopedFD(ScopedFD&& other) noexcept : fd_(other.release()) {}
  ScopedFD& operator=(ScopedFD&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedFD(const ScopedFD&) = delete;
  ScopedFD& operator=(const ScopedFD&) = delete;
  ~ScopedFD() { reset(); }

  bool is_valid() const { return fd_ >= 0; }
  int get() const { return fd_; }

  // Closes the descriptor held so far, then holds `fd`.
  void reset(int fd = -1) {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
  }
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace base
