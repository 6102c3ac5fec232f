#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_folders.h"
#include "app/settings.h"
#include "platform/screen.h"
#include "support/temp_home.h"
#include "window/message_box.h"

namespace plv::test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "PaleLumenVista";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A fresh home with the program folders, the offscreen screen as the primary screen, and message
// boxes collected instead of shown.
class DialogTest : public testing::Test {
 protected:
  static constexpr const char* kExecutable = "/opt/Pale Lumen Vista/PaleLumenVista";

  void SetUp() override {
    App();
    ASSERT_TRUE(EstablishAppDataFolder());
    SetProgramIdentity(kExecutable);
    SetProgramArguments({});
    SetPrimaryScreenSource([] {
      const QRect g = QGuiApplication::primaryScreen()->geometry();
      return TScreenSize{g.width(), g.height()};
    });
    SetMessageSink([this](MessageKind, const std::string&, const std::string& text) { messages_.push_back(text); });
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    SetPrimaryScreenSource(nullptr);
  }

  static std::string MsgTips() { return ReadRegString(SettingsKey, "MsgTips"); }
  static bool MsgTipsStored() {
    return ReadFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Corvantix/Pale Lumen Vista/user.reg")
               .find("\"MsgTips\"") != std::string::npos;
  }

  TempHome home_;
  std::vector<std::string> messages_;
};

}  // namespace plv::test
