#pragma once
// KVPPreferencePictureViewController: the screenshot page of the preferences window: save screenshots to a
// file, or to the clipboard only. The choice is stored at once. Main thread only.

#include "pal/ui/Button.h"
#include "pal/ui/ViewController.h"

class KVPPreferencePictureViewController : public pal::ViewController {
 public:
  KVPPreferencePictureViewController() = default;

  void loadView() override;
  // Sets the report names and shows the stored method.
  void viewDidLoad() override;
  // Does nothing, not even the base's work.
  void viewWillAppear() override {}

  // Both radio buttons: stores the sender's tag.
  void clickSaveWayButton(pal::Button& sender);

  pal::Ref<pal::Button> saveFileButton() const { return saveFileButton_.lock(); }
  pal::Ref<pal::Button> savePastBoardButton() const { return savePastBoardButton_.lock(); }

  std::string className() const override { return "KVPPreferencePictureViewController"; }

 private:
  pal::Weak<pal::Button> saveFileButton_;
  pal::Weak<pal::Button> savePastBoardButton_;
};
