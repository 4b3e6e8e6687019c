// The playlist page over a scripted player: the single-line band (fitting and scrolling, the header
// narrowing), wheel routing between the band and the grid, the window's minimum size on appearance, the
// grid following playlist changes, and adding files through the header's open panel.

#include <gtest/gtest.h>

#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistViewController.h"
#include "KVPPlatform/GUIs/Playlist/ListView/MZRPlaylistAddButtonCell.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "KVPView/Cell/MZRHoverButton.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "pal/ui/Window.h"
#include "tests/support/TempDir.h"

namespace {

using platformtest::drainMainQueue;

class PlaylistPage : public ::testing::Test {
 protected:
  PlaylistPage() { pal::OpenPanel::setBackend(backend); }
  ~PlaylistPage() override { pal::OpenPanel::setBackend(nullptr); }

  pal::Ref<ZNPPlayerItem> addEntry(const std::string& name) {
    auto entry = KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(media(name)));
    stack.manager->playlist()->addPlayerItem(entry);
    return entry;
  }
  std::string media(const std::string& name) {
    return testsupport::writeFile(dir / (name + ".mp4"), "media").string();
  }
  void addEntries(int count) {
    for (int i = 0; i < count; ++i) {
      addEntry("E" + std::to_string(i));
    }
  }
  // The page in a window of the width, laid out.
  void showPage(double width) {
    page = KVPPlaylistViewController::initWithPlayerManager(stack.manager);
    window = pal::Window::make({width, 552});
    window->setContentView(page->view());
    page->displayMode()->layoutDisplayElements();
  }
  pal::Rect header() const { return page->headerFixView()->frame(); }
  pal::Rect list() const { return page->listView()->frame(); }
  void scrollBandTo(double x) { page->containerScrollView()->contentView()->scrollToPoint({x, 0}); }
  double bandScroll() const { return page->containerScrollView()->documentVisibleRect().origin.x; }
  double gridScroll() const {
    return std::dynamic_pointer_cast<pal::ScrollView>(page->listView())->documentVisibleRect().origin.x;
  }
  std::string order() const {
    std::string names;
    for (const auto& item : stack.manager->playlist()->allItems()) {
      names += item->title() + " ";
    }
    return names;
  }

  testsupport::TempDir dir;
  platformtest::ScriptedStack stack;
  std::shared_ptr<pal::HeadlessOpenPanelBackend> backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  pal::Ref<KVPPlaylistViewController> page;
  pal::Ref<pal::Window> window;
};

TEST_F(PlaylistPage, ABandThatFitsIsCentredAsOneBlockWithoutPageButtons) {
  addEntries(3);  // a grid 474 points wide
  showPage(980);
  EXPECT_DOUBLE_EQ(header().origin.x, 176.5);
  EXPECT_DOUBLE_EQ(header().size.width, 140);
  EXPECT_DOUBLE_EQ(list().origin.x, 329.5);
  EXPECT_DOUBLE_EQ(list().size.width, 474);
  const auto container = page->containerScrollView();
  EXPECT_DOUBLE_EQ(container->frame().size.width, 980);
  EXPECT_DOUBLE_EQ(header().midY(), container->bounds().midY() + 6);
  EXPECT_DOUBLE_EQ(list().midY(), header().midY());
  EXPECT_TRUE(page->toolbarView()->isHidden());
  // The page shows only its page buttons.
  EXPECT_TRUE(page->toolbar()->addButton()->isHidden());
  EXPECT_TRUE(page->toolbar()->loopButton()->isHidden());
}

TEST_F(PlaylistPage, ABandTooWideScrollsByAtMost110PointsWhileTheHeaderNarrows) {
  struct Case {
    int entries;
    double width;
    double maxScroll;
    double endHeaderX, endHeaderWidth, endListWidth;
  } cases[] = {
      // 50 points too wide: the header never narrows below 120.
      {3, 637, 50, 50, 120, 474},
      // 827 points too wide: 110 of scrolling, the header down to 60 at the visible left edge.
      {10, 980, 110, 110, 60, 877},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    addEntries(c.entries);
    showPage(c.width);
    const auto container = page->containerScrollView();
    EXPECT_DOUBLE_EQ(container->frame().size.width, c.width - 30);
    EXPECT_DOUBLE_EQ(container->documentView()->frame().size.width, c.width - 30 + c.maxScroll);
    EXPECT_FALSE(page->toolbarView()->isHidden());
    // At the start the header is whole at x 30 and the grid fills the rest of the band.
    EXPECT_DOUBLE_EQ(header().origin.x, 30);
    EXPECT_DOUBLE_EQ(header().size.width, 140);
    EXPECT_DOUBLE_EQ(list().origin.x, 183);
    EXPECT_DOUBLE_EQ(list().maxX(), container->documentVisibleRect().maxX());

    scrollBandTo(1000);  // the clip view stops at the band's end
    EXPECT_DOUBLE_EQ(bandScroll(), c.maxScroll);
    EXPECT_DOUBLE_EQ(header().origin.x, c.endHeaderX);
    EXPECT_DOUBLE_EQ(header().size.width, c.endHeaderWidth);
    EXPECT_DOUBLE_EQ(list().origin.x, c.endHeaderX + c.endHeaderWidth + 13);
    EXPECT_DOUBLE_EQ(list().size.width, c.endListWidth);
    // The page buttons sit 15 points above the grid at its right end.
    const pal::Rect bar = page->toolbarView()->frame();
    EXPECT_DOUBLE_EQ(bar.maxX(), list().maxX());
    EXPECT_DOUBLE_EQ(bar.origin.y, list().maxY() + 15);
    // ... whole, inside the band that clips them.
    EXPECT_LE(bar.maxY(), container->documentView()->bounds().maxY());
    EXPECT_GE(bar.origin.y, container->documentView()->bounds().origin.y);

    scrollBandTo(20);  // within the first 30 points the header moves with the band
    EXPECT_DOUBLE_EQ(header().origin.x, 30);
    EXPECT_DOUBLE_EQ(header().size.width, 140);
    stack.manager->playlist()->removeAllPlayerItems();
  }
}

