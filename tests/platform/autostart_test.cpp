#include <gtest/gtest.h>

#include "platform/autostart.h"

namespace plv {
namespace {

TEST(Autostart, ExecLinesQuoteAndEscapeAsDesktopEntriesRequire) {
  const struct {
    const char* command_line;
    const char* exec;
  } cases[] = {
      {"\"/opt/My Apps/PaleLumenVista\"", "\"/opt/My Apps/PaleLumenVista\""},
      {"/usr/bin/PaleLumenVista", "/usr/bin/PaleLumenVista"},
      {"\"/usr/bin/PaleLumenVista\"", "\"/usr/bin/PaleLumenVista\""},
      {"/x/p SHP/a.plv", "/x/p SHP/a.plv"},
      {"\"/x/50%/p\"", "\"/x/50%%/p\""},
      {"\"/x/$y/p\"", "\"/x/\\\\$y/p\""},            // \$ in the Exec, its backslash doubled in the file
      {"\"/x/a\\b\"", "\"/x/a\\\\\\\\b\""},          // \\ in the Exec, each doubled in the file
      {"/x/it's", "\"/x/it's\""},
      {"/x/p \"\"", "/x/p \"\""},
      {"  /x/p   -a  ", "/x/p -a"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExecFromCommandLine(c.command_line), c.exec) << c.command_line;
}

}  // namespace
}  // namespace plv
