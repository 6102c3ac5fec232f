#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "app/settings.h"
#include "window/main_window_fixture.h"

namespace plv::test {

// The main window's fixture (a fresh home, program folders, messages collected), and the setting
// the tips window keeps.
class DialogTest : public MainWindow {
 protected:
  static std::string MsgTips() { return ReadRegString(SettingsKey, "MsgTips"); }
  bool MsgTipsAbsent() const { return ReadFile(home_.UserStore()).find("\"MsgTips\"") == std::string::npos; }
};

// Where a window's layout puts an element, and what it says.
struct LayoutRow {
  const char* name;
  int left, top, width, height;  // width and height 0: sized to its text
  const char* text;              // nullptr: not checked here
};

// Each element is at its place, of its size where the row gives one, and a label or a button says
// the row's text.
inline void ExpectLayout(const QWidget& window, std::span<const LayoutRow> rows) {
  for (const LayoutRow& r : rows) {
    SCOPED_TRACE(r.name);
    const QWidget* w = window.findChild<QWidget*>(QLatin1String(r.name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pos(), QPoint(r.left, r.top));
    if (r.width > 0) {
      EXPECT_EQ(w->size(), QSize(r.width, r.height));
    }
    if (r.text == nullptr) continue;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      EXPECT_EQ(label->text().toStdString(), r.text);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      EXPECT_EQ(button->text().toStdString(), r.text);
    }
  }
}

// Every line of the label's text is at most width pixels wide, and all lines together at most
// height high.
inline void ExpectTextFits(const QLabel& label, int width, int height) {
  const QFontMetrics metrics(label.font());
  const QStringList lines = label.text().split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    EXPECT_LE(metrics.horizontalAdvance(line), width) << label.objectName().toStdString() << ": " << line.toStdString();
  }
  EXPECT_LE(static_cast<int>(lines.size()) * metrics.lineSpacing(), height) << label.objectName().toStdString();
}

}  // namespace plv::test
