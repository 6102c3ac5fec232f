#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plv {

// The program-wide identity and folders, fixed once at start-up before the main window exists.
// Every folder ends in exactly one separator ("\" on Windows, "/" on Linux).

// Fixes ExecutableFile, AppTitle and AppFolder from the running executable's full path.
void SetProgramIdentity(const std::string& executable_path);

// Fixes AppDataFolder (the roaming data folder + "Corvantix/Pale Lumen Vista/"), creates it with
// every missing folder above it, and fixes FramesFolder and ImagesFolder below it (they are not
// created here). Returns false when the folder cannot be created or the system names no roaming
// data folder at all (a relative folder would depend on the working folder of the moment).
bool EstablishAppDataFolder();

const std::string& ExecutableFile();
const std::string& AppTitle();
const std::string& AppFolder();
const std::string& AppDataFolder();
const std::string& FramesFolder();
const std::string& ImagesFolder();

// The program's command-line arguments after its own name, fixed at start-up.
void SetProgramArguments(std::vector<std::string> arguments);
// The argument at index, counted from 1; empty when there is none.
std::string ParamStr(int index);
int ParamCount();

// The executable's file name cut before its first ".", every character after the first in lower
// case: "PaleLumenVista" gives "Palelumenvista".
std::string AppTitleOf(std::string_view executable_path);

}  // namespace plv
