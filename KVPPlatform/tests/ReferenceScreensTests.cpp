// Reference pictures of the screens as a user sees them, rendered headless and compared with the pictures
// kept in tests/reference with a tolerance (ReferencePicture). PLAYER_UPDATE_REFERENCES=1 writes them anew.

#include <gtest/gtest.h>

#include <cmath>

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldView.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemView.h"
#include "KVPPlatform/GUIs/PlayerSetting/window/KVPPlayerSettingWindowController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistViewController.h"
#include "KVPPlatform/GUIs/Preferences/KVPAppPreferenceRouter.h"
#include "KVPPlatform/GUIs/Preferences/KVPPreferencesDefaults.h"
#include "KVPPlatform/tests/ControlElementTestSupport.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "KVPPlatform/tests/ReferencePicture.h"
#include "MZRPreferences/MZRPreferenceRouter.h"
#include "MZRPreferences/MZRPreferencesWindowController.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/ImageView.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/Window.h"
#include "tests/support/TempDir.h"

namespace {

// Compares with the kept picture in tests/reference.
void expectMatchesReference(const pal::Ref<pal::Image>& actual, const std::string& name) {
  // The default tolerance applies: 1.5% of all pixels may differ and no single square is examined.
  // In an 800 by 450 picture that allows 5400 pixels, while a 24 by 24 button has only 576, so the
  // tests check small elements separately with hasDrawing.
  referencepicture::expectMatches(actual, pal::Bundle::mainBundleRoot() / "KVPPlatform/tests/reference",
                                  name);
}

using platformtest::drainMainQueue;

// A test picture standing in for the video: colour bars over a dark ground with a bright diagonal.
pal::Ref<pal::Image> testPicture(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
  const std::uint8_t bars[7][3] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                   {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 4)];
      // Integer division keeps the index within 0 to 6: at width 800, column 114 is still bar 0,
      // column 115 starts bar 1 and column 799 gives 6.
      const auto* bar = bars[x * 7 / width];
      // The bars fill the upper two thirds; at height 450 they end with row 299 and the dark
      // ground starts at row 300.
      const bool upper = y < height * 2 / 3;
      p[0] = upper ? bar[0] : 30;
      p[1] = upper ? bar[1] : 30;
      p[2] = upper ? bar[2] : 40;
      p[3] = 255;
    }
  }
  return pal::Image::makeWithPixels(width, height, static_cast<std::size_t>(width) * 4, pixels.data(),
                                    pixels.size());
}

// The picture's pixels in a rectangle (top-left origin) are not all the same colour.
bool hasDrawing(const pal::Image& image, int left, int top, int width, int height) {
  // Compares with the top-left pixel and stops at the first that differs. A single odd pixel is
  // enough, so callers choose a rectangle inside the element, clear of borders that would count as
  // drawing.
  const auto first = image.pixelAt(left, top);
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      if (image.pixelAt(x, y) != first) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

TEST(ReferenceScreens, PlaylistPageWithEntries) {
  testsupport::TempDir dir;
  platformtest::ScriptedStack stack;
  for (const char* name : {"Holiday by the sea", "Concert", "Lecture 3"}) {
    // The content is only a placeholder; the test needs files that exist and have fitting names.
    const auto path = testsupport::writeFile(dir / (std::string(name) + ".mp4"), "media");
    stack.manager->playlist()->addPlayerItem(
        KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(path.string())));
  }
  auto page = KVPPlaylistViewController::initWithPlayerManager(stack.manager);
  auto window = pal::Window::make({980, 552});
  window->setContentView(page->view());
  // Laid out only once the view sits in the 980 by 552 window. The main queue is then drained
  // before drawing, so that work still waiting there can show up in the picture.
  page->displayMode()->layoutDisplayElements();
  drainMainQueue();
  window->display();
  const auto image = window->backingImage();
  // The band across the middle is the page's dark colour, not the clip view's white.
  const auto band = image->pixelAt(900, 276);
  // The three channels must average below 128, a sum under 384; white would give 765.
  EXPECT_LT(int(band[0]) + band[1] + band[2], 3 * 128) << "white band behind the grid";
  expectMatchesReference(image, "playlist-page");
}

