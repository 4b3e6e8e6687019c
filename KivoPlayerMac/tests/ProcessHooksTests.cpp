// The hooks the program installs for every view of the process before it runs: a redraw asked for from
// another thread is logged and carried out on the main thread, which alone touches views.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "KVPView/Category/ViewThreadSafe.h"
#include "KivoPlayerMac/KVPDesktopApplication.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/Window.h"

namespace {

TEST(ProgramProcessHooks,
     TheRedrawCheckIsInstalledSoARedrawFromAnotherThreadIsLoggedAndMovedToTheMainThread) {
  std::vector<std::string> lines;
  ThreadSafe::setLogSink([&](const std::string& line) { lines.push_back(line); });
  KVPDesktopApplication::installProcessHooks();
  EXPECT_EQ(pal::View::redrawRequestHook(), &ThreadSafe::checkRedrawRequest);

  auto window = pal::Window::make({20, 20});
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  window->contentView()->addSubview(view);
  window->display();
  std::thread([&] { view->setNeedsDisplay(true); }).join();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Invalid call thread. <Callstacks: ", 0), 0u);
  EXPECT_FALSE(view->needsDisplay()) << "nothing is touched off the main thread";
  while (pal::RunLoop::main().runOnce()) {
  }
  EXPECT_TRUE(view->needsDisplay());
  ThreadSafe::setLogSink([](const std::string&) {});
}

}  // namespace
