// The header check and the unscrambling of a frame package, on any file.

#include <cstdint>
#include <cstdio>

#include "frames/package_header.h"
#include "frames/unscramble_package.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& package = plv::fuzz::InputFile("plv-fuzz-package");
  const std::string target = package + ".zip";
  plv::fuzz::WriteInput(package, data, size);
  // The header check gets the true input size, and any result other than 0, 2 or 3 traps as a
  // finding.
  const std::uint8_t result = plv::CheckPackageHeader(package, static_cast<std::int32_t>(size));
  if (result != 0 && result != 2 && result != 3) __builtin_trap();
  // A size of -1 is also passed, and this result and the unscramble below are not checked; they
  // only have to finish without crashing.
  plv::CheckPackageHeader(package, -1);
  plv::UnscramblePackage(package, target);
  std::remove(target.c_str());
  return 0;
}
