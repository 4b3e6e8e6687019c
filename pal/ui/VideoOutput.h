#pragma once
// pal::VideoOutput: how video reaches the screen in this process. A host with a display chooses once at
// start (OpenGL where the display gives hardware GL, software frames otherwise); without one, video is
// presented as software frames. Renderers read the choice when they start.

#include <string>

namespace pal {

enum class VideoOutputPath {
  Software,  // frames drawn by the processor and presented to the view
  Gl,        // drawn with OpenGL into a GL surface the host gives the view
};

struct VideoOutputChoice {
  VideoOutputPath path = VideoOutputPath::Software;
  std::string reason;  // why, for the log
};

class VideoOutput {
 public:
  static VideoOutputChoice choice();
  static void setChoice(VideoOutputChoice choice);
};

}  // namespace pal
