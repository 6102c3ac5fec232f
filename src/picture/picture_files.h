#pragma once

#include <span>
#include <string>
#include <string_view>

namespace plv {

// The one imported picture: ImagesFolder + "y01p0001.jpg".
std::string StoredPicture();

// One row of the open-picture dialog's filter: its description and its patterns.
struct TPictureFilter {
  std::string_view Description;
  std::string_view Patterns;  // "*.jpg;*.jpeg"
};

// The dialog's filter rows, the first one chosen at first.
std::span<const TPictureFilter> OpenPictureFilters();

// The extensions a drop accepts, each as "*.EXT;".
inline constexpr std::string_view kDropExtensions = "*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tga;*.pcx;*.ico;*.wmf;";

// Whether a dropped file's extension (from the last dot of its name, lower-cased) is one of the
// list's, as a whole: a name without extension never is.
bool AcceptsDroppedFile(const std::string& FileName);

}  // namespace plv
