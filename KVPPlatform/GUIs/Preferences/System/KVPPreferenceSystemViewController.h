#pragma once
// KVPPreferenceSystemViewController: the General page of the preferences window: the file-association
// master switch with a foldable list of every supported extension by category (all, video, audio and reset
// controls), and the pause-when-minimised check box. Every change is stored at once. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Preferences/System/KVPPlayerSupportFileClassify.h"
#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/View/MZRColoredView.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Button.h"
#include "pal/ui/ScrollView.h"
#include "pal/ui/TextField.h"
#include "pal/ui/ViewController.h"

class KVPPreferenceSystemViewController : public pal::ViewController {
 public:
  using FileTypeList = std::vector<pal::Ref<KVPPlayerSupportFileType>>;

  // Width of a category view and the height of its title and of each row of four check boxes.
  static constexpr double kClassifyWidth = 310;
  static constexpr double kClassifyRowHeight = 30;
  static constexpr int kClassifyColumns = 4;

  KVPPreferenceSystemViewController() = default;

  std::string className() const override { return "KVPPreferenceSystemViewController"; }

  void loadView() override;
  // Report names, the folded list in the scroll view, the list itself (unless the channel hides the
  // association section) and the stored values.
  void viewDidLoad() override;

  // Actions; the sender is the control named after them.
  void clickAppBindFile(pal::Button& sender);
  void clickAllChoice(pal::Button& sender);
  void clickVideoChoiceAction(pal::Button& sender);
  void clickAudioChoiceAction(pal::Button& sender);
  void clickResetChoiceAction(pal::Button& sender);
  void clickMinimizePausePlay(pal::Button& sender);
  void clickShowFileView(pal::Object* sender);
  void clickHideFileView(pal::Object* sender);
  // Each extension's check box.
  void clickFileRelevanceAction(pal::Button& sender);

  void loadFileTypeView();
  // The view of one category: its title over rows of four check boxes, one per extension.
  pal::Ref<pal::View> cotentFileClassifyView(const KVPPlayerSupportFileClassify& classify);
  void initializationWithPreference();
  void updateChoiceButtonState();
  // The unticked list of that kind (0 video, 1 audio), made empty when missing.
  FileTypeList& unSelecteFileTypesWithType(std::int64_t type);
  void addToUnselectedFileTypes(const pal::Ref<KVPPlayerSupportFileType>& fileType);
  void removeFromUnselectedFileTypes(const pal::Ref<KVPPlayerSupportFileType>& fileType);
  // Floats the header row at the top while the list is scrolled past it, and puts it back after.
  void scrollViewDidLiveScroll(const pal::Notification& notification);

  pal::Ref<pal::Button> appBindFileButton() const { return appBindFileButton_.lock(); }
  pal::Ref<pal::Button> allChoiceButton() const { return allChoiceButton_.lock(); }
  pal::Ref<pal::Button> videoChoiceButton() const { return videoChoiceButton_.lock(); }
  pal::Ref<pal::Button> audioChoiceButton() const { return audioChoiceButton_.lock(); }
  pal::Ref<pal::Button> resetChoiceButton() const { return resetChoiceButton_.lock(); }
  pal::Ref<pal::Button> MinimizePausePlayButton() const { return MinimizePausePlayButton_.lock(); }
  pal::Ref<pal::TextField> bindFileLabel() const { return bindFileLabel_.lock(); }
  pal::Ref<MZRHoverButton> expandButton() const { return expandButton_.lock(); }
  // The control that folds the list again (part of the header row).
  pal::Ref<pal::Button> collapseButton() const { return collapseButton_.lock(); }
  const pal::Ref<pal::ScrollView>& systemFileScrollView() const { return systemFileScrollView_; }
  const pal::Ref<pal::View>& systemFileView() const { return systemFileView_; }
  const pal::Ref<pal::View>& documentView() const { return documentView_; }
  pal::Ref<pal::View> mainView() const { return mainView_.lock(); }
  pal::Ref<MZRColoredView> expendView() const { return expendView_.lock(); }
  pal::Ref<MZRColoredView> unExpendView() const { return unExpendView_.lock(); }
  pal::Ref<MZRColoredView> unExpendColorView() const { return unExpendColorView_.lock(); }
  std::int64_t floattingHeight() const { return floattingHeight_; }
  const std::map<std::int64_t, FileTypeList>& unselectedFileTypes() const { return unselectedFileTypes_; }
  const std::map<std::string, pal::Ref<pal::Button>>& fileTypeMapButtons() const {
    return fileTypeMapButtons_;
  }
  const std::map<std::string, pal::Ref<KVPPlayerSupportFileType>>& buttonMapFileTypes() const {
    return buttonMapFileTypes_;
  }
  // Whether the header row floats over the scroll view instead of sitting in mainView.
  bool isHeaderFloating() const;

 protected:
  // The channel identifier of the application (1 hides the association section).
  virtual std::int64_t appChannelID() const;

 private:
  void setReportNames();
  void restoreHeaderToMainView();
  void selectFileType(const pal::Ref<KVPPlayerSupportFileType>& fileType, bool selected);
  void chooseAllOfKind(std::int64_t type, bool on);

  pal::Weak<pal::Button> appBindFileButton_;
  pal::Weak<pal::Button> allChoiceButton_;
  pal::Weak<pal::Button> videoChoiceButton_;
  pal::Weak<pal::Button> audioChoiceButton_;
  pal::Weak<pal::Button> resetChoiceButton_;
  pal::Weak<pal::Button> MinimizePausePlayButton_;
  pal::Weak<pal::TextField> bindFileLabel_;
  pal::Weak<MZRHoverButton> expandButton_;
  pal::Weak<pal::Button> collapseButton_;
  pal::Ref<pal::ScrollView> systemFileScrollView_;
  pal::Ref<pal::View> systemFileView_;
  pal::Ref<pal::View> documentView_;
  pal::Weak<pal::View> mainView_;
  pal::Weak<MZRColoredView> expendView_;
  pal::Weak<MZRColoredView> unExpendView_;
  pal::Weak<MZRColoredView> unExpendColorView_;
  std::int64_t floattingHeight_{0};
  std::map<std::int64_t, FileTypeList> unselectedFileTypes_;
  std::map<std::string, pal::Ref<pal::Button>> fileTypeMapButtons_;
  std::map<std::string, pal::Ref<KVPPlayerSupportFileType>> buttonMapFileTypes_;
  pal::ObservationToken liveScrollObservation_;
};
