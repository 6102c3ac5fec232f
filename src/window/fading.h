#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>

namespace plv {

class TBitmapLayer;
class TImage32;

// A timer of the main window as the program sees it: enabled or not, ticking every 10 ms while
// enabled. Underneath, the platform timer runs only while a tick can change something (the timer
// is enabled and CanTick says yes), so that a program at rest is woken by nothing. Whoever changes
// what CanTick looks at calls Reconsider.
class TFadeTimer {
 public:
  static constexpr int kIntervalMs = 10;

  TFadeTimer(std::function<bool()> CanTick, std::function<void()> OnTimer);

  bool Enabled() const { return enabled_; }
  // Enabling an enabled timer changes nothing: its period is not restarted. Disabling likewise.
  void SetEnabled(bool enabled);
  // Whether the platform timer runs, for the tests of a program at rest.
  bool Ticking() const { return timer_.isActive(); }
  void Reconsider();

 private:
  bool enabled_ = false;
  std::function<bool()> can_tick_;
  QTimer timer_;
};

// The picture's fade: the master alpha of the picture layer (layer 0 of the view) is the whole
// fade state, stepped by two timers. The fade-in adds 8 per tick and stops at 255; the fade-out
// takes 4 per tick and, at 0, stops and calls OnFadedOut (the application hides itself). Both
// timers only tick while the picture is present: a tick without one would do nothing.
class TPictureFade {
 public:
  // The view's change notification is taken over to notice the picture coming and going.
  TPictureFade(TImage32& view, std::function<void()> OnFadedOut);
  ~TPictureFade();
  TPictureFade(const TPictureFade&) = delete;
  TPictureFade& operator=(const TPictureFade&) = delete;

  TFadeTimer TimFadeIn;
  TFadeTimer TimFadeOut;

  // One fade-in step: +8 up to 247, then 255 and the timer stops.
  void TimFadeInTimer();
  // One fade-out step: -4 down to 5, then 0, the timer stops and OnFadedOut runs.
  void TimFadeOutTimer();

  // "Close": with a picture the fade-out starts (the fade-in is left as it is); without one
  // OnFadedOut runs at once. The picture comes back through the fade-in.
  void FadeOutAndHide();
  // Stops a fade-out where it is and fades back in to 255.
  void DisableFadingOut();
  // Both timers stop (at shutdown).
  void DisableBoth();

  // At least one layer, and layer 0 a bitmap layer whose bitmap is not empty.
  bool PicturePresent() const;

 private:
  TBitmapLayer& PictureLayer() const;
  void Reconsider();

  TImage32& view_;
  std::function<void()> on_faded_out_;
};

}  // namespace plv
