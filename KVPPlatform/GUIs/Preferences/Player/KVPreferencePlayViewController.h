#pragma once
// KVPreferencePlayViewController: the Play page of the preferences window: the window mode used when a video
// opens, clearing the playlist when new files are opened, remembering the playback position and the picture
// preview over the progress slider. Each control writes its preference at once. Main thread only.

#include "pal/ui/Button.h"
#include "pal/ui/ViewController.h"

class KVPreferencePlayViewController : public pal::ViewController {
 public:
  KVPreferencePlayViewController() = default;

  void loadView() override;
  // Sets the report names and shows the stored values.
  void viewDidLoad() override;

  // The three window-mode radio buttons: stores the sender's tag.
  void clickWindModeAction(pal::Button& sender);
  void clickClearListAction(pal::Button& sender);
  void clickRecordPlayDurationAction(pal::Button& sender);
  void clickShowPreviewAction(pal::Button& sender);

  pal::Ref<pal::Button> videoAdaptWindowButton() const { return videoAdaptWindowButton_.lock(); }
  pal::Ref<pal::Button> windowAdaptVideoButton() const { return windowAdaptVideoButton_.lock(); }
  pal::Ref<pal::Button> fullSreenButton() const { return fullSreenButton_.lock(); }
  pal::Ref<pal::Button> clearListButton() const { return clearListButton_.lock(); }
  pal::Ref<pal::Button> recordPlayDurationButton() const { return recordPlayDurationButton_.lock(); }
  pal::Ref<pal::Button> showPreview() const { return showPreview_.lock(); }

  std::string className() const override { return "KVPreferencePlayViewController"; }

 private:
  pal::Weak<pal::Button> videoAdaptWindowButton_;
  pal::Weak<pal::Button> windowAdaptVideoButton_;
  pal::Weak<pal::Button> fullSreenButton_;
  pal::Weak<pal::Button> clearListButton_;
  pal::Weak<pal::Button> recordPlayDurationButton_;
  pal::Weak<pal::Button> showPreview_;
};
