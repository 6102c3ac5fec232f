#include "window/fading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "window/application_windows.h"
#include "window/main_window_fixture.h"

namespace plv {
namespace {

using Alphas = std::vector<std::uint32_t>;

// The main window with a frame, its picture layer made by the run's first frame load (master
// alpha 0), and the fade-in started by FormCreate. Ticks are driven by hand: one period runs the
// tick of each enabled timer, the fade-in's first.
class Fading : public test::MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    Install("A-frame.plv", test::SimpleFrame(40, 30));
    form_.FormCreate();
  }

  TPictureFade& Fade() { return form_.Fading(); }
  TBitmapLayer& Picture() { return Layer(form_, 0); }
  std::uint32_t Alpha() { return Picture().Bitmap().MasterAlpha(); }
  void GivePicture() {
    Picture().Bitmap().SetSize(8, 6);
    Picture().Bitmap().Clear(0xFFFFFFFF);
  }

  void Period() {
    const bool in = Fade().TimFadeIn.Enabled();
    const bool out = Fade().TimFadeOut.Enabled();
    if (in) Fade().TimFadeInTimer();
    if (out) Fade().TimFadeOutTimer();
  }
  // Periods while either timer is enabled (at most 200), with the master alpha after each.
  Alphas RunFades() {
    Alphas seen;
    while ((Fade().TimFadeIn.Enabled() || Fade().TimFadeOut.Enabled()) && seen.size() < 200) {
      Period();
      seen.push_back(Alpha());
    }
    return seen;
  }
  void Click() {
    QWidget& view = form_.Image321();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(20, 15), QPointF(view.mapToGlobal(QPoint(20, 15))), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&view, &e);
    }
  }

  TfrmMain form_;
};

// 8, 16, ..., 248, then 255: the fade-in from 0.
Alphas FadeInFromZero() {
  Alphas a;
  for (std::uint32_t v = 8; v <= 248; v += 8) a.push_back(v);
  a.push_back(255);
  return a;
}

// 251, 247, ..., 7, 3, then 0: the fade-out from 255.
Alphas FadeOutFromOpaque() {
  Alphas a;
  for (std::uint32_t v = 251; v >= 3 && v <= 251; v -= 4) a.push_back(v);
  a.push_back(0);
  return a;
}

TEST_F(Fading, InIn32TicksOutIn64ThenHiddenAndBackFadingIn) {
  ASSERT_EQ(Alpha(), 0u);
  EXPECT_TRUE(Fade().TimFadeIn.Enabled());
  Period();
  EXPECT_EQ(Alpha(), 0u) << "without a picture a tick does nothing";
  EXPECT_TRUE(Fade().TimFadeIn.Enabled());

  GivePicture();
  const Alphas in = RunFades();
  EXPECT_EQ(in.size(), 32u);
  EXPECT_EQ(in, FadeInFromZero());

  form_.MenuItem("mniHideToTry")->trigger();
  EXPECT_TRUE(Fade().TimFadeOut.Enabled());
  Alphas out;
  while (Fade().TimFadeOut.Enabled() && out.size() < 200) {
    EXPECT_TRUE(form_.isVisible()) << "hidden after " << out.size() << " ticks";
    Period();
    out.push_back(Alpha());
  }
  EXPECT_EQ(out.size(), 64u);
  EXPECT_EQ(out, FadeOutFromOpaque());
  EXPECT_FALSE(form_.isVisible());
  EXPECT_TRUE(form_.ApplicationWindows().Minimized());

  form_.ShowApplication();
  EXPECT_TRUE(form_.isVisible());
  EXPECT_EQ(RunFades(), FadeInFromZero()) << "the picture left at 0 fades in again";
}

