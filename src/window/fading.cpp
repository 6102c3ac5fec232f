#include "window/fading.h"

#include <utility>

#include "picture/placement.h"
#include "raster/image32.h"

namespace plv {

namespace {

constexpr std::uint32_t kFadeInStep = 8;
constexpr std::uint32_t kFadeOutStep = 4;
constexpr std::uint32_t kOpaque = 255;

}  // namespace

// ---- TFadeTimer

TFadeTimer::TFadeTimer(std::function<bool()> CanTick, std::function<void()> OnTimer)
    : can_tick_(std::move(CanTick)) {
  timer_.setInterval(kIntervalMs);
  QObject::connect(&timer_, &QTimer::timeout, std::move(OnTimer));
}

void TFadeTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Reconsider();
}

void TFadeTimer::Reconsider() {
  const bool run = enabled_ && can_tick_();
  if (run && !timer_.isActive()) timer_.start();
  if (!run && timer_.isActive()) timer_.stop();
}

// ---- TPictureFade

TPictureFade::TPictureFade(TImage32& view, std::function<void()> OnFadedOut)
    : TimFadeIn([this] { return PicturePresent(); }, [this] { TimFadeInTimer(); }),
      TimFadeOut([this] { return PicturePresent(); }, [this] { TimFadeOutTimer(); }),
      view_(view),
      on_faded_out_(std::move(OnFadedOut)) {
  // Every change of the layers (a frame load, a picture loaded into layer 0) reaches the view's
  // change notification: the timers wake when the picture appears and sleep when it goes.
  view_.OnChange = [this, earlier = std::move(view_.OnChange)](TImage32& sender) {
    if (earlier) earlier(sender);
    Reconsider();
  };
}

TPictureFade::~TPictureFade() { view_.OnChange = nullptr; }

bool TPictureFade::PicturePresent() const {
  const TBitmapLayer* picture = plv::PictureLayer(view_);
  return picture != nullptr && !picture->Bitmap().Empty();
}

TBitmapLayer& TPictureFade::PictureLayer() const { return *plv::PictureLayer(view_); }

void TPictureFade::Reconsider() {
  TimFadeIn.Reconsider();
  TimFadeOut.Reconsider();
}

void TPictureFade::TimFadeInTimer() {
  if (!PicturePresent()) return;
  TBitmapLayer& picture = PictureLayer();
  const std::uint32_t alpha = picture.Bitmap().MasterAlpha();
  if (alpha < kOpaque - kFadeInStep) {
    picture.SetMasterAlpha(alpha + kFadeInStep);
    return;
  }
  // The last step lands on 255 exactly: 248 does not overshoot to 256.
  TimFadeIn.SetEnabled(false);
  picture.SetMasterAlpha(kOpaque);
}

void TPictureFade::TimFadeOutTimer() {
  if (!PicturePresent()) return;
  TBitmapLayer& picture = PictureLayer();
  const std::uint32_t alpha = picture.Bitmap().MasterAlpha();
  if (alpha > kFadeOutStep) {
    picture.SetMasterAlpha(alpha - kFadeOutStep);
    return;
  }
  // From 4 or less straight to 0: the master alpha never wraps below 0.
  TimFadeOut.SetEnabled(false);
  picture.SetMasterAlpha(0);
  if (on_faded_out_) on_faded_out_();
}

void TPictureFade::FadeOutAndHide() {
  if (PicturePresent()) {
    TimFadeOut.SetEnabled(true);
    return;
  }
  if (on_faded_out_) on_faded_out_();
}

void TPictureFade::DisableFadingOut() {
  TimFadeOut.SetEnabled(false);
  TimFadeIn.SetEnabled(true);
}

void TPictureFade::DisableBoth() {
  TimFadeIn.SetEnabled(false);
  TimFadeOut.SetEnabled(false);
}

}  // namespace plv