TEST(ReferenceScreens, EffectsPanel) {
  platformtest::ScriptedStack stack;
  auto controller = KVPPlayerSettingWindowController::initWithPlayerManager(stack.manager);
  auto window = controller->window();
  controller->showWindow();
  drainMainQueue();
  window->display();
  // The check below reads only the alpha of a pixel just inside the bottom right corner. It names
  // a transparent ground directly, where the picture comparison would report just a share of
  // pixels.
  const auto image = window->backingImage();
  // The panel's own dark ground, not a transparent window.
  EXPECT_EQ(image->pixelAt(image->width() - 2, image->height() - 2)[3], 255);
  expectMatchesReference(image, "effects-panel");
}

// Works on the router shared by the whole process, so its list is saved, emptied for the test and
// put back at the end.
TEST(ReferenceScreens, PreferencesWindow) {
  auto router = MZRPreferenceRouter::defaultRouter();
  const auto saved = router->allPreferenceDefaults();
  router->setPreferenceDefaults({});
  {
    // Constructing this router adds one entry to the shared list emptied above, which is why
    // exactly one is expected next. The inner block destroys it before the saved list returns.
    auto appRouter = std::make_shared<KVPAppPreferenceRouter>();
    ASSERT_EQ(router->allPreferenceDefaults().size(), 1u);
    auto defaults =
        std::dynamic_pointer_cast<KVPPreferencesDefaults>(router->allPreferenceDefaults().front());
    // The cast gives null for an entry of another type, and the calls below need the concrete
    // class to reach its window controller.
    ASSERT_NE(defaults, nullptr);
    defaults->showPreferenceWindow(nullptr);
    drainMainQueue();
    auto window = defaults->preferenceWindowController()->window();
    window->display();
    // Takes the whole frame and not just the content, as the title bar is checked and compared
    // too.
    const auto image = window->frameImage();
    ASSERT_NE(image, nullptr);
    // The title bar names the page and the toolbar shows the pages' icons.
    EXPECT_EQ(window->displayedTitle(), "General");
    const int titleBar = int(pal::Window::kTitlebarHeight);
    // Starts two rows down and stops two rows short of the title bar's end, so that a border line
    // can't pass for a title.
    EXPECT_TRUE(hasDrawing(*image, 0, 2, image->width(), titleBar - 4));
    // Looks at a band 40 rows high, starting four rows below the title bar, where the toolbar's
    // icons lie.
    EXPECT_TRUE(hasDrawing(*image, 0, titleBar + 4, image->width(), 40));
    expectMatchesReference(image, "preferences-window");
  }
  router->setPreferenceDefaults(saved);
}

