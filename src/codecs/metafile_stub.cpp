// Stands in for the metafile decoders until they are merged; remove this file then.
#include "codecs/metafile.h"

#include "platform/error.h"

namespace plv {

std::unique_ptr<TGraphic> DecodeWmf(std::span<const std::uint8_t>) { throw Error("Metafile is not valid"); }
std::unique_ptr<TGraphic> DecodeEmf(std::span<const std::uint8_t>) { throw Error("Metafile is not valid"); }

}  // namespace plv
