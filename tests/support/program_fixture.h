#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_folders.h"
#include "platform/screen.h"
#include "support/temp_home.h"
#include "window/message_box.h"

namespace plv::test {

// The one application object of an offscreen test program.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "PaleLumenVista";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

inline constexpr const char* kExecutable = "/opt/Pale Lumen Vista/PaleLumenVista";

struct Message {
  MessageKind kind;
  std::string caption;
  std::string text;
};

// A fresh home with the program folders in it, the offscreen screen (800 x 800) as the primary
// screen, and message boxes collected instead of shown.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(EstablishAppDataFolder());
    SetProgramIdentity(kExecutable);
    SetProgramArguments({});
    SetPrimaryScreenSource([] {
      const QRect g = QGuiApplication::primaryScreen()->geometry();
      return TScreenSize{g.width(), g.height()};
    });
    SetMessageSink([this](MessageKind kind, const std::string& caption, const std::string& text) {
      messages_.push_back({kind, caption, text});
    });
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    SetPrimaryScreenSource(nullptr);
  }

  TempHome home_;
  std::vector<Message> messages_;
};

}  // namespace plv::test
