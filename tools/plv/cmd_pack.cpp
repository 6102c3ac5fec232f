// plv pack: builds a frame package from a folder of pictures.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "bitmap_files.h"
#include "commands.h"
#include "frame_entries.h"
#include "frames/frame_names.h"
#include "frames/package_writer.h"
#include "platform/ascii_case.h"
#include "platform/error.h"

namespace plv::tool {

namespace {

namespace fs = std::filesystem;

// Filled by ParseArguments; an empty name or output is derived later in RunPack.
struct TPackOptions {
  std::string folder;
  std::string output;
  std::string name;
  bool allow_missing = false;
  bool force = false;
};

// One part of the frame as it will be stored, with the size its bitmap states.
struct TPart {
  // Path of the file the part came from, used only in messages.
  std::string source;
  TPackageEntry entry;
  // The size the bitmap states, compared across parts by WarnAboutSizes.
  TBmpSize size;
};

void Warn(const std::string& message) { std::fprintf(stderr, "plv pack: warning: %s\n", message.c_str()); }

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The file is read whole; an Error is thrown only when it cannot be opened.
  if (!in) throw Error(path.string() + ": cannot be read");
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of the folder by lower-case name, so that "fo.PNG" is found as well as "Fo.png".
std::map<std::string, fs::path> FolderFiles(const std::string& folder) {
  std::map<std::string, fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    // Two files differing only in case share one key, and whichever the directory iteration yields
    // last is kept.
    if (e.is_regular_file()) files[AsciiLowerCase(e.path().filename().string())] = e.path();
  }
  return files;
}

// Whether every pixel of an outline has the colour of its top-left pixel (the key colour).
bool AllKeyColour(const TRgbImage& image) {
  // Compares each 3-byte pixel from the second onward with the first; a 1 x 1 picture counts as
  // all key colour.
  for (std::size_t i = 3; i < image.rgb.size(); i += 3) {
    if (!std::equal(image.rgb.begin(), image.rgb.begin() + 3, image.rgb.begin() + i)) return false;
  }
  return true;
}

// Finds and converts one part; nothing when the folder has neither a BMP nor a PNG of it.
std::optional<TPart> LoadPart(const std::map<std::string, fs::path>& files, const char* part) {
  const std::string base = AsciiLowerCase(part);
  const auto bmp = files.find(base + ".bmp");
  const auto png = files.find(base + ".png");
  // Both forms of one part make the choice ambiguous, so packing stops with an Error.
  if (bmp != files.end() && png != files.end()) {
    throw Error("both " + bmp->second.string() + " and " + png->second.string() + " are there; keep one of them");
  }
  TPart result;
  result.entry.name = EntryName(part);
  if (bmp != files.end()) {
    result.source = bmp->second.string();
    result.entry.bytes = ReadWholeFile(bmp->second);  // stored byte for byte
    const std::optional<TBmpSize> size = BmpSize(result.entry.bytes);
    // A file BmpSize cannot read, or one stating a zero width or height, is refused.
    if (!size || size->width == 0 || size->height == 0) throw Error(result.source + ": not a usable BMP file");
    result.size = *size;
    return result;
  }
  if (png != files.end()) {
    result.source = png->second.string();
    const TRgbImage image = ReadPngAsRgb(result.source);
    // Only the outline is tested, since an outline of one colour leaves no window at all.
    if (std::string(part) == "Fo" && AllKeyColour(image)) {
      Warn(result.source + ": every pixel has the colour of the top-left one, which the program cuts away: "
           "the window would show nothing");
    }
    // A PNG is stored as a 24-bit BMP, with the size taken from the decoded picture.
    result.entry.bytes = EncodeBmp24(image);
    result.size = {image.width, image.height};
    return result;
  }
  return std::nullopt;
}

std::string SizeText(const TBmpSize& s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

// Gives up to three warnings per layer (colour and mask sizes differ, colour without mask, colour
// and outline sizes differ); nothing is refused.
void WarnAboutSizes(const std::map<std::string, TPart>& parts) {
  const auto outline = parts.find("Fo");
  for (const TLayerPair& layer : kFrameLayers) {
    const auto colour = parts.find(layer.colour);
    const auto mask = parts.find(layer.mask);
    if (colour != parts.end() && mask != parts.end() &&
        (colour->second.size.width != mask->second.size.width || colour->second.size.height != mask->second.size.height)) {
      Warn(mask->second.source + " is " + SizeText(mask->second.size) + " but " + colour->second.source + " is " +
           SizeText(colour->second.size) + ": the program gives the layer the mask's size and its colours are lost");
    }
    if (colour != parts.end() && mask == parts.end()) {
      Warn(std::string("layer ") + layer.colour + " has no mask " + layer.mask + ": the program draws nothing of it");
    }
    if (outline != parts.end() && colour != parts.end() &&
        (colour->second.size.width != outline->second.size.width ||
         colour->second.size.height != outline->second.size.height)) {
      Warn(colour->second.source + " is " + SizeText(colour->second.size) + " but the outline is " +
           SizeText(outline->second.size) + ": the layer is stretched to the window");
    }
  }
}

// Display names become file names and back; a name that does not survive that is refused or
// reported before anything is written.
void CheckDisplayName(const std::string& name, const std::string& output_name) {
  if (name.empty()) throw Error("the display name is empty");
  if (name.find_first_of("./\\:") != std::string::npos) {
    throw Error("the display name \"" + name + "\" contains one of . / \\ : and would not lead back to its file");
  }
  // The output's file name is turned back into a display name; if it differs, the frame would
  // appear under another name, which is only a warning.
  const std::string listed = FrameFileToDisplayName(output_name);
  if (listed != name) Warn("the program will list this frame as \"" + listed + "\"");
}

// Returns kSuccess, or the status UsageError gives. The word after -o, --output or --name is taken
// as its value even when it starts with "-", and a repeated option overwrites the earlier value.
int ParseArguments(const std::vector<std::string>& args, TPackOptions& options) {
  const Command& self = CommandNamed("pack");
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--output" || a == "--name") {
      if (i + 1 >= args.size()) return UsageError(self, a + " needs a value");
      (a == "--name" ? options.name : options.output) = args[++i];
    } else if (a == "--allow-missing") {
      options.allow_missing = true;
    } else if (a == "-f" || a == "--force") {
      options.force = true;
    } else if (!a.empty() && a[0] == '-') {
      return UsageError(self, "unknown option " + a);
    } else if (options.folder.empty()) {
      options.folder = a;
    } else {
      return UsageError(self, "one folder only, \"" + a + "\" is one too many");
    }
  }
  if (options.folder.empty()) return UsageError(self, "the folder is missing");
  return kSuccess;
}

}  // namespace

