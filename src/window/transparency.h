#pragma once

#include <cstdint>

class QAction;
class QMenu;
class QWidget;

namespace plv {

// A window drawn with one constant alpha over the desktop: the window's opacity, which a
// compositing manager shows (without one the window stays opaque). Once AlphaBlend is on, the
// window keeps its opacity setting for the rest of the run, even at 255.
class TWindowAlpha {
 public:
  explicit TWindowAlpha(QWidget& window) : window_(window) {}

  bool AlphaBlend() const { return alpha_blend_; }
  // Applies the opacity when the value changes; the same value does nothing.
  void SetAlphaBlend(bool on);
  std::uint8_t AlphaBlendValue() const { return alpha_blend_value_; }
  void SetAlphaBlendValue(std::uint8_t value);

 private:
  void Apply();

  QWidget& window_;
  bool alpha_blend_ = false;
  std::uint8_t alpha_blend_value_ = 255;
};

// A level of "Frame" > "Transparency" chosen: its check mark, "Trans" stored as the item's name,
// and the window's alpha from the item's Tag (errors of the last step are swallowed).
void ChooseTransparencyLevel(QAction& item, TWindowAlpha& window);

// The start-up step of the transparency submenu. With an OsVersionClass of 2 or below the submenu
// is greyed with its explanation and nothing is restored (nullptr). Otherwise it is enabled and
// the item to choose is returned: the level that "Trans" names (letter case aside), else "0%".
QAction* TransparencyLevelToRestore(const QMenu& popup_menu, int os_version_class);

}  // namespace plv
