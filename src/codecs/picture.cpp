/*
 * Fills the picture holder from a file through the shared format registry.
 */
#include "codecs/picture.h"

#include "codecs/picture_formats.h"

namespace plv {

void TPicture::LoadFromFile(const std::string& file_name) { graphic_ = PictureFormats().LoadFromFile(file_name); }

}  // namespace plv