TEST_F(Fading, CloseWhileFadingInClimbsToTheTopThenFallsAndHides) {
  GivePicture();
  for (int i = 0; i < 5; ++i) Period();
  ASSERT_EQ(Alpha(), 40u);
  form_.mniHideToTryClick(nullptr);
  EXPECT_TRUE(Fade().TimFadeIn.Enabled()) << "Close leaves the fade-in alone";
  const Alphas seen = RunFades();
  ASSERT_FALSE(seen.empty());
  std::size_t top = 0;
  while (top + 1 < seen.size() && seen[top + 1] > seen[top]) ++top;
  // +8 - 4 per period up to 248; then the fade-in ends at 255 and the fade-out takes its 4.
  EXPECT_EQ(seen[top], 251u);
  EXPECT_EQ(seen[top - 1], 248u);
  for (std::size_t i = top; i + 1 < seen.size(); ++i) EXPECT_LT(seen[i + 1], seen[i]) << "after " << i;
  EXPECT_EQ(seen.back(), 0u);
  EXPECT_FALSE(Fade().TimFadeIn.Enabled());
  EXPECT_FALSE(form_.isVisible());
}

// A click on the picture and opening the context menu each stop a fade-out where it is.
TEST_F(Fading, AClickOrTheMenuDuringAFadeOutTurnsItBack) {
  GivePicture();
  RunFades();
  for (const std::string gesture : {"click", "menu"}) {
    SCOPED_TRACE(gesture);
    ASSERT_EQ(Alpha(), 255u);
    form_.mniHideToTryClick(nullptr);
    for (int i = 0; i < 10; ++i) Period();
    ASSERT_EQ(Alpha(), 215u);
    if (gesture == "click") {
      Click();
    } else {
      form_.PopUpMenu1().popup(form_.mapToGlobal(QPoint(20, 15)));
      form_.PopUpMenu1().hide();
    }
    EXPECT_FALSE(Fade().TimFadeOut.Enabled());
    EXPECT_TRUE(Fade().TimFadeIn.Enabled());
    EXPECT_EQ(RunFades(), (Alphas{223, 231, 239, 247, 255}));
    EXPECT_TRUE(form_.isVisible());
  }
  // With nothing fading the menu's fade-in stops at its first tick, changing nothing.
  form_.PopUpMenu1().popup(form_.mapToGlobal(QPoint(20, 15)));
  form_.PopUpMenu1().hide();
  EXPECT_EQ(RunFades(), (Alphas{255}));
}

TEST_F(Fading, CloseWithoutAPictureHidesAtOnce) {
  form_.mniHideToTryClick(nullptr);
  EXPECT_FALSE(form_.isVisible());
  EXPECT_FALSE(Fade().TimFadeOut.Enabled());
}

// Idle costs nothing: the platform timers run only while a tick can change the picture.
TEST_F(Fading, ThePlatformTimersRunOnlyWhileATickCanChangeThePicture) {
  EXPECT_TRUE(Fade().TimFadeIn.Enabled());
  EXPECT_FALSE(Fade().TimFadeIn.Ticking()) << "no picture yet";

  GivePicture();
  EXPECT_TRUE(Fade().TimFadeIn.Ticking()) << "the picture arrived";
  // The real timers carry the fade to its end.
  QElapsedTimer clock;
  clock.start();
  while (Fade().TimFadeIn.Enabled() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(Alpha(), 255u);
  EXPECT_FALSE(Fade().TimFadeIn.Ticking());
  EXPECT_FALSE(Fade().TimFadeOut.Ticking());

  // A frame load while fading: the new layer is empty until its picture comes.
  form_.mniHideToTryClick(nullptr);
  EXPECT_TRUE(Fade().TimFadeOut.Ticking());
  form_.LoadFrame("A Frame");
  EXPECT_TRUE(Fade().TimFadeOut.Enabled());
  EXPECT_FALSE(Fade().TimFadeOut.Ticking());
  GivePicture();
  EXPECT_TRUE(Fade().TimFadeOut.Ticking());
  EXPECT_EQ(Alpha(), 255u) << "a later frame's picture starts opaque";
}

TEST_F(Fading, CloserStopsBothTimers) {
  GivePicture();
  form_.mniHideToTryClick(nullptr);
  form_.Closer();
  EXPECT_FALSE(Fade().TimFadeIn.Enabled());
  EXPECT_FALSE(Fade().TimFadeOut.Enabled());
  EXPECT_FALSE(Fade().TimFadeIn.Ticking());
  EXPECT_FALSE(form_.isVisible());
}

}  // namespace
}  // namespace plv
