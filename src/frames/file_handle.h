#pragma once

#include <cstddef>
#include <string>

namespace plv {

// An open file of the operating system. Every failure raises plv::Error with the classic
// input/output text ("File not found", "Disk full", ...); the file is closed by the destructor,
// so an error leaves no file open.
class TFileHandle {
 public:
  static TFileHandle OpenForReading(const std::string& path);
  // Creates the file, or empties an existing one, for reading and writing.
  static TFileHandle Create(const std::string& path);

  TFileHandle(TFileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  TFileHandle& operator=(TFileHandle&&) = delete;
  TFileHandle(const TFileHandle&) = delete;
  ~TFileHandle();

  // Reads until count bytes are in or the file ends; returns how many were read.
  std::size_t Read(void* buffer, std::size_t count);
  void Write(const void* buffer, std::size_t count);
  void Close();
  // Closes without raising, for clean-up after another error.
  void CloseQuietly() noexcept;

 private:
  explicit TFileHandle(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace plv
