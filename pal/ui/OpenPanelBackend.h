#pragma once
// pal::OpenPanelBackend: what shows an open panel to the user. The desktop host installs its native file
// chooser; headless programs and tests use HeadlessOpenPanelBackend, which answers what it is told.

#include <functional>
#include <vector>

#include "pal/foundation/URL.h"

namespace pal {

class OpenPanel;
class Window;

enum class ModalResponse : long { Cancel = 0, OK = 1 };

class OpenPanelBackend {
 public:
  // Called once per shown panel, on the main thread, with the answer and (for OK) the chosen URLs.
  using Completion = std::function<void(ModalResponse response, std::vector<URL> urls)>;

  virtual ~OpenPanelBackend() = default;
  // Shows the panel (over `parent` when there is one) and calls `done` later on the main thread, never
  // from inside this call.
  virtual void present(OpenPanel& panel, Window* parent, Completion done) = 0;
  // Takes the panel off the screen when its owner ends it early; the owner answers Cancel itself, so a
  // backend calls no completion for a dismissed panel.
  virtual void dismiss(OpenPanel& panel) = 0;
};

}  // namespace pal
