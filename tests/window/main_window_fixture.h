/*
 * Sets up the ground each main-window test runs on: one QApplication for the whole process, a
 * temporary home holding the program folders, the offscreen screen standing in as the primary
 * screen, and message boxes caught in a list instead of shown. SetUp wires these hooks into the
 * program and TearDown unhooks them before the fixture is destroyed, since the message hook
 * captures the fixture. The helpers install frame packages into the Frames folder, read stored
 * settings, walk the context menus by caption and Tag, list leftover temporary archives, and reach
 * a window's layers.
 */
#pragma once

// The main window's offscreen test fixture: a fresh home with the program folders, the offscreen
// screen as the primary screen, message boxes collected instead of shown.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <dirent.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/platform_services.h"
#include "app/program_folders.h"
#include "app/settings.h"
#include "platform/file_ops.h"
#include "platform/screen.h"
#include "raster/image32.h"
#include "support/frame_packages.h"
#include "support/temp_home.h"
#include "window/context_menu.h"
#include "picture/image32_widget.h"
#include "window/main_window.h"
#include "window/message_box.h"

namespace plv::test {

inline QApplication& App() {
  // QApplication keeps references to argc and argv for its whole life, so they are statics rather
  // than locals.
  static int argc = 1;
  static char name[] = "PaleLumenVista";
  static char* argv[] = {name, nullptr};
  // Made once with new and never deleted: every test in the process shares this one application.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A fixed path set as the program's identity; the Run-at-start-up tests compare stored values
// against it, quoted.
inline constexpr const char* kExecutable = "/opt/Pale Lumen Vista/PaleLumenVista";

struct Message {
  MessageKind kind;
  std::string caption;
  std::string text;
};

// A fresh home with the program folders in it, the offscreen screen (800 x 800) as the primary
// screen, and message boxes collected instead of shown.
class MainWindow : public testing::Test {
 public:
  // The application exists before a fixture's own windows are made.
  MainWindow() { App(); }

  static bool MenuItemChecked(const TfrmMain& form, const char* name) { return form.MenuItem(name)->isChecked(); }

 protected:
  void SetUp() override {
    App();
    // An ASSERT in SetUp stops the test there when the data folder cannot be made.
    ASSERT_TRUE(EstablishAppDataFolder());
    SetProgramIdentity(kExecutable);
    SetProgramArguments({});
    // The size is read from Qt on every call, so it follows the offscreen screen (800 x 800).
    SetPrimaryScreenSource([] {
      const QRect g = QGuiApplication::primaryScreen()->geometry();
      return TScreenSize{g.width(), g.height()};
    });
    // Captures this, which is why TearDown has to clear the sink before the fixture goes away.
    SetMessageSink([this](MessageKind kind, const std::string& caption, const std::string& text) {
      messages_.push_back({kind, caption, text});
    });
  }
  void TearDown() override {
    // Both hooks are cleared so no later test calls into a destroyed fixture.
    SetMessageSink(nullptr);
    SetPrimaryScreenSource(nullptr);
  }

  void Install(const std::string& name, const test::FrameEntries& entries, bool usable = true) {
    MakeFolders(FramesFolder());
    // usable = false writes a package that the frame scan refuses.
    test::WriteFramePackage(FramesFolder() + name, entries, usable);
  }
  static std::string Setting(const char* name) { return ReadRegString(SettingsKey, name); }

  static std::vector<std::string> Captions(const QMenu& menu) {
    std::vector<std::string> captions;
    for (const QAction* item : menu.actions()) captions.push_back(CaptionOf(item));
    return captions;
  }
  static QAction* CheckedFrame(const TfrmMain& form) {
    for (QAction* item : form.FrameMenu().actions()) {
      // Tag 1 marks the frame part of the Frame menu, its separator included; a separator is never
      // checked and has caption "-", so only real frame items can match.
      if (TagOf(item) == 1 && item->isChecked()) return item;
    }
    return nullptr;
  }
  static QAction* FrameItem(const TfrmMain& form, const std::string& caption) {
    for (QAction* item : form.FrameMenu().actions()) {
      if (TagOf(item) == 1 && CaptionOf(item) == caption) return item;
    }
    return nullptr;
  }
  static std::vector<std::string> TempArchives() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(FramesFolder().c_str())) {
      while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // The length test leaves out a name that is only ".tmp".
        if (name.size() > 4 && name.ends_with(".tmp")) names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }
  static TBitmapLayer& Layer(TfrmMain& form, int index) {
    // Assumes the layer at that index is a bitmap layer, as every layer of a frame load is.
    return static_cast<TBitmapLayer&>(form.Image321().View().Layers().Items(index));
  }

  TempHome home_;
  std::vector<Message> messages_;
};

}  // namespace plv::test
