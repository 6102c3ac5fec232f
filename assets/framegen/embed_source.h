#pragma once

#include <string>
#include <vector>

namespace framegen {

// Writes a C++ source that holds the files as byte arrays, for the program to carry its pictures
// inside it: the table ArtworkFiles() of src/dialogs/artwork_files.h, one entry per file under
// its file name.
void WriteEmbeddedFiles(const std::string& source_path, const std::string& folder, const std::vector<std::string>& names);

}  // namespace framegen
