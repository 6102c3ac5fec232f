#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "codecs/graphic.h"

namespace plv {

// A picture file the program carries inside it: drawn by assets/framegen at build time and
// compiled in as data (the generated artwork_files_data.cpp).
struct TArtworkFile {
  std::string_view Name;
  std::span<const std::uint8_t> Data;
};

// Every carried file: the four tips pictures and the maker's logo (GIF), the program's icon (PNG).
std::span<const TArtworkFile> ArtworkFiles();

// The bytes of the file of that name; empty when there is none.
std::span<const std::uint8_t> ArtworkFile(std::string_view name);

// A carried GIF picture, decoded by the decoder that the codec registry names "GIF"; raises the
// decoder's error.
std::unique_ptr<TGraphic> DecodeArtworkGif(std::string_view name);

// The names.
inline constexpr std::string_view kTipsLeftButtonGif = "tips-left-button.gif";
inline constexpr std::string_view kTipsRightButtonGif = "tips-right-button.gif";
inline constexpr std::string_view kTipsShiftLeftButtonGif = "tips-shift-left-button.gif";
inline constexpr std::string_view kTipsCtrlLeftButtonGif = "tips-ctrl-left-button.gif";
inline constexpr std::string_view kMakerLogoGif = "maker-logo.gif";
inline constexpr std::string_view kProgramIconPng = "app-icon-32.png";

}  // namespace plv
