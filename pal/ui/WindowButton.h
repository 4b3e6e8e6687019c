#pragma once
// pal::WindowButton: one of a window's standard title-bar buttons (close, miniaturize, zoom), drawn by us:
// a coloured disc that shows its symbol while the mouse is over the button group. Whoever places the
// buttons says what "the group" is through the mouse-in-group query; without one a button shows its
// symbol while the mouse is over the button itself.

#include <functional>

#include "pal/ui/Button.h"

namespace pal {

enum class WindowButtonKind { Close = 0, Miniaturize = 1, Zoom = 2 };

class WindowButton : public Button {
 public:
  // The size every standard button has.
  static constexpr Size kSize{14, 16};

  explicit WindowButton(WindowButtonKind kind);

  WindowButtonKind kind() const { return kind_; }

  using MouseInGroupQuery = std::function<bool(const WindowButton& button)>;
  void setMouseInGroupQuery(MouseInGroupQuery query) { mouseInGroup_ = std::move(query); }
  // Whether the symbol shows now.
  bool isMouseInGroup() const;

  // The disc in the kind's colour (grey when disabled, or when neither the window is key nor the mouse
  // in the group), with the symbol while the mouse is in the group or the button is pressed.
  void drawRect(Rect dirtyRect) override;
  void updateTrackingAreas() override;
  void mouseEntered(const Event& event) override;
  void mouseExited(const Event& event) override;

  std::string className() const override { return "pal::WindowButton"; }

 private:
  WindowButtonKind kind_;
  MouseInGroupQuery mouseInGroup_;
  Weak<TrackingArea> hoverArea_;
  bool mouseInside_ = false;
};

}  // namespace pal
