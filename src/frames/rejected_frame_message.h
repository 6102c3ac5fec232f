#pragma once

#include <string>

namespace plv {

// The information message for a frame package whose usable flag refuses it: four fixed pieces of
// 17, 7, 29 and 9 characters around the frame's display name and the product's name, on two
// lines (carriage return and line feed between them). The pieces are kept only in scrambled
// form and built with UnscrambleText.
std::string RejectedFrameMessage(const std::string& display_name);

}  // namespace plv
