// framegen: draws the bundled frames, the tray icon and the dialogs' pictures.
//   framegen OUT_DIR [--preview PREVIEW_DIR] [--only FOLDER] [--sample-photo FILE.png]
//   framegen --dialog-art ART_DIR
// writes OUT_DIR/FOLDER/{Fo,Sh,Sht,Gs,Gst,Fr,Frt}.png for every frame, OUT_DIR/tray-icon.png and
// the program's 48 x 48 icon OUT_DIR/app-icon.png;
// with --preview also PREVIEW_DIR/FOLDER.png, each frame over a sample photograph as the frame
// window composes it; with --sample-photo also that landscape alone, 1600 x 1200, for the run
// command to import;
// with --dialog-art the tips pictures and the maker's logo as GIF files and the program's 32 x 32
// icon in ART_DIR, and ART_DIR/artwork_files_data.cpp, the source that carries them into the
// program. The output is the same on every run.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dialog_art.h"
#include "embed_source.h"
#include "frames.h"
#include "gif_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: framegen OUT_DIR [--preview PREVIEW_DIR] [--only FOLDER] [--sample-photo FILE.png] | --dialog-art ART_DIR\n";

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

void WriteDialogArt(const std::string& dir) {
  using namespace framegen;
  std::filesystem::create_directories(dir);
  const std::vector<std::pair<std::string, RgbaImage>> pictures = {
      {"tips-left-button.gif", TipsMouse(MouseButton::Left)},
      {"tips-right-button.gif", TipsMouse(MouseButton::Right)},
      {"tips-shift-left-button.gif", TipsKeyAndMouse("Shift", true)},
      {"tips-ctrl-left-button.gif", TipsKeyAndMouse("Ctrl", false)},
      {"maker-logo.gif", MakerLogo()},
  };
  std::vector<std::string> names;
  for (const auto& [name, picture] : pictures) {
    WriteBytes(dir + "/" + name, EncodeGif(picture));
    names.push_back(name);
  }
  WriteHeartIcon(dir + "/app-icon-32.png", 32);
  names.push_back("app-icon-32.png");
  WriteEmbeddedFiles(dir + "/artwork_files_data.cpp", dir, names);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, preview, only, dialog_art, sample_photo;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dialog-art" && i + 1 < argc) {
      dialog_art = argv[++i];
    } else if (a == "--preview" && i + 1 < argc) {
      preview = argv[++i];
    } else if (a == "--sample-photo" && i + 1 < argc) {
      sample_photo = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (out.empty() && a[0] != '-') {
      out = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (out.empty() == dialog_art.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    if (!dialog_art.empty()) {
      WriteDialogArt(dialog_art);
      return 0;
    }
    std::filesystem::create_directories(out);
    if (!preview.empty()) std::filesystem::create_directories(preview);
    for (const framegen::FrameDesign& design : framegen::BundledFrames()) {
      if (!only.empty() && only != design.folder) continue;
      const framegen::FrameArt art = design.draw(design.folder);
      framegen::WriteFrame(art, out + "/" + design.folder);
      if (!preview.empty()) {
        framegen::WriteColourPng(preview + "/" + design.folder + ".png",
                                 framegen::Compose(art, framegen::SamplePhoto(art.w, art.h)));
      }
    }
    if (!sample_photo.empty()) framegen::WriteColourPng(sample_photo, framegen::SamplePhoto(1600, 1200));
    framegen::WriteTrayIcon(out + "/tray-icon.png");
    framegen::WriteHeartIcon(out + "/app-icon.png", 48);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "framegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