TEST_F(PlaylistPage, WheelEventsOverTheGridScrollTheBandFirstAndTheGridOnceTheBandIsAtItsEnd) {
  addEntries(10);
  showPage(980);
  const pal::Rect gridInWindow = page->listView()->superview()->convertRectToView(list(), nullptr);
  const pal::Point overGrid{gridInWindow.midX(), gridInWindow.midY()};
  auto wheel = [&](double dx) {
    window->sendEvent(pal::Event::scrollWheelEvent(overGrid, 0, 0, dx, 0, true));
  };
  wheel(-60);
  EXPECT_DOUBLE_EQ(bandScroll(), 60);
  EXPECT_DOUBLE_EQ(gridScroll(), 0);
  wheel(-100);  // the band stops at 110
  EXPECT_DOUBLE_EQ(bandScroll(), 110);
  EXPECT_DOUBLE_EQ(header().size.width, 60);
  wheel(-100);  // now the grid
  EXPECT_DOUBLE_EQ(bandScroll(), 110);
  EXPECT_DOUBLE_EQ(gridScroll(), 100);
  wheel(150);  // back: the grid returns to its start first
  EXPECT_DOUBLE_EQ(gridScroll(), 0);
  EXPECT_DOUBLE_EQ(bandScroll(), 110);
  wheel(50);  // then the band, widening the header
  EXPECT_DOUBLE_EQ(bandScroll(), 60);
  EXPECT_DOUBLE_EQ(header().size.width, 110);

  // Outside a wheel delivery the grid is hit as usual (its cells take clicks).
  pal::View* hit = window->contentView()->hitTest(overGrid);
  EXPECT_NE(hit, page->containerScrollView().get());
  EXPECT_TRUE(hit && hit->isDescendantOf(page->listView().get()));
}

TEST_F(PlaylistPage, AppearingRaisesASmallWindowToExactly980By552) {
  struct Case {
    pal::Size content;
    pal::Size expected;
  } cases[] = {
      {{800, 600}, {980, 552}},
      {{1000, 400}, {980, 552}},
      {{1200, 700}, {1200, 700}},
      // The frame holds the title bar too: a content area 540 high gives a frame 562 high, which is not low.
      {{990, 540}, {990, 540}},
  };
  addEntries(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.width);
    showPage(c.content.width);
    window->setContentSize(c.content);
    page->viewDidAppear();
    EXPECT_EQ(window->contentSize().width, c.expected.width);
    EXPECT_EQ(window->contentSize().height, c.expected.height);
    EXPECT_EQ(window->minSize().width, 980);
    EXPECT_EQ(window->minSize().height, 552);
  }
}

TEST_F(PlaylistPage, TheGridAppendsEntriesAddedAtTheEndAndInsertsOthersAtTheirIndex) {
  addEntries(3);
  showPage(980);
  auto* matrix = page->listViewController()->matrixView();
  auto playlist = stack.manager->playlist();
  matrix->setSelectedCellIndexs(pal::IndexSet(1));

  // Appending leaves the selection where it is and relays the band out (it no longer fits).
  playlist->addPlayerItem(
      KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(media("End1"))));
  for (int i = 0; i < 5; ++i) {
    playlist->addPlayerItem(KVPLocalFilePlaylistItem::playerItemWithFileURL(
        pal::URL::fileURLWithPath(media("End" + std::to_string(i + 2)))));
  }
  EXPECT_EQ(matrix->selectedCellIndexs(), std::optional<pal::IndexSet>(pal::IndexSet(1)));
  EXPECT_DOUBLE_EQ(header().origin.x, 30) << "9 entries do not fit in 980 points";
  EXPECT_FALSE(page->toolbarView()->isHidden());

  // Inserting in front shifts the selection by the inserted count.
  playlist->insertPlayerItems(
      {KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(media("Front")))},
      pal::IndexSet(0));
  EXPECT_EQ(matrix->selectedCellIndexs(), std::optional<pal::IndexSet>(pal::IndexSet(2)));

  // Removing entries shrinks the grid; with 3 left the band fits again.
  pal::IndexSet doomed;
  for (std::size_t index = 3; index < 10; ++index) {
    doomed.addIndex(index);
  }
  playlist->removePlayerItemsAtIndexes(doomed);
  ASSERT_EQ(playlist->count(), 3u);
  EXPECT_DOUBLE_EQ(list().size.width, 474);
  EXPECT_TRUE(page->toolbarView()->isHidden());
}

