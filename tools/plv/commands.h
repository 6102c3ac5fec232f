/*
 * Declares each sub-command's run function and gathers them in kCommands, the one table from which
 * main looks up commands by exact name and prints both the usage list and each command's help.
 * Each entry pairs a name with its synopsis, help text and run function, and the int that function
 * returns becomes the process exit status. The table's order is the order of the usage list. Its
 * first entry, version, is the one RunVersion passes to UsageError and the one CommandNamed falls
 * back to.
 */
#pragma once

#include <array>
#include <string_view>

#include "command.h"

namespace plv::tool {

// Each command lives in cmd_NAME.cpp.
int RunVersion(const std::vector<std::string>& args);
// Each run function receives only the words after the command's name: "plv pack DIR -o x.plv"
// gives {"DIR", "-o", "x.plv"}.
int RunPack(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunExtract(const std::vector<std::string>& args);
int RunDecode(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);
int RunInstall(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);

// The element type and the count of eight are deduced from the initialisers. The help strings are
// adjacent literals that the compiler joins, and their "\n" breaks them into the lines that "plv
// help NAME" prints under "Usage: plv NAME SYNOPSIS". Because the version entry's synopsis is
// empty, its usage line is "plv version " with a trailing space. Names must stay distinct, since
// both lookups return the first entry whose name matches.
inline constexpr std::array kCommands = {
    Command{"version", "", "Prints the version of the tool and of the program it belongs to.", RunVersion},
    Command{"pack", "DIR [-o OUT.plv] [--name \"Display Name\"] [--allow-missing] [--force]",
            "Builds a frame package from the pictures in DIR: the outline Fo, and the layers Sh (shadow on the\n"
            "picture), Gs (glass sheen) and Fr (the frame), each with its alpha mask Sht, Gst, Frt. Each is\n"
            "NAME.bmp or NAME.png (letter case does not matter). BMP files are stored byte for byte, PNG files as\n"
            "24-bit BMP entries (their alpha channel is dropped: the masks give the alpha). A mask's intensity\n"
            "becomes its layer's alpha; in the outline every pixel of the top-left pixel's colour is cut away.\n\n"
            "  -o, --output FILE  the package to write; by default the display name with spaces as \"-\" and\n"
            "                     \".plv\", in the current folder\n"
            "  --name NAME        the display name (default: the folder's name); the program lists a package\n"
            "                     under its file name with \"-\" as spaces and every word capitalised\n"
            "  --allow-missing    pack even when some of the seven pictures are missing (with a warning)\n"
            "  -f, --force        replace an existing package\n\n"
            "Exit status: 0 written, 1 failed (nothing is written), 2 usage error.",
            RunPack},
    Command{"check", "FILE...",
            "Checks package files as the program does: the header (not a package, valid, or refused by its\n"
            "usable flag), then lists every entry with its size, how it is stored and encrypted, and the size\n"
            "of its bitmap, extracting each one with the package password, and names the missing ones. An\n"
            "entry that cannot be extracted is named with the reason: missing entry, wrong password, damaged\n"
            "archive, declared size too large, unsupported method.\n\n"
            "Exit status: 0 when every file is a valid, usable package whose entries all extract and that has\n"
            "an outline; 1 otherwise; 2 usage error.",
            RunCheck},
    Command{"extract", "FILE DIR [--force]",
            "Writes every entry of the package FILE into the folder DIR (created when missing), byte for byte.\n"
            "Entries whose names are not plain file names are skipped; existing files are kept unless --force.\n\n"
            "Exit status: 0 all entries written, 1 a failure, 2 usage error.",
            RunExtract},
    Command{"decode", "IN OUT",
            "Decodes the picture file IN exactly as the program loads a picture (by its extension) and\n"
            "writes the 32-bit result to OUT: as PNG when OUT ends in .png, else as PAM (P7, RGB_ALPHA,\n"
            "MAXVAL 255, rows top to bottom). On failure prints the error's text on stderr; exit 1.",
            RunDecode},
    Command{"render", "PACKAGE OUT [--mask MASK.pbm] [--picture FILE] [--zoom W] [--percent PX,PY] [--anchor X,Y] [--bw]",
            "Composes the frame window exactly as the program shows it once the picture has faded in (without\n"
            "--picture: with no picture, black in the opening) and writes the window-sized picture to OUT: as\n"
            "PNG when OUT ends in .png, else as PAM (P7, RGB_ALPHA, the composed alpha bytes as they are). The\n"
            "window shows the colour channels only.\n\n"
            "  --mask FILE      also writes the window's shape as a PBM (P4): 1 where the pixel is part of the\n"
            "                   window, 0 where the outline cuts it away\n"
            "  --picture FILE   the picture in the frame, loaded as the program loads its stored picture\n"
            "  --zoom W         its displayed width in pixels, limited to 64 .. 4096 (default 128)\n"
            "  --percent PX,PY  the anchor inside the picture, in percent of its width and height (default\n"
            "                   50,50: its centre)\n"
            "  --anchor X,Y     the window point where the anchor lies (default: the window's centre)\n"
            "  --bw             the picture in grey, as \"Black && White\" shows it\n"
            "Numbers are written with a decimal point; the settings \"S\", \"L\", \"R\", \"X\", \"Y\" are these\n"
            "values as the program stores them.\n\n"
            "Exit status: 0 written, 1 failed, 2 usage error.",
            RunRender},
    Command{"install", "FILE.plv...",
            "Copies frame packages into the user's Frames folder\n"
            "($XDG_DATA_HOME/Corvantix/Pale Lumen Vista/Frames/), where the program lists them at its next\n"
            "start. Each package is checked first as the program checks it; it is stored under its frame\n"
            "name as the program's own install does (\"Sunny-Beach[2].plv\" becomes \"Sunny-Beach.plv\"),\n"
            "replacing a package of that name.\n\n"
            "Exit status: 0 all installed, 1 a package was not installed, 2 usage error.",
            RunInstall},
    Command{"import", "IN [OUT.jpg]",
            "Imports the picture file IN exactly as the program imports a picture chosen with \"Browse...\" or\n"
            "dropped on the frame: decoded by its extension, a JPEG turned upright by its Exif orientation,\n"
            "shrunk so that neither side exceeds 800 pixels (linear filter), and stored as a JPEG of quality\n"
            "85. OUT is replaced at once: a failure leaves an existing OUT as it was.\n"
            "Without OUT the picture becomes your frame picture: it is stored in the program's Images folder\n"
            "and named in the settings (\"P\"); the program shows it at its next start, filling the window\n"
            "until you move or zoom it. The stored file's path is printed.\n\n"
            "Exit status: 0 written, 1 failed (nothing written), 2 usage error.",
            RunImport},
};

// The command of the given name (every cmd_NAME.cpp asks for its own).
inline const Command& CommandNamed(const char* name) {
  // A linear scan; wrapping the entry's name in a string_view makes == compare the characters
  // rather than the two pointers.
  for (const Command& c : kCommands) {
    if (std::string_view(c.name) == name) return c;
  }
  // An unmatched name yields the version entry instead of an error, so a caller always gets a
  // usable entry, and a name absent from the table gets version's usage text.
  return kCommands[0];
}

}  // namespace plv::tool
