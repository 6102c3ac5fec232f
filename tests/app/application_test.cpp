/*
 * Tests the central error handling: exceptions thrown from posted events, timers and guarded
 * start-up steps all reach a message sink, and WithFullStop punctuates the text shown. App()
 * builds one TApplication lazily and all tests share it, since Qt allows one application object
 * per process. Each test calls App() first. MessageLog swaps in a capturing sink for its lifetime,
 * so no message box opens and messages don't carry over between tests.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/program_folders.h"
#include "platform/error.h"
#include "window/message_box.h"

namespace plv {
namespace {

// Builds the application once and never deletes it. argc and argv are static because the
// application keeps referring to them after this call. SetProgramIdentity runs first so the
// caption "Palelumenvista" comes from that path.
TApplication& App() {
  static int argc = 1;
  static char name[] = "PaleLumenVista";
  static char* argv[] = {name, nullptr};
  static TApplication* app = [] {
    SetProgramIdentity("/opt/plv/PaleLumenVista");
    return new TApplication(argc, argv);
  }();
  return *app;
}

struct Shown {
  MessageKind kind;
  std::string caption;
  std::string text;
};

// Collects the message boxes instead of showing them.
class MessageLog {
 public:
  MessageLog() {
    // The lambda captures this, so the destructor must clear the sink before the vector goes away.
    SetMessageSink([this](MessageKind kind, const std::string& caption, const std::string& text) {
      shown.push_back({kind, caption, text});
    });
  }
  ~MessageLog() { SetMessageSink(nullptr); }
  std::vector<Shown> shown;
};

// An object whose event handler raises what it is told to, and counts the events it got.
class Raiser : public QObject {
 public:
  std::function<void()> raise;
  int events = 0;

 protected:
  // Only User events are counted and handled; others go to the base class. raise is moved out and
  // cleared before the call, so only the first User event throws and the second finds nothing to
  // raise.
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++events;
    if (raise) {
      auto r = std::move(raise);
      raise = nullptr;
      r();
    }
    return true;
  }
};

// Both events go through one processEvents call. events == 2 proves the throw on the first did not
// stop delivery of the second.
TEST(CentralErrorHandler, ShowsTheErrorAbandonsTheEventAndGoesOn) {
  App();
  MessageLog log;
  Raiser raiser;
  raiser.raise = [] { throw Error("File not found"); };
  QCoreApplication::postEvent(&raiser, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&raiser, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(raiser.events, 2) << "the event loop went on after the error";
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].kind, MessageKind::kError);
  EXPECT_EQ(log.shown[0].caption, "Palelumenvista");
  EXPECT_EQ(log.shown[0].text, "File not found.");
}

TEST(CentralErrorHandler, ASilentAbortIsNotShown) {
  App();
  MessageLog log;
  Raiser raiser;
  raiser.raise = [] { throw SilentAbort(); };
  QCoreApplication::postEvent(&raiser, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(raiser.events, 1);
  EXPECT_TRUE(log.shown.empty());
}

TEST(CentralErrorHandler, ErrorsOfTimersAndOtherExceptionsAreShownToo) {
  App();
  MessageLog log;
  // This timer throws outside any handler of ours. The quit timer 5 ms later ends exec after the
  // error is shown. The text ends in ')', so no full stop is added.
  QTimer::singleShot(0, [] { throw std::runtime_error("'abc' is not a valid integer value (x)"); });
  QTimer::singleShot(5, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].text, "'abc' is not a valid integer value (x)");
}

// The program entry runs its start-up steps one after another, each under RunGuarded: an error
// ends the step it came from and is shown, whatever its type, and the entry goes on to the next.
TEST(CentralErrorHandler, AGuardedStepThatFailsIsShownAndTheNextStepRuns) {
  App();
  MessageLog log;
  std::vector<std::string> done;
  // RunGuarded returns false when the step threw and true when it finished. A std::bad_alloc is
  // shown with its own text plus a full stop.
  EXPECT_FALSE(RunGuarded([&done] {
    done.push_back("store");
    throw Error("'Left' is not a valid integer value");
  }));
  EXPECT_FALSE(RunGuarded([&done] {
    done.push_back("frame");
    throw std::bad_alloc();
  }));
  EXPECT_TRUE(RunGuarded([&done] { done.push_back("timers"); }));
  // SilentAbort makes RunGuarded return false but adds nothing to done or to the log, hence two
  // messages.
  EXPECT_FALSE(RunGuarded([] { throw SilentAbort(); }));
  EXPECT_EQ(done, (std::vector<std::string>{"store", "frame", "timers"}));
  ASSERT_EQ(log.shown.size(), 2u);
  EXPECT_EQ(log.shown[0].kind, MessageKind::kError);
  EXPECT_EQ(log.shown[0].text, "'Left' is not a valid integer value.");
  EXPECT_EQ(log.shown[1].kind, MessageKind::kError);
  EXPECT_EQ(log.shown[1].text, "std::bad_alloc.");
}

TEST(CentralErrorHandler, FullStopRule) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"File not found", "File not found."}, {"Disk full.", "Disk full."}, {"I/O error 1117", "I/O error 1117."},
      {"(in brackets)", "(in brackets)"},   {"a, b,", "a, b,"},           {"", ""},
      {"ends in a blank ", "ends in a blank "}, {"ends with /", "ends with /."}, {"caf\xC3\xA9", "caf\xC3\xA9."},
  };
  // A stop follows a letter, digit, '/' or a multibyte UTF-8 character, but not '.', ')', ',' or a
  // blank. Empty text stays empty.
  for (const auto& c : cases) EXPECT_EQ(WithFullStop(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace plv