TEST_F(PlaylistPage, TheHeaderOpensChosenFilesAndPlaysTheFirst) {
  addEntries(1);
  showPage(980);
  const std::string b = media("B");
  const std::string c = media("C");
  page->addButton()->sendAction();
  ASSERT_EQ(backend->requests().size(), 1u);
  EXPECT_EQ(backend->requests()[0].parent.lock(), window);
  ASSERT_TRUE(
      backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(b), pal::URL::fileURLWithPath(c)}));
  drainMainQueue();
  EXPECT_EQ(order(), "E0 B C ");
  const auto current = std::dynamic_pointer_cast<ZNPPlayerItem>(stack.controller->currentPlayerItem());
  ASSERT_TRUE(current);
  EXPECT_EQ(current->title(), "B");
}

TEST_F(PlaylistPage, AFolderWithoutMediaOrACancelOpensNothing) {
  addEntries(1);
  showPage(980);
  const auto emptyFolder = dir / "nothing here";
  testsupport::writeFile(emptyFolder / "notes.txt", "text");

  page->clickAddButton();
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(emptyFolder.string())}));
  drainMainQueue();
  page->clickAddButton();
  ASSERT_TRUE(backend->respond(pal::ModalResponse::Cancel));
  drainMainQueue();

  EXPECT_EQ(order(), "E0 ");
  EXPECT_FALSE(stack.controller->currentPlayerItem());
  EXPECT_TRUE(stack.player->actions().empty());
}

TEST_F(PlaylistPage, TheToolbarAddButtonIsTheHeadersActionAndTheHeaderIsReadableByKey) {
  addEntries(1);
  showPage(980);
  EXPECT_EQ(page->valueForKey("addButton").asObject<MZRHoverButton>(), page->addButton());
  page->toolbar()->addButton()->sendAction();
  EXPECT_EQ(backend->requests().size(), 1u);
  EXPECT_FALSE(page->toolbar()->openPanel()) << "the page's own panel answers, not the toolbar's";
  EXPECT_TRUE(page->openPanel());
}

TEST_F(PlaylistPage, TheLogoSitsInTheTopRightCornerAndTheBandIsCentredVertically) {
  addEntries(1);
  showPage(980);
  const pal::Rect logo = page->logoImageView()->frame();
  const pal::Rect root = page->view()->frame();
  EXPECT_DOUBLE_EQ(logo.maxX(), root.maxX() - 12);
  EXPECT_DOUBLE_EQ(logo.maxY(), root.maxY() - 12);
  const pal::Rect band = page->containerScrollView()->frame();
  EXPECT_DOUBLE_EQ(band.origin.x, 0);
  EXPECT_DOUBLE_EQ(band.midY(), root.midY());
}

}  // namespace

TEST(PlaylistAddButtonCell, DrawsAWhitePlusSizedToTheButtonOverItsBackground) {
  for (const auto& [width, arm] : {std::pair{140.0, 35}, std::pair{80.0, 26}, std::pair{0.0, 15}}) {
    EXPECT_EQ(MZRPlaylistAddButtonCell::plusLength(width), arm) << width;
  }
  auto window = pal::Window::make({140, 100});
  auto button = std::make_shared<MZRHoverButton>(pal::Rect{0, 0, 140, 100});
  button->setCell(std::make_shared<MZRPlaylistAddButtonCell>());
  button->setBordered(false);
  button->setBackgroundColor(pal::Color::deviceWhite(0, 1), MZRHoverButtonStatusNormal);
  window->contentView()->addSubview(button);
  window->display();
  const auto image = window->backingImage();
  const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
  // The centre and both arms out to their ends (35 points across) are white; just beyond the arms is not.
  EXPECT_EQ(image->pixelAt(70, 50), white);
  EXPECT_EQ(image->pixelAt(70 - 17, 50), white);
  EXPECT_EQ(image->pixelAt(70 + 16, 50), white);
  EXPECT_EQ(image->pixelAt(70, 50 - 16), white);
  EXPECT_EQ(image->pixelAt(70, 50 + 16), white);
  EXPECT_NE(image->pixelAt(70 + 19, 50), white);
  EXPECT_NE(image->pixelAt(60, 40), white);
}
