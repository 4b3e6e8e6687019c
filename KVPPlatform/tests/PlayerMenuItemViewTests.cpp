// The context menu's row view: where its parts go, how it looks highlighted and disabled (rendered into a
// window), its tooltip, and what a click does.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemView.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "pal/ui/Window.h"

namespace {

// Fills an opaque square with four bytes per pixel in the order red, green, blue, alpha, so a side
// of 20 gives 1600 bytes in rows of 80. The cast comes before the multiplication so that the size
// is computed in the wider type.
pal::Ref<pal::Image> solidImage(int side, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = 255;
  }
  return pal::Image::makeWithPixels(side, side, side * 4, pixels.data(), pixels.size());
}

// Parsing may give no colour; value() then throws, so a mistyped constant fails the test and isn't
// compared as an empty colour.
pal::Color hex(const char* text) {
  return Additionals::colorWithHexString(text).value();
}

// A row inside a platform item (with a submenu when asked) and inside a window of its size.
struct ItemViewRow {
  explicit ItemViewRow(pal::Rect frame, bool submenu = false) {
    view = std::make_shared<KVPPlayerMenuItemView>(frame);
    // The action captures this object's address to count calls, so an ItemViewRow must stay where
    // it was built and not be copied or moved.
    item = pal::MenuItem::make("", [this](pal::MenuItem&) { ++actions; });
    if (submenu) {
      item->setSubmenu(pal::Menu::make());
    }
    // The item needs a real menu around it, because a click that performs the action also cancels
    // the menu that holds the item.
    menu->addItem(item);
    // The view is tied to its item before it enters the window and before a test sets anything on
    // it. That is how it can tell whether there is a submenu and pass its title on to the item.
    KVPMenuAdditions::setView(item, view);
    window = pal::Window::make(frame.size);
    window->contentView()->addSubview(view);
  }
  // Draws the window anew for each reading, so the pixel shows the changes made since the last
  // one.
  std::array<std::uint8_t, 4> pixel(int x, int y) {
    window->display();
    return window->backingImage()->pixelAt(x, y);
  }

  pal::Ref<pal::Menu> menu = pal::Menu::make();
  pal::Ref<pal::MenuItem> item;
  pal::Ref<KVPPlayerMenuItemView> view;
  pal::Ref<pal::Window> window;
  int actions = 0;
};

TEST(PlayerMenuItemView, StartsEnabledWithItsMarginsAndNoAnimationsOrTrackingArea) {
  KVPPlayerMenuItemView view({0, 0, 150, 35});
  EXPECT_TRUE(view.enable());
  EXPECT_FALSE(view.selected());
  EXPECT_EQ(view.pandding().left, 15);
  EXPECT_EQ(view.pandding().right, 10);
  EXPECT_TRUE(view.wantsLayer());
  EXPECT_EQ(view.trackingArea(), nullptr);
  EXPECT_EQ(view.titleLayer()->foregroundColor(), hex("00070D"));
  EXPECT_EQ(view.subTitleLayer()->foregroundColor(), hex("6D6F73"));
  EXPECT_TRUE(view.selectedLayer()->isHidden());
}

struct LayoutCase {
  const char* name;
  double width;
  bool icon;
  bool submenu;
  bool selected;
  double titleX;
  double titleRoom;
  double arrowX;  // < 0: hidden
  double tickX;   // < 0: hidden
};

TEST(PlayerMenuItemView, PlacesIconArrowTickAndTitle) {
  // An arrow or tick is 16 wide and ends 10 before the right edge: 150 - 10 - 16 = 124, or 174 in
  // a row of 200. With both, the tick stands left of the arrow at 174 - 16 = 158. The title starts
  // at 15, or at 15 + 20 + 10 = 45 behind an icon, and runs up to the leftmost of these parts: 124
  // - 45 = 79, and 158 - 15 = 143.
  const std::vector<LayoutCase> cases{
      {"icon, title and arrow", 150, true, true, false, 45, 79, 124, -1},
      {"title and arrow", 150, false, true, false, 15, 109, 124, -1},
      {"ticked without submenu", 200, false, false, true, 15, 159, -1, 174},
      {"ticked with submenu", 200, false, true, true, 15, 143, 174, 158},
  };
  for (const auto& c : cases) {
    ItemViewRow row({0, 0, c.width, 35}, c.submenu);
    if (c.icon) {
      row.view->setImage(solidImage(20, 255, 0, 0));
    }
    row.view->setTitle("Playback");
    row.view->setSelected(c.selected);
    // Setting values doesn't place the parts by itself for this check; the layout is run
    // explicitly so that the frames belong to the final title, icon and tick.
    row.view->layoutSubLayer();
    const pal::Rect title = row.view->titleLayer()->frame();
    EXPECT_EQ(title.origin.x, c.titleX) << c.name;
    EXPECT_EQ(title.size.width, c.titleRoom) << c.name;
    EXPECT_DOUBLE_EQ(title.origin.y, (35 - title.size.height) * 0.5) << c.name;
    EXPECT_EQ(row.view->imageLayer()->isHidden(), !c.icon) << c.name;
    if (c.icon) {
      // The parts are centred in the height of 35: (35 - 20) / 2 = 7.5 for the icon and (35 - 16)
      // / 2 = 9.5 for the arrow and tick.
      EXPECT_EQ(row.view->imageLayer()->frame(), (pal::Rect{15, 7.5, 20, 20})) << c.name;
    }
    EXPECT_EQ(row.view->rightImageLayer()->isHidden(), c.arrowX < 0) << c.name;
    if (c.arrowX >= 0) {
      EXPECT_EQ(row.view->rightImageLayer()->frame(), (pal::Rect{c.arrowX, 9.5, 16, 16})) << c.name;
    }
    EXPECT_EQ(row.view->selectedLayer()->isHidden(), c.tickX < 0) << c.name;
    if (c.tickX >= 0) {
      EXPECT_EQ(row.view->selectedLayer()->frame(), (pal::Rect{c.tickX, 9.5, 16, 16})) << c.name;
    }
  }
}