// Puts the looks a row can have into one picture: plain, highlighted with a submenu, selected, and
// disabled. The states are set directly on the views, so no pointer or open popup is needed.
TEST(ReferenceScreens, ContextMenuRows) {
  struct RowLook {
    const char* title;
    const char* image;
    const char* highlightImage;
    bool submenu;
    bool highlighted;
    bool selected;
    bool enabled;
  };
  // The four flags are submenu, highlighted, selected and enabled, in that order.
  const RowLook rows[] = {
      {"Open File", "ico_Popout_folder_open_normal", "ico_Popout_folder_open_hover", false, false, false,
       true},
      {"Playback", "ico_Popout_play_normal", "ico_Popout_play_hover", true, true, false, true},
      {"Enter Full Screen", "ico_Popou_fullscreen_normal", "ico_Popou_fullscreen_hover", false, false, false,
       true},
      {"Pin Window", "ico_Popou_topmost_normal", "ico_Popou_topmost_hover", false, false, true, true},
      {"Media Information", "ico_Popou_info_normal", "ico_Popou_info_hover", false, false, false, false},
  };
  constexpr double kRowHeight = 32;
  constexpr double kWidth = 220;
  // Five rows of 32 make the window 160 high, so a new table entry enlarges the window and needs a
  // new reference picture.
  auto window = pal::Window::make({kWidth, kRowHeight * std::size(rows)});
  // The menu's light card, as the desktop shows the popup.
  window->setBackgroundColor(pal::Color::whiteColor());
  auto menu = pal::Menu::make();
  std::vector<pal::Ref<KVPPlayerMenuItemView>> views;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const RowLook& look = rows[i];
    // View coordinates count from the bottom, so the first row gets y = 160 - 32 = 128 and the
    // fifth gets 0. This puts the table's order from top to bottom.
    auto view = std::make_shared<KVPPlayerMenuItemView>(
        pal::Rect{0, window->contentSize().height - kRowHeight * double(i + 1), kWidth, kRowHeight});
    // The item's own title stays empty, because the visible text is set on the view below.
    auto item = pal::MenuItem::make("", [](pal::MenuItem&) {});
    if (look.submenu) {
      item->setSubmenu(pal::Menu::make());
    }
    menu->addItem(item);
    KVPMenuAdditions::setView(item, view);
    view->setImage(KVPBundleImage::imageNamed(look.image));
    view->setHighlightImage(KVPBundleImage::imageNamed(look.highlightImage));
    view->setTitle(look.title);
    view->setSelected(look.selected);
    view->setEnable(look.enabled);
    window->contentView()->addSubview(view);
    // Comes last, when the row already has its images, title and state and is part of the window.
    view->updateHighlightState(look.highlighted);
    views.push_back(view);
  }
  window->display();
  const auto image = window->backingImage();
  // Every row shows its icon at the left.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // Picture rows count from the top, so row 1 is examined from 32 + 6 = 38 to 57. The margin of
    // six on both sides keeps neighbouring rows out, and only the strip from column 8 to 37 is
    // read, so the title's far end can't stand in for a missing icon.
    EXPECT_TRUE(hasDrawing(*image, 8, int(kRowHeight * double(i)) + 6, 30, 20)) << rows[i].title;
  }
  expectMatchesReference(image, "context-menu-rows");
}

TEST(ReferenceScreens, ControlBarOverATestPicture) {
  // The bar at its first-run place, whatever an earlier case in this process dragged it to.
  controltest::forgetStoredBarAnchor();
  controltest::ControlStack stack;
  auto window = pal::Window::make({800, 450});
  auto picture = std::make_shared<pal::ImageView>(pal::Rect{0, 0, 800, 450});
  // The picture has the same size as its view, so scaling changes nothing and the bars keep sharp
  // edges.
  picture->setImage(testPicture(800, 450));
  picture->setImageScaling(pal::ImageScaling::AxesIndependently);
  // Added before the control view so that the bar is drawn over the picture.
  window->contentView()->addSubview(picture);
  // The context gets its content view before the controller is built from that context.
  stack.context->contentView = window->contentView()->sharedFrom<pal::View>();
  auto controller = KVPPlayerControlFieldViewController::initWithPlayerContext(stack.context);
  window->contentView()->addSubview(controller->view());
  drainMainQueue();
  window->display();
  const auto image = window->backingImage();
  // The bar's buttons are drawn: the play button's square is not one flat colour.
  const pal::Rect bar = controller->fieldView()->frame();
  // The frame counts upwards from the window's bottom, while hasDrawing counts down from the top:
  // a bar whose upper edge is at 100 starts at picture row 350.
  const int top = int(450 - bar.maxY());
  // The square begins 40 columns in from the bar's left edge and 28 rows below its top. These
  // offsets follow the bar's layout, so moving the play button means adjusting them.
  EXPECT_TRUE(hasDrawing(*image, int(bar.minX()) + 40, top + 56 - 28, 24, 24)) << "blank play button";
  expectMatchesReference(image, "control-bar");
}
