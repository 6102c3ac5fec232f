// plv decode IN OUT: the black-box view of the picture decoders. IN is loaded exactly as the
// program loads a picture file into a bitmap; the 32-bit result is written as PAM or PNG.

#include <algorithm>
#include <cstdio>
#include <string>

#include "commands.h"
#include "picture_files.h"
#include "platform/error.h"
#include "raster/bitmap32.h"

namespace plv::tool {

int RunDecode(const std::vector<std::string>& args) {
  const Command& self = *std::find_if(kCommands.begin(), kCommands.end(),
                                      [](const Command& c) { return c.run == RunDecode; });
  if (args.size() != 2) return UsageError(self, "needs an input and an output file");
  TBitmap32 bitmap;
  try {
    bitmap.LoadFromFile(args[0]);
  } catch (const Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kFailure;
  }
  const bool png = EndsWithPng(args[1]);
  if (png && bitmap.Empty()) return Fail("the picture is empty; PNG cannot hold it, PAM can");
  std::FILE* file = std::fopen(args[1].c_str(), "wb");
  if (file == nullptr) return Fail("cannot write " + args[1]);
  const bool written = png ? WritePng(file, bitmap) : WritePam(file, bitmap);
  if (std::fclose(file) != 0 || !written) return Fail("cannot write " + args[1]);
  return kSuccess;
}

}  // namespace plv::tool