TEST(PlayerMenuItemView, SubtitleStandsLeftOfTheTickAndNarrowsTheTitle) {
  ItemViewRow row({0, 0, 200, 30});
  row.view->setTitle("Speed");
  row.view->setSubTitle("1.5X");
  row.view->setSelected(true);
  row.view->layoutSubLayer();
  const pal::Rect sub = row.view->subTitleLayer()->frame();
  EXPECT_FALSE(row.view->subTitleLayer()->isHidden());
  // The tick starts at 200 - 10 - 16 = 174 and the subtitle ends there, its start cut to a whole
  // point. A subtitle 30.4 wide would start at 143, leaving the title 143 - 15 = 128.
  EXPECT_EQ(sub.origin.x, std::trunc(174 - sub.size.width));
  EXPECT_EQ(row.view->titleLayer()->frame().size.width, sub.origin.x - 15);
}

TEST(PlayerMenuItemView, TooltipShowsTheWholeTitleOnlyWhileItIsCut) {
  ItemViewRow row({0, 0, 150, 35}, true);
  // With the arrow and no icon the title has 109 points, far less than this text needs. The
  // tooltip follows from setTitle, without a separate call to lay out the row.
  row.view->setTitle("A title far too long for the room one row gives it");
  EXPECT_EQ(row.view->toolTip(),
            std::optional<std::string>("A title far too long for the room one row gives it"));
  row.view->setTitle("Audio");
  // The second title fits, so the tooltip of the first has to be taken away; otherwise the row
  // would go on showing the old text.
  EXPECT_EQ(row.view->toolTip(), std::nullopt);
  // The platform item carries the title too.
  EXPECT_EQ(row.item->title(), "Audio");
}

