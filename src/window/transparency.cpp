#include "window/transparency.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <string>

#include "app/settings.h"
#include "platform/ascii_case.h"
#include "window/context_menu.h"

namespace plv {

namespace {

constexpr const char* kLevelItems[] = {"mniTrans0", "mniTrans25", "mniTrans50", "mniTrans75"};
constexpr int kLowestClassWithTransparency = 3;

}  // namespace

void TWindowAlpha::SetAlphaBlend(bool on) {
  if (alpha_blend_ == on) return;
  alpha_blend_ = on;
  Apply();
}

void TWindowAlpha::SetAlphaBlendValue(std::uint8_t value) {
  if (alpha_blend_value_ == value) return;
  alpha_blend_value_ = value;
  Apply();
}

// Qt keeps the opacity and gives it again to a native window made later, so a level chosen before
// the window exists on screen takes effect when it does.
void TWindowAlpha::Apply() { window_.setWindowOpacity(alpha_blend_ ? alpha_blend_value_ / 255.0 : 1.0); }

void ChooseTransparencyLevel(QAction& item, TWindowAlpha& window) {
  SetItemChecked(&item);
  WriteRegString(SettingsKey, "Trans", item.objectName().toStdString());
  try {
    const int tag = TagOf(&item);
    window.SetAlphaBlend(tag > 0);
    window.SetAlphaBlendValue(static_cast<std::uint8_t>(tag & 0xFF));
  } catch (...) {
    // The check mark and the stored choice stay; a window that cannot take the level keeps its look.
  }
}

QAction* TransparencyLevelToRestore(const QMenu& popup_menu, int os_version_class) {
  QAction* submenu = FindMenuItem(popup_menu, "mniTransparency");
  if (os_version_class < kLowestClassWithTransparency) {
    submenu->setEnabled(false);
    submenu->setText(QStringLiteral("Transparency (Only WinXP or greater OS)"));
    return nullptr;
  }
  submenu->setEnabled(true);
  // The program stores only the names of the four levels; any other text restores "0%".
  const std::string stored = ReadRegString(SettingsKey, "Trans");
  for (const char* name : kLevelItems) {
    if (EqualIgnoringAsciiCase(stored, name)) return FindMenuItem(popup_menu, name);
  }
  return FindMenuItem(popup_menu, "mniTrans0");
}

}  // namespace plv
