#pragma once
// KVPPlayerControlElement: base of every control-bar element. An element is not a view: it owns one view,
// holds the scene's player context weakly, registers its monitors once when it gets the context, and keeps
// the options of the current layout mode. Elements are made by class name through the class registry.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"
#include "pal/runtime/Class.h"
#include "pal/runtime/ClassRegistry.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/View.h"

class KVPPlayerControlElement : public pal::Object {
 public:
  // The video-stream descriptions of the current entry, or none.
  using VideoInfoHandler = std::function<void(const std::optional<pal::Array>& videoInfos)>;

  KVPPlayerControlElement() = default;
  ~KVPPlayerControlElement() override;

  // ---- Classes ----
  // The run-time class of the base, registered once.
  static pal::Class* elementClass();
  // Registers element class T under the name below the base, making instances with T's default
  // constructor; registering the name again answers the class already there.
  template <class T>
  static pal::Class* defineElementClass(std::string name) {
    static_assert(std::is_base_of_v<KVPPlayerControlElement, T>);
    return pal::ClassRegistry::shared().registerClass(std::move(name), elementClass(),
                                                      [] { return std::make_shared<T>(); });
  }
  // A new element of the class of that name; none when the name is not an element class.
  static pal::Ref<KVPPlayerControlElement> makeElementNamed(std::string_view className);

  // ---- Overridable ----
  // Stores the frame, then gives it to elementView() (so a lazily made view exists from here on).
  virtual void setFrame(pal::Rect frame);
  // Stores the context weakly, then registers the monitors with it.
  void setPlayerContext(const pal::Ref<KVPPlayerContext>& context);
  // Registers the element's monitors and delegates; nothing in the base. Runs once, from setPlayerContext.
  virtual void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context);
  // The stored view; subclasses make theirs on first use.
  virtual pal::Ref<pal::View> elementView();
  void setElementView(pal::Ref<pal::View> view) { elementView_ = std::move(view); }
  // The options of the current mode; subclasses that apply options call the base first.
  virtual void setUserInfo(std::optional<pal::Dictionary> userInfo);

  // The current entry's video streams: at once with none when there is no current entry, at once with
  // what the media item knows when it knows them, otherwise from the manager's media-info generator on
  // the generator's thread (nothing is stored into the media item). Never called when the manager has no
  // generator for the media item; a null handler is not called.
  void currentPlayItemVideoInfo(VideoInfoHandler handler) const;

  // ---- State ----
  pal::Ref<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }
  pal::Rect frame() const { return frame_; }
  const std::optional<pal::Dictionary>& userInfo() const { return userInfo_; }

  std::string className() const override { return "KVPPlayerControlElement"; }

 protected:
  // The context's manager and its controller, or none once the context has gone.
  pal::Ref<ZNPPlayerManager> playerManager() const;
  pal::Ref<ZNPPlayerController> playerController() const;

 private:
  std::weak_ptr<KVPPlayerContext> playerContext_;
  pal::Rect frame_;
  pal::Ref<pal::View> elementView_;
  std::optional<pal::Dictionary> userInfo_;
};
