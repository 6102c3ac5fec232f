#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/file_ops.h"
#include "support/temp_home.h"

namespace plv::test {

// Replaces xdg-open on PATH by a script that appends its argument to a log, while it lives.
class FakeOpener {
 public:
  explicit FakeOpener(const std::string& root) : log_(root + "/opened.log") {
    const std::string bin = root + "/bin";
    MakeFolders(bin);
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log_ + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    old_path_ = std::getenv("PATH");
    setenv("PATH", (bin + ":" + old_path_).c_str(), 1);
  }
  ~FakeOpener() { setenv("PATH", old_path_.c_str(), 1); }
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  // Waits for the next address the opener received (the opener runs detached).
  std::string Next() {
    for (int i = 0; i < 500; ++i) {
      std::string text = ReadFile(log_);
      std::size_t lines = 0;
      std::size_t start = 0;
      for (std::size_t p = 0; p < text.size(); ++p) {
        if (text[p] != '\n') continue;
        if (lines++ == seen_) {
          ++seen_;
          return text.substr(start, p - start);
        }
        start = p + 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(nothing opened)";
  }

 private:
  std::string log_;
  std::string old_path_;
  std::size_t seen_ = 0;
};

}  // namespace plv::test
