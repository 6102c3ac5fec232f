// plv: the command-line tool for frame authors and for checking the program's decoders.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "commands.h"

namespace plv::tool {

namespace {

// Lists every command from kCommands as "plv NAME SYNOPSIS"; callers send the list to stderr on
// errors and to stdout when help is asked for.
void PrintUsage(std::FILE* out) {
  std::fprintf(out, "Usage: plv COMMAND [ARGS...]\n\nCommands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  plv %s %s\n", c.name, c.synopsis);
  std::fprintf(out, "\n\"plv help COMMAND\" describes one command. Exit status: 0 success, 1 failure, 2 usage error.\n");
}

// Exact, case-sensitive match; unlike CommandNamed, it returns nullptr for an unknown name, which
// Main turns into a usage error.
const Command* FindCommand(const std::string& name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

}  // namespace

int Fail(const std::string& message) {
  std::fprintf(stderr, "plv: %s\n", message.c_str());
  return kFailure;
}

int UsageError(const Command& command, const std::string& message) {
  std::fprintf(stderr, "plv %s: %s\nUsage: plv %s %s\n", command.name, message.c_str(), command.name,
               command.synopsis);
  return kUsageError;
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kUsageError;
  }
  const std::string name = argv[1];
  if (name == "-h" || name == "--help" || name == "help") {
    // "plv help pack" prints pack's full help, while "plv help" alone or with an unknown name
    // prints the general list; both exit with 0.
    if (argc >= 3) {
      if (const Command* c = FindCommand(argv[2])) {
        std::printf("Usage: plv %s %s\n\n%s\n", c->name, c->synopsis, c->help);
        return kSuccess;
      }
    }
    PrintUsage(stdout);
    return kSuccess;
  }
  const Command* command = FindCommand(name);
  if (command == nullptr) {
    std::fprintf(stderr, "plv: unknown command \"%s\"\n\n", name.c_str());
    PrintUsage(stderr);
    return kUsageError;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  // A help flag anywhere among the arguments is answered before the command runs, so "plv render
  // a.plv out.png --help" shows render's help and writes nothing.
  for (const std::string& a : args) {
    if (a == "-h" || a == "--help") {
      std::printf("Usage: plv %s %s\n\n%s\n", command->name, command->synopsis, command->help);
      return kSuccess;
    }
  }
  // An exception derived from std::exception that escapes a command becomes "plv: MESSAGE" and
  // exit status 1.
  try {
    return command->run(args);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace plv::tool

int main(int argc, char** argv) { return plv::tool::Main(argc, argv); }
