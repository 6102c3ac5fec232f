#pragma once

#include <functional>

namespace plv {

// The size of the primary display in pixels; its origin is (0, 0).
struct TScreenSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TScreenSize&, const TScreenSize&) = default;
};

// Read afresh at each call from the source the program sets (its window system); 0 x 0 until one
// is set.
TScreenSize PrimaryScreenSize();
void SetPrimaryScreenSource(std::function<TScreenSize()> source);

}  // namespace plv
