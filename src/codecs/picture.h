#pragma once

#include <memory>
#include <string>

#include "codecs/graphic.h"

namespace plv {

// The picture holder: owns one decoded picture, loaded from a file through the format registry.
class TPicture {
 public:
  // Decodes the file by its extension; on failure raises and keeps the picture it had.
  void LoadFromFile(const std::string& file_name);

  const TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

 private:
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace plv
