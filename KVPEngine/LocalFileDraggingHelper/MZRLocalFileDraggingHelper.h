#pragma once
// MZRLocalFileDraggingHelper: lets a window or a view take files dragged in from the file manager. A drag is
// acceptable when one of its paths has an extension (lower-cased) that the application declares among its
// document types; a drop opens the first acceptable file through the application's open-file handler, as if
// the desktop had asked the program to open it. It keeps no reference to what it registered. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/DraggingDestination.h"
#include "pal/ui/DraggingInfo.h"
#include "pal/ui/View.h"
#include "pal/ui/Window.h"

class MZRLocalFileDraggingHelper : public pal::Object, public pal::DraggingDestination {
 public:
  // What a drop opens: the application delegate's open-file answer. The application installs it; without
  // one a drop opens nothing and answers false.
  using OpenFileHandler = std::function<bool(const std::string& path)>;
  static void setApplicationOpenFileHandler(OpenFileHandler handler);

  // A helper for the window or the view (registered for dragged file names; the caller forwards drags).
  static pal::Ref<MZRLocalFileDraggingHelper> initWithWindow(pal::Window& window);
  static pal::Ref<MZRLocalFileDraggingHelper> initWithView(pal::View& view);
  MZRLocalFileDraggingHelper() = default;

  // Copy while the drag holds at least one acceptable file, else none.
  unsigned draggingEntered(pal::DraggingInfo& info) override;
  unsigned draggingUpdated(pal::DraggingInfo& info) override;
  // Opens the first acceptable dragged file; false when there is none.
  bool performDragOperation(pal::DraggingInfo& info) override;

  // The paths on the drag's pasteboard under the file-name list type; none when it has no such list.
  static std::optional<std::vector<std::string>> fileNamesWithDraggingInfo(pal::DraggingInfo& info);
  // The paths, in their order, whose lower-cased extension is among the extensions of the main bundle's
  // document types (compared as written there). Paths without an extension are never kept.
  static std::vector<std::string> validFilesIn(const std::vector<std::string>& paths);
  static std::optional<std::string> firstValidFileIn(const std::vector<std::string>& paths);

  std::string className() const override { return "MZRLocalFileDraggingHelper"; }
};
