/*
 * Pairs each bundled frame's package folder name with the function that draws it.
 */
#include "frames.h"

#include "frame_parts.h"

namespace framegen {

std::vector<FrameDesign> BundledFrames() {
  return {
      {"Gilded-Baroque", GildedBaroque},
      {"Dark-Walnut", DarkWalnut},
      {"Golden-Heart", GoldenHeart},
      {"Oval-Cameo", OvalCameo},
      {"White-Mat", WhiteMat},
      {"Porthole", Porthole},
  };
}

}  // namespace framegen
