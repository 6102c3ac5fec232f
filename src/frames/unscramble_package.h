#pragma once

#include <chrono>
#include <string>

namespace plv {

// Writes the archive of a frame package, unscrambled, to target_file (replacing an existing file).
// Returns false, creating nothing, when the file does not start with the package signature; the
// size field and the usable flag are not examined. The package is read in blocks through a fixed
// buffer, never held whole. Input/output errors raise plv::Error after both files are closed; a
// target file left half-written by such an error is deleted.
bool UnscramblePackage(const std::string& package_file, const std::string& target_file);

// Unscrambles a package into a temporary archive in the package's own folder, named after the
// local time as "yymmddhhnnsszzz.tmp". Returns that name, or empty text when the file is not a
// package. The caller deletes the file.
std::string UnscrambleToTempArchive(const std::string& package_file);

// The temporary archive name that UnscrambleToTempArchive uses at the given moment.
std::string TempArchiveName(const std::string& package_file, std::chrono::system_clock::time_point now);

}  // namespace plv