int RunPack(const std::vector<std::string>& args) {
  TPackOptions options;
  // Any status other than kSuccess is passed on as the command's result.
  if (const int status = ParseArguments(args, options); status != kSuccess) return status;
  if (!fs::is_directory(options.folder)) return Fail(options.folder + ": no such folder");

  if (options.name.empty()) {
    // The folder's own name, also for "." or a path ending in "/".
    fs::path folder = fs::absolute(options.folder).lexically_normal();
    // "/x/Gold/" normalises with a trailing slash and an empty file name, so its parent "/x/Gold"
    // yields "Gold"; "." becomes the current folder's name the same way.
    if (!folder.has_filename()) folder = folder.parent_path();
    options.name = folder.filename().string();
  }
  if (options.output.empty()) options.output = DisplayNameToFrameFile(options.name);
  const std::string output_name = fs::path(options.output).filename().string();
  if (fs::path(output_name).extension() != ".plv") Warn(output_name + " does not end in .plv: the program lists only .plv files");
  // Throws before anything is written when the display name is refused.
  CheckDisplayName(options.name, output_name);
  if (fs::exists(options.output) && !options.force) {
    return Fail(options.output + " exists; use --force to replace it");
  }

  const auto files = FolderFiles(options.folder);
  std::map<std::string, TPart> parts;
  std::vector<TPackageEntry> entries;
  // Parts are loaded in kFrameParts order; a missing part ends the command unless --allow-missing
  // was given.
  for (const char* part : kFrameParts) {
    std::optional<TPart> loaded = LoadPart(files, part);
    if (!loaded) {
      const std::string what = options.folder + " has no " + part + ".bmp or " + part + ".png";
      if (!options.allow_missing) return Fail(what + " (--allow-missing packs without it)");
      Warn(what + std::string(part == std::string("Fo") ? ": the window will show nothing" : ""));
      continue;
    }
    // The entry is copied before the part is moved into the map, since the move leaves loaded
    // emptied.
    entries.push_back(loaded->entry);
    parts.emplace(part, std::move(*loaded));
  }
  // Size warnings need all parts, so they come after the loop.
  WarnAboutSizes(parts);
  // Even with --allow-missing, at least one part must be present.
  if (entries.empty()) return Fail(options.folder + " holds none of the frame's pictures");

  WritePackage(options.output, entries);
  std::printf("%s: %zu entries, %ju bytes\n", options.output.c_str(), entries.size(),
              static_cast<std::uintmax_t>(fs::file_size(options.output)));
  return kSuccess;
}

}  // namespace plv::tool
