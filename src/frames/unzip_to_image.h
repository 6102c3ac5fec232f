#pragma once

#include <cstddef>
#include <string>

#include "frames/unzip_failure.h"
#include "platform/memory_stream.h"

namespace plv {

// The one in-memory stream every extracted package entry is placed in. After a successful
// extraction it holds exactly the entry's bytes, read position at the start, until the next one.
TMemoryStream& EntryStream();

// Extracts the entry of the archive whose whole name equals entry_name, ignoring letter case (the
// first match wins; no wildcards), with the archive password, into EntryStream. Returns the number
// of bytes extracted; 0 for every failure (archive unreadable, entry absent or empty, wrong
// password, damaged data, an entry above 256 MiB), with nothing shown.
int UnzipToImage(const std::string& archive_file, const std::string& entry_name);

// The same with any password into any stream: the stream is emptied first and, on success, holds
// exactly the entry's bytes with the position at 0. Returns the entry's size, 0 on failure; then
// *failure (when given) tells why, for the frame author's tool.
std::size_t UnzipEntry(const std::string& archive_file, const std::string& entry_name, const std::string& password,
                       TMemoryStream& stream, TUnzipFailure* failure = nullptr);

}  // namespace plv
