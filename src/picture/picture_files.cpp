/*
 * Gives the path of the one stored picture in the images folder, the rows of the open-picture
 * dialog's filter, and the test that decides whether a dropped file is accepted by its lower-cased
 * extension.
 */
#include "picture/picture_files.h"

#include "app/program_folders.h"
#include "codecs/picture_formats.h"
#include "platform/ascii_case.h"

namespace plv {

namespace {

constexpr TPictureFilter kOpenPictureFilters[] = {
    {"All (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tga;*.pcx;*.ico;*.wmf)",
     "*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tga;*.pcx;*.ico;*.wmf"},
    {"JPEG (*.jpg)", "*.jpg"},
    {"JPEG (*.jpeg)", "*.jpeg"},
    {"Portable Network Graphic (*.png)", "*.png"},
    {"CompuServe GIF Image (*.gif)", "*.gif"},
    {"Bitmaps (*.bmp)", "*.bmp"},
    {"Targa (*.tga)", "*.tga"},
    {"ZSoft PC Paintbrush (*.pcx)", "*.pcx"},
    {"Icons (*.ico)", "*.ico"},
    {"Metafiles (*.wmf)", "*.wmf"},
};

}  // namespace

std::string StoredPicture() { return ImagesFolder() + "y01p0001.jpg"; }

std::span<const TPictureFilter> OpenPictureFilters() { return kOpenPictureFilters; }

bool AcceptsDroppedFile(const std::string& FileName) {
  const std::size_t slash = FileName.rfind('/');
  // The dot is searched from the last slash onward, or from the start when there is none, so a dot
  // only in a folder name, as in "a.b/c", leaves the name without extension and it is refused.
  if (FileName.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) return false;
  // The closing ";" means only a whole entry of the list can match, never the front part of a
  // longer extension.
  const std::string key = "*." + AsciiLowerCase(ExtractFileExtension(FileName)) + ";";
  return kDropExtensions.find(key) != std::string_view::npos;
}

}  // namespace plv
