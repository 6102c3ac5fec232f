// framegen: draws the bundled frames and the tray icon.
//   framegen OUT_DIR [--preview PREVIEW_DIR] [--only FOLDER] [--sample-photo FILE.png]
// writes OUT_DIR/FOLDER/{Fo,Sh,Sht,Gs,Gst,Fr,Frt}.png for every frame, OUT_DIR/tray-icon.png and
// the program's 48 x 48 icon OUT_DIR/app-icon.png;
// with --preview also PREVIEW_DIR/FOLDER.png, each frame over a sample photograph as the frame
// window composes it; with --sample-photo also that landscape alone, 1600 x 1200, for the run
// command to import. The output is the same on every run.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "frames.h"

int main(int argc, char** argv) {
  std::string out, preview, only, sample_photo;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--preview" && i + 1 < argc) {
      preview = argv[++i];
    } else if (a == "--sample-photo" && i + 1 < argc) {
      sample_photo = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (out.empty() && a[0] != '-') {
      out = a;
    } else {
      std::fprintf(stderr, "usage: framegen OUT_DIR [--preview PREVIEW_DIR] [--only FOLDER] [--sample-photo FILE.png]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: framegen OUT_DIR [--preview PREVIEW_DIR] [--only FOLDER] [--sample-photo FILE.png]\n");
    return 2;
  }
  try {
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
