#pragma once
// KVPPlayerControlLayout: fills the control bar from the "KVPPlayerControlLayout" property list. The player
// window's frame picks one of three modes; each mode gives the bar's size and the elements to show with
// their frames and options. Each element class is made once and kept; a mode change shows, places and
// hides the element views. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/View.h"

inline constexpr char kLayoutFullMode[] = "LayoutFullMode";
inline constexpr char kLayoutSimpleMode[] = "LayoutSimpleMode";
inline constexpr char kLayoutMiniMode[] = "LayoutMiniMode";

class KVPPlayerControlLayout : public pal::Object {
 public:
  using ElementCache = std::map<std::string, pal::Ref<KVPPlayerControlElement>, std::less<>>;

  // Keeps both weakly, starts with no elements and no mode, and reads the layout resource.
  KVPPlayerControlLayout(const pal::Ref<pal::View>& contentView, const pal::Ref<KVPPlayerContext>& context);

  // The mode for a player window frame (title bar included): Full from 550 x 322, Simple from 450 x 274,
  // Mini below; none for the zero rectangle.
  static std::optional<std::string> layoutModeForWindowFrame(pal::Rect frame);

  // Picks the mode for the window frame and applies it when it changed; the zero rectangle changes nothing.
  void needLayoutWithFrame(pal::Rect frame);
  // Stores and applies a mode that differs from the current one; the same mode again does nothing.
  void setCurrentLayouMode(const std::string& mode);
  const std::optional<std::string>& currentLayouMode() const { return currentLayouMode_; }
  // The first mode dictionary whose "identifier" is the mode, or none.
  std::optional<pal::Dictionary> layoutInfoWithIdentifier(std::string_view mode) const;
  // Applies the current mode: the bar's size, then each listed element made, shown and placed in order,
  // then every other element hidden.
  void updateLayoutMode();

  pal::Ref<pal::View> contentView() const { return contentView_.lock(); }
  void setContentView(const pal::Ref<pal::View>& view) { contentView_ = view; }
  // The resource's mode dictionaries; none when it is missing or unreadable.
  const std::optional<pal::Array>& layoutContains() const { return layoutContains_; }
  void setLayoutContains(std::optional<pal::Array> modes) { layoutContains_ = std::move(modes); }
  const ElementCache& elements() const { return elements_; }
  void setElements(ElementCache elements) { elements_ = std::move(elements); }
  pal::Ref<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }
  void setPlayerContext(const pal::Ref<KVPPlayerContext>& context) { playerContext_ = context; }

  // The root array of the bundle's "KVPPlayerControlLayout.plist"; none when missing or not an array.
  static std::optional<pal::Array> readLayoutResource();

  std::string className() const override { return "KVPPlayerControlLayout"; }

 private:
  // The cached element of the class, made and given the context the first time; none for a name that is
  // no element class.
  pal::Ref<KVPPlayerControlElement> elementForClassName(const std::string& className);

  pal::Weak<pal::View> contentView_;
  std::optional<pal::Array> layoutContains_;
  ElementCache elements_;
  std::optional<std::string> currentLayouMode_;
  std::weak_ptr<KVPPlayerContext> playerContext_;
};