TEST(PlayerMenuItemView, HighlightPaintsBlueAndSwapsIconAndTitleColour) {
  ItemViewRow row({0, 0, 150, 35});
  row.view->setImage(solidImage(20, 255, 0, 0));
  row.view->setHighlightImage(solidImage(20, 0, 255, 0));
  row.view->setTitle("Audio");
  // Two points tell background and icon apart. The pixel at x = 5 lies in the left margin, before
  // the icon's start at 15, and the one at x = 25 is in the middle of the icon. The row paints no
  // background of its own until it is highlighted.
  EXPECT_EQ(row.pixel(5, 17), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(row.pixel(25, 17), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

  row.view->updateHighlightState(true);
  // 0096FF is 0, 150, 255 in decimal, here fully opaque.
  EXPECT_EQ(row.pixel(5, 17), (std::array<std::uint8_t, 4>{0, 150, 255, 255}));
  EXPECT_EQ(row.pixel(25, 17), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(row.view->titleLayer()->foregroundColor(), pal::Color::whiteColor());

  row.view->updateHighlightState(false);
  EXPECT_EQ(row.pixel(5, 17), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(row.pixel(25, 17), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(row.view->titleLayer()->foregroundColor(), hex("00070D"));
}

TEST(PlayerMenuItemView, HighlightWithoutHighlightImageKeepsTheIcon) {
  ItemViewRow row({0, 0, 150, 35});
  row.view->setImage(solidImage(20, 255, 0, 0));
  row.view->updateHighlightState(true);
  EXPECT_EQ(row.pixel(25, 17)[0], 255);
  // With no image for the highlight, the normal one must stay in the layer; swapping in an empty
  // image would make the icon vanish while the pointer is on the row.
  EXPECT_EQ(row.view->imageLayer()->contents(), row.view->image());
}

TEST(PlayerMenuItemView, DisabledRowHighlightedStaysUnfilledGreyAndHalfFaded) {
  ItemViewRow row({0, 0, 150, 35});
  row.view->setImage(solidImage(20, 255, 0, 0));
  row.view->setTitle("Audio");
  row.view->setEnable(false);
  row.view->updateHighlightState(true);
  // An alpha of 0 in the margin shows that the blue fill is left out. Being disabled outranks the
  // highlight, whichever of the two was set last.
  EXPECT_EQ(row.pixel(5, 17)[3], 0);
  const auto icon = row.pixel(25, 17);
  // Half of 255 is 127.5, so the icon's alpha comes to about 128; the tolerance leaves room for
  // rounding in the renderer.
  EXPECT_NEAR(icon[3], 128, 2);
  EXPECT_EQ(row.view->titleLayer()->foregroundColor(), hex("6D6F73"));
  EXPECT_EQ(row.view->imageLayer()->opacity(), 0.5);
}

TEST(PlayerMenuItemView, EnablingKeepsTheTitleReadableForTheCurrentHighlight) {
  ItemViewRow row({0, 0, 150, 35});
  row.view->setTitle("Subtitles");
  row.view->setEnable(false);
  // Turning the row off and on must bring back the dark title and full opacity, not leave the grey
  // of the disabled state behind.
  row.view->setEnable(true);
  EXPECT_EQ(row.view->titleLayer()->foregroundColor(), hex("00070D"));
  EXPECT_EQ(row.view->imageLayer()->opacity(), 1.0);
  row.view->updateHighlightState(true);
  // Enabling chooses the title colour by the current highlight. If it reset to the dark colour
  // each time, a refresh of a highlighted row would put dark text on blue.
  row.view->setEnable(true);
  EXPECT_EQ(row.view->titleLayer()->foregroundColor(), pal::Color::whiteColor());
}

TEST(PlayerMenuItemView, EnteringAWindowReturnsToTheNormalLook) {
  auto view = std::make_shared<KVPPlayerMenuItemView>(pal::Rect{0, 0, 150, 35});
  view->setTitle("Audio");
  view->updateHighlightState(true);
  view->setSelected(true);
  // The selected flag is stored, but the tick's visibility is decided during layout, so nothing
  // shows yet.
  EXPECT_TRUE(view->selectedLayer()->isHidden());  // no layout yet
  auto window = pal::Window::make({150, 35});
  // Joining a window does two things at once: it clears a highlight left over from before and lays
  // out the row, which brings out the tick. A row shown again therefore doesn't start out blue.
  window->contentView()->addSubview(view);
  EXPECT_EQ(view->layer()->backgroundColor(), pal::Color::clearColor());
  EXPECT_EQ(view->titleLayer()->foregroundColor(), hex("00070D"));
  EXPECT_FALSE(view->selectedLayer()->isHidden());
}

TEST(PlayerMenuItemView, ClickPerformsTheActionOnlyForAnEnabledRowWithoutSubmenu) {
  struct ClickCase {
    const char* name;
    bool submenu;
    bool itemEnabled;
    bool rowEnabled;
    bool performs;
  };
  // Each of the last three cases breaks one condition and keeps the others, so none of the checks
  // can stand in for another. The item's flag and the row's flag are separate, and either one
  // blocks the click.
  const std::vector<ClickCase> cases{
      {"enabled leaf", false, true, true, true},
      {"row with submenu", true, true, true, false},
      {"disabled item", false, false, true, false},
      {"disabled row", false, true, false, false},
  };
  for (const auto& c : cases) {
    ItemViewRow row({0, 0, 150, 35}, c.submenu);
    row.item->setEnabled(c.itemEnabled);
    row.view->setEnable(c.rowEnabled);
    // Installed anew in each round, so its list of cancelled menus starts empty and no click from
    // an earlier case is counted.
    InstalledTestDesktop desktop;
    row.view->mouseUp(pal::Event::mouseEvent(pal::EventType::LeftMouseUp, {20, 17}, 0, 0));
    EXPECT_EQ(row.actions, c.performs ? 1 : 0) << c.name;
    // A click that performs the action closes the menu holding the item, exactly once. A click
    // that is refused must leave the menu open.
    EXPECT_EQ(desktop->cancelledMenus,
              c.performs ? std::vector<pal::Menu*>{row.menu.get()} : std::vector<pal::Menu*>{})
        << c.name;
  }
}

TEST(PlayerMenuItemView, ReportNameGoesOnTheRowAndItsItem) {
  ItemViewRow row({0, 0, 150, 35});
  // Set through the view alone, yet it must also be found on the platform item, which the view
  // knows because the two were joined beforehand.
  row.view->setDataReportActionName("声音");
  EXPECT_EQ(MZRDataReportResponder::dataReportActionName(row.view), std::optional<std::string>("声音"));
  EXPECT_EQ(MZRDataReportResponder::dataReportActionName(row.item), std::optional<std::string>("声音"));
}

}  // namespace
