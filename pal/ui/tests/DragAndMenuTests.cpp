// The headless drag-and-drop and menu models: pasteboard items and file names, a dragging session's items,
// pasteboard, source answers and single end, and menus with their items and context-menu presenter.

#include <gtest/gtest.h>

#include "pal/foundation/Exception.h"
#include "pal/ui/DraggingInfo.h"
#include "pal/ui/DraggingSession.h"
#include "pal/ui/Menu.h"
#include "pal/ui/View.h"

namespace {

// A view that is also a dragging source, as DraggingSession::begin takes its source as a view and
// refuses one that cannot answer as a source. It records the start points and end operations it is
// told about.
class Source : public pal::View, public pal::DraggingSource {
 public:
  unsigned sourceOperationMaskForDraggingContext(pal::DraggingSession&,
                                                 pal::DraggingContext context) override {
    // The two contexts get different answers, so a test can tell from the mask which context was
    // asked about.
    return context == pal::DraggingContext::WithinApplication ? pal::DragOperationMove
                                                              : pal::DragOperationCopy;
  }
  void draggingSessionWillBeginAtPoint(pal::DraggingSession&, pal::Point p) override { began.push_back(p); }
  void draggingSessionEndedAtPoint(pal::DraggingSession&, pal::Point, unsigned op) override {
    ended.push_back(op);
  }
  std::vector<pal::Point> began;
  std::vector<unsigned> ended;
};

// Wraps the text in a pasteboard item under the string type, so the test can read it back from the
// session's pasteboard and tell the items apart.
pal::Ref<pal::DraggingItem> itemWith(const std::string& text) {
  auto writer = pal::PasteboardItem::make();
  writer->setString(text, pal::kPasteboardTypeString);
  return pal::DraggingItem::make(writer);
}

TEST(PasteboardTest, FileNamesAndOwnTypes) {
  auto board = pal::Pasteboard::make("drag");
  board->setFileNames({"/media/a.mkv", "/media/b.mp4"});
  EXPECT_EQ(board->fileNames(), (std::vector<std::string>{"/media/a.mkv", "/media/b.mp4"}));
  EXPECT_EQ(board->types(), (std::vector<std::string>{pal::kPasteboardTypeFileNames}));
  // The count is compared with its earlier value and not with a fixed number, since what matters
  // is that clearing raises it.
  const int before = board->changeCount();
  board->clearContents();
  EXPECT_GT(board->changeCount(), before);
  EXPECT_TRUE(board->fileNames().empty());

  auto first = pal::PasteboardItem::make();
  first->setString("1", "org.example.index");
  first->setString("2", "org.example.index");  // replaces
  auto nothing = pal::PasteboardItem::make();
  // Of the three entries the item without any type and the null pointer are skipped, which leaves
  // one. The list holds plain pointers, so the items stay owned by the test during the call.
  board->writeObjects({first.get(), nothing.get(), nullptr});
  ASSERT_EQ(board->pasteboardItems().size(), 1u);
  EXPECT_EQ(board->propertyListForType("org.example.index"), pal::Value("2"));
  EXPECT_FALSE(board->propertyListForType("org.example.other").has_value());
}

TEST(DraggingSessionTest, CarriesItemsTellsTheSourceAndEndsOnce) {
  auto source = std::make_shared<Source>();
  std::vector<pal::Ref<pal::DraggingSession>> started;
  // The starter is shared by all sessions and this one refers to a local vector. It is taken out
  // again straight after begin, before the vector can go out of scope.
  pal::DraggingSession::setSessionStarter(
      [&](const pal::Ref<pal::DraggingSession>& s) { started.push_back(s); });
  const auto press = pal::Event::mouseEvent(pal::EventType::LeftMouseDown, {12, 34}, 0, 1);
  auto session = pal::DraggingSession::begin({itemWith("a"), itemWith("b")}, press, source);
  pal::DraggingSession::setSessionStarter(nullptr);
  ASSERT_NE(session, nullptr);
  // The starter ran once, and with the very session that begin returned.
  EXPECT_EQ(started, (std::vector<pal::Ref<pal::DraggingSession>>{session}));
  EXPECT_EQ(pal::DraggingSession::lastSession(), session);
  EXPECT_EQ(source->began, (std::vector<pal::Point>{{12, 34}}));
  // Each dragged item becomes one pasteboard item in the order given, so index 1 holds "b".
  ASSERT_EQ(session->draggingPasteboard()->pasteboardItems().size(), 2u);
  EXPECT_EQ(session->draggingPasteboard()->pasteboardItems()[1]->stringForType(pal::kPasteboardTypeString),
            "b");

  auto info = pal::DraggingInfo::makeForSession(*session);
  EXPECT_EQ(info->draggingSource(), source);
  // The info asks the source for the context within the application, hence Move; Copy would mean
  // it had asked about the outside.
  EXPECT_EQ(info->draggingSourceOperationMask(), pal::DragOperationMove);
  EXPECT_EQ(info->draggingPasteboard(), session->draggingPasteboard());

  session->end({0, 0}, pal::DragOperationMove);
  // A second end is ignored. The source has heard of Move alone, so it cannot act twice on one
  // drag or have its result overwritten by None.
  session->end({0, 0}, pal::DragOperationNone);
  EXPECT_EQ(source->ended, (std::vector<unsigned>{pal::DragOperationMove}));
  EXPECT_TRUE(session->isEnded());
}

TEST(DraggingSessionTest, RefusesAStrangeSourceAndStartsNothingWithoutItems) {
  const auto press = pal::Event::mouseEvent(pal::EventType::LeftMouseDown, {0, 0}, 0, 1);
  // A plain view does not implement DraggingSource, which counts as a caller's mistake and throws.
  // An empty item list is an ordinary outcome and gives a null session.
  EXPECT_THROW(pal::DraggingSession::begin({itemWith("a")}, press, std::make_shared<pal::View>()),
               pal::InvalidArgumentException);
  EXPECT_EQ(pal::DraggingSession::begin({}, press, std::make_shared<Source>()), nullptr);
  EXPECT_THROW(pal::DraggingItem::make(nullptr), pal::InvalidArgumentException);
  // A session whose source has gone allows nothing.
  auto source = std::make_shared<Source>();
  auto session = pal::DraggingSession::begin({itemWith("a")}, press, source);
  // Drops the last strong reference. The session holds its source weakly, so it must notice the
  // loss and answer with no operation instead of calling a destroyed view.
  source.reset();
  EXPECT_EQ(session->sourceOperationMask(pal::DraggingContext::WithinApplication), pal::DragOperationNone);
}

TEST(MenuTest, ItemsTagsStatesAndActions) {
  auto menu = pal::Menu::make("Playlist");
  int chosen = 0;
  // The handler receives the item itself and reads the tag from it, so chosen becoming 7 shows
  // that the right item was passed.
  auto play = pal::MenuItem::make(
      "Play", [&](pal::MenuItem& item) { chosen = item.tag(); }, 7);
  menu->addItem(play);
  menu->addItem(pal::MenuItem::separatorItem());
  auto sub = pal::Menu::make("Sort");
  auto sort = pal::MenuItem::make("Sort By");
  sort->setSubmenu(sub);
  // Inserting at 0 pushes the others down: the order is now the submenu item, Play, the separator.
  // That is why Play is found at index 1 and the separator is items()[2].
  menu->insertItem(sort, 0);
  EXPECT_EQ(menu->numberOfItems(), 3u);
  EXPECT_EQ(menu->itemWithTag(7), play.get());
  EXPECT_EQ(menu->itemWithTitle("Sort By"), sort.get());
  EXPECT_EQ(menu->indexOfItem(play.get()), 1u);
  EXPECT_EQ(play->menu(), menu.get());
  EXPECT_TRUE(sort->hasSubmenu());

  EXPECT_TRUE(play->performAction());
  EXPECT_EQ(chosen, 7);
  play->setEnabled(false);
  // Set back to 0 so that a handler run by the disabled item would show up as 7.
  chosen = 0;
  EXPECT_FALSE(play->performAction());
  EXPECT_EQ(chosen, 0);
  EXPECT_FALSE(menu->items()[2]->performAction());  // separator
  play->setState(pal::ControlState::On);
  EXPECT_EQ(play->state(), pal::ControlState::On);

  // Play already belongs to a menu, and an item can be in one menu at a time. It has to be removed
  // from the first before another will take it.
  EXPECT_THROW(pal::Menu::make()->addItem(play), pal::InvalidArgumentException);
  // The menu has 3 items, so position 9 lies beyond the end and is refused; the item is not simply
  // appended.
  EXPECT_THROW(menu->insertItem(pal::MenuItem::make("x"), 9), pal::RangeException);
  // Removal also clears the item's link to its menu. The local reference keeps the item alive, so
  // both sides can be checked.
  menu->removeItem(play.get());
  EXPECT_EQ(play->menu(), nullptr);
  EXPECT_EQ(menu->indexOfItem(play.get()), pal::NotFound);
}

TEST(MenuTest, ContextMenusGoToThePresenterWhenThereIsOne) {
  auto menu = pal::Menu::make("m");
  const auto click = pal::Event::mouseEvent(pal::EventType::RightMouseDown, {1, 1}, 0, 1);
  pal::Menu::popUpContextMenu(menu, click, nullptr);  // headless: nothing to show, nothing happens
  int shown = 0;
  // The presenter is shared by all menus and captures locals of this test, so it has to be cleared
  // before the test returns.
  pal::Menu::setContextMenuPresenter([&](const pal::Ref<pal::Menu>& m, const pal::Event&, pal::View*) {
    EXPECT_EQ(m, menu);
    ++shown;
  });
  pal::Menu::popUpContextMenu(menu, click, nullptr);
  // A null menu never reaches the presenter: the count stays at 1 from the call before.
  pal::Menu::popUpContextMenu(nullptr, click, nullptr);
  pal::Menu::setContextMenuPresenter(nullptr);
  EXPECT_EQ(shown, 1);
}

}  // namespace
