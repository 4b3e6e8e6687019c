// The logger's two outlets, and the player view's content view.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"

namespace {

TEST(ZNPLoggerTests, LinesGoToTheDelegateOrToTheConsole) {
  BKRLayoutLogContext context("/src/a.cpp", "void f()", 42, pal::Date{1.0});
  // The console line has file, function and the line number in parentheses, then the message. The
  // date in the context does not appear in it.
  EXPECT_EQ(ZNPLogger::consoleLine(context, "hello"), "[/src/a.cpp void f()(42)]: hello");

  ZNPLogger logger;
  testing::internal::CaptureStderr();
  logger.logWithContext(context, ZNPLogLevelInfo, "to console");
  // The line goes to standard error with a newline added, which consoleLine itself leaves out.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[/src/a.cpp void f()(42)]: to console\n");

  auto recorder = std::make_shared<LogRecorder>();
  logger.setDelegate(recorder);
  testing::internal::CaptureStderr();
  logger.logWithContext(context, ZNPLogLevelWarning, "to delegate");
  // The outlets exclude each other: with a living delegate, nothing reaches the console.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(recorder->lines().size(), 1u);
  // The level is handed over as a number, and a warning is 3.
  EXPECT_EQ(recorder->lines()[0].level, 3u);
  EXPECT_EQ(recorder->lines()[0].message, "to delegate");

  // The delegate is held weakly: once it is gone the console takes the lines again.
  recorder.reset();
  testing::internal::CaptureStderr();
  logger.logWithContext(context, ZNPLogLevelError, "back");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[/src/a.cpp void f()(42)]: back\n");
  EXPECT_NE(&ZNPLogger::defaultLogger(), &ZNPLogger::innerSdkLogger());
}

TEST(ZNPPlayerViewTests, OneContentViewThatFillsTheView) {
  auto view = std::make_shared<ZNPPlayerView>(pal::Rect(0, 0, 100, 50));
  auto first = std::make_shared<pal::View>(pal::Rect(5, 5, 10, 10));
  auto second = std::make_shared<pal::View>();
  view->setContentView(first);
  // Setting the same view again must not add it a second time.
  view->setContentView(first);
  EXPECT_EQ(view->subviews().size(), 1u);
  // Setting another view replaces the first one and also detaches it from its superview, so it is
  // free to be used elsewhere.
  view->setContentView(second);
  ASSERT_EQ(view->subviews().size(), 1u);
  EXPECT_EQ(view->subviews()[0], second);
  EXPECT_EQ(first->superview(), nullptr);

  view->setFrameSize(pal::Size{320, 180});
  // The content view takes the size of the player view and sits at its origin, so a resize carries
  // over to it.
  EXPECT_EQ(second->frame(), pal::Rect(0, 0, 320, 180));
  view->setContentView(nullptr);
  EXPECT_TRUE(view->subviews().empty());
  view->setFrameSize(pal::Size{10, 10});  // no content view: only the view changes
  EXPECT_EQ(view->frame().size, (pal::Size{10, 10}));
}

}  // namespace
