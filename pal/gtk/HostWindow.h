#pragma once
// pal::gtk::HostWindow: shows one pal::Window in a GtkWindow. A drawing area paints the window's backing
// bitmap (and the newest frame of the video views it was given, or leaves their place clear over the GL
// areas their OpenGL drawers draw in), redraws when a view asks, resizes the
// content with the GTK window, turns GTK input into pal::Event, and carries title, size limits, full
// screen, miniaturise, close and key/main state across. Main thread only.

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pal/gtk/ClickCounter.h"
#include "pal/gtk/GObjectPtr.h"
#include "pal/gtk/GlVideoArea.h"
#include "pal/gtk/ToolbarBand.h"
#include "pal/ui/DraggingDestination.h"
#include "pal/ui/DraggingInfo.h"
#include "pal/ui/DraggingSession.h"
#include "pal/ui/MagnificationGestureRecognizer.h"
#include "pal/ui/VideoView.h"
#include "pal/ui/Window.h"

namespace pal::gtk {

class HostWindow {
 public:
  // The GtkWindow joins `application` when one is given.
  explicit HostWindow(Ref<Window> window, GtkApplication* application = nullptr);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // The host of a pal::Window, or nullptr.
  static HostWindow* hostFor(const Window* window);

  const Ref<Window>& window() const { return window_; }
  GtkWindow* gtkWindow() const { return gtkWindow_.get(); }
  GtkWidget* drawingArea() const { return area_; }
  // The native widgets of the window's native views, in the order they were placed.
  std::vector<GtkWidget*> nativeWidgets() const;
  // Places, moves and removes the native views' widgets as the view tree has them now (the host also
  // does it by itself after each paint).
  void syncNativeViews();

  void show();
  void setTitle(const std::string& title);
  std::string title() const;
  // The smallest content size the user may make: the pal::Window's minimum size, which the host follows
  // whoever sets it. GTK 4 has no largest size, so a maximum equal to the minimum makes the window
  // fixed-size and other maximums are kept for callers only.
  void setContentMinSize(Size size);
  void setContentMaxSize(Size size);
  std::optional<Size> contentMaxSize() const { return maxSize_; }

  // When the window last became the desktop's active window (monotonic microseconds; 0: never).
  gint64 lastActivated() const { return lastActivated_; }
  // Whether a window manager hands the keyboard around on the display (otherwise the program does).
  static bool hasWindowManager(GdkDisplay* display);

  bool isFullScreen() const { return fullScreen_; }
  void toggleFullScreen();
  void miniaturize();
  // Maximises the window or gives it its size back, as the pal::Window's zoomed state says.
  void followZoom();
  // The desktop moves the window from the last press on, until its button is released (a drag of the
  // window's own title area).
  void beginMove();
  // No decorations and no frame around the content (a panel); before the window is first shown.
  void becomeBorderless();
  // Whether the window draws its own title area (client-side decorations: no title bar of the desktop).
  bool drawsOwnTitleArea() const { return ownTitleArea_; }
  // Posts will-close, closes the GtkWindow and marks the pal::Window closed.
  void close();
  // The X window of the GtkWindow now (0 when it has none, or off X11).
  unsigned long x11Window() const;
  // The desktop destroyed the X window (another program, a window manager's kill): the window closes as
  // on a close request, and the GtkWindow lets its surface go so that a later show makes a new one. The
  // X errors of requests on the dead window made meanwhile are ignored.
  void closeDestroyedByDesktop();

  // Paints the view's newest frame in its rectangle and redraws when a new frame is presented. Video views
  // placed anywhere in the window's view tree are also found by themselves at the next paint.
  void addVideoView(const Ref<VideoView>& view);
  // The GtkWindow takes the size that gives its content area the pal::Window's content size (after the
  // program resized it).
  void followContentSize();
  // What the GtkWindow has beyond its content area in width and height (menu bar, toolbar band as the
  // window has it now, the frame GTK draws itself); before the first layout, the band alone.
  Size sizeAroundContent() const;
  // Puts a menu bar above the content (the window keeps it). It hides while the window is in full screen.
  void setMenuBar(GtkWidget* bar);

  // Placement and ground. The colour the content lies on (under the video and the view tree); none leaves
  // the desktop theme's window background.
  void setUnderlayColor(std::optional<Color> color);
  // Puts the top-left corner of the window's content area at the point (desktop coordinates, top-left
  // origin, as GDK measures): at once when shown, otherwise as soon as it is mapped.
  void placeContentAt(int x, int y);
  // Whether the desktop of the display can keep a window above the others (an X11 window manager that
  // knows the above state; a Wayland compositor, or X11 without a window manager, offers no way).
  static bool canKeepAbove(GdkDisplay* display);
  // Where the desktop shows the content area now (desktop coordinates, top-left origin); none while the
  // window is not on screen or the desktop cannot tell.
  std::optional<GdkRectangle> contentOnDesktop() const;

  // Shows or hides the pointer over the content (hidden: a blank cursor until the program shows it again).
  void setPointerHidden(bool hidden);
  bool isPointerHidden() const { return pointerHidden_; }
  // Every host follows pal::Cursor's hidden-until-moved state (installed by the GTK application).
  static void followHiddenPointer(bool hidden);

  // The view under a point (base coordinates) that takes drops, or nullptr.
  DraggingDestination* dropDestinationAt(Point base) const;

  // Input entry points (also what a test drives): widget coordinates, top-left origin.
  void pointerMoved(double x, double y, GdkModifierType state, double timestamp);
  void pointerLeft(double timestamp);
  // On activation and layout: when the window has not seen the pointer yet but it lies over the window, a
  // move there.
  void notePointerAlreadyInside();
  void buttonPressed(int gdkButton, double x, double y, GdkModifierType state, double timestamp);
  void buttonReleased(int gdkButton, double x, double y, GdkModifierType state, double timestamp);
  void scrolled(GdkScrollDirection direction,
                double dx,
                double dy,
                bool pixelUnit,
                GdkModifierType state,
                double timestamp);
  void keyChanged(bool pressed, guint keyval, GdkModifierType state, double timestamp);
  // A popup opened under a held button (a context menu on a right press) takes the pointer and so the
  // button's release: the window stops counting the button as held, so later motion is plain movement
  // again rather than a drag that never ends.
  void popupTookPointer();

  // Drags of the program's own within a window (a dragging session one of its views began, such as a
  // playlist cell being reordered): from the session's start the pointer's moves go to the drop
  // destinations under it rather than to the view that was pressed, the dragged picture follows the
  // pointer, and the release drops there and ends the session (with no operation when nothing took the
  // drop). The GTK application routes every session begun by a view in a hosted window here.
  static void beginSessionDragFor(const Ref<DraggingSession>& session);
  void beginSessionDrag(const Ref<DraggingSession>& session);
  bool isSessionDragging() const { return sessionDrag_ != nullptr; }
  // Entry points of a session drag (widget coordinates, top-left origin); false when none runs.
  bool sessionDragMoved(double x, double y);
  bool sessionDragReleased(double x, double y);

  // Pinch entry points (what GTK's zoom gesture calls, and what a test drives): a pinch begins at a point
  // (widget coordinates, top-left origin) and goes to the magnification recognizer of the view there (or of
  // its nearest superview with one); false when there is none or it refuses. scale is the fingers' spread
  // against the start (1 at the start).
  bool pinchBegan(double x, double y);
  void pinchChanged(double scale);
  void pinchEnded(bool cancelled);

  // Drag entry points (what the GTK drop target calls, and what a test drives): widget coordinates,
  // top-left origin; the answers are DragOperation bits. A drag enters with the local paths known so far,
  // moves, and ends by leaving or by a drop with the paths it carries.
  unsigned dragEntered(std::vector<std::string> paths, double x, double y);
  unsigned dragMoved(double x, double y);
  void dragLeft();
  bool dropped(std::vector<std::string> paths, double x, double y);

 private:
  void applyContentMinSize(Size size);
  static void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
  static void drawPatch(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
  // Underlay, video, views and a dragged picture, in widget coordinates.
  void paintContent(cairo_t* cr);
  // Repaints the whole content.
  void redrawAll();
  // Repaints what the views marked: in the patch when it covers the marks, otherwise the whole content.
  void redrawMarked();
  bool patchCovers(Rect marked) const;
  void placePatch(GdkRectangle rect);
  bool showsVideo() const;
  // Runs work at the main loop's next idle turn (after GTK's painting), unless the host is gone by then.
  void atNextIdle(void (*work)(HostWindow& host));
  static void resized(GtkDrawingArea* area, int width, int height, gpointer self);
  static gboolean handleEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
  static gboolean closeRequested(GtkWindow* window, gpointer self);
  static void activeChanged(GObject* object, GParamSpec* pspec, gpointer self);
  // Key and main as GTK's activity says, except while a menu of the window's own is open (see there).
  void followActivity();
  void watchPopover(GtkWidget* popover);
  void unwatchPopover();
  static void watchedPopoverClosed(GtkPopover* popover, gpointer self);
  GtkWidget* watchedPopover_ = nullptr;  // the open menu whose closing has activity looked at again
  static void menuBarPressed(GtkGestureClick* gesture, int presses, double x, double y, gpointer self);
  GtkGesture* menuBarPress_ = nullptr;  // owned by the bar's holder
  static void fullScreenChanged(GObject* object, GParamSpec* pspec, gpointer self);
  static void scaleChanged(GObject* object, GParamSpec* pspec, gpointer self);
  static void realized(GtkWidget* widget, gpointer self);
  static void surfaceStateChanged(GObject* object, GParamSpec* pspec, gpointer self);
  // GTK leaves the keyboard focus on the menu bar once one of its menus closed: the content's keys (the
  // program's shortcuts among them) then went nowhere. The content takes it back.
  static void focusWidgetChanged(GObject* object, GParamSpec* pspec, gpointer self);
  static gboolean returnFocusFromMenuBar(gpointer self);
  guint focusReturnIdle_ = 0;
  // Asks the desktop never to give the window the keyboard (a window that cannot become key).
  void refuseDesktopFocus();
  // Asks the desktop for the keyboard when a press lands in the window while another has it.
  void takeKeyboardOnPress();
  void applyStandardButtons();
  // The cursor of the window's own X window (nullptr: its parent's); nothing on other displays.
  void setX11WindowCursor(GdkCursor* cursor);
  static void pointerMovedOverWindow(GtkEventControllerMotion* controller, double x, double y, gpointer self);
  // The pointer crossing into or out of the content (the drawing area), reported as a move there or an
  // exit from the window.
  static void pointerEnteredContent(GtkEventControllerMotion* controller, double x, double y, gpointer self);
  static void pointerLeftContent(GtkEventControllerMotion* controller, gpointer self);
  static GdkDragAction dropEnter(GtkDropTarget*, double x, double y, gpointer self);
  static GdkDragAction dropMotion(GtkDropTarget*, double x, double y, gpointer self);
  static void dropLeave(GtkDropTarget*, gpointer self);
  static gboolean dropReceived(GtkDropTarget*, const GValue* value, double x, double y, gpointer self);

  Point base(double x, double y) const;
  void viewsNeedDisplay();
  static gboolean viewsDrawDue(gpointer self);
  void paintVideo(cairo_t* cr);
  void discoverVideoViews(View& view);
  // GL areas for the video views whose renderer draws with OpenGL: made, placed under the content, and let
  // go as the views and their drawers come and go.
  void syncGlVideos();
  // A view's drawer changed: an area of the old one goes at once (its drawer detached), a new one comes at
  // the next turn.
  void followGlDrawer(VideoView& view);
  void releaseGlVideo(const VideoGlDrawer* drawer);
  // Where a GL-drawn video lies in the content (top-left origin); none while it is not shown here.
  std::optional<GdkRectangle> glVideoPlace(const Ref<VideoView>& view) const;
  void removeGlVideo(std::vector<std::unique_ptr<GlVideoArea>>::iterator at);
  struct NativePlacement {
    Weak<View> view;
    GtkWidget* widget = nullptr;  // one reference held while placed
    GdkRectangle rect{};          // in the overlay, top-left origin
  };
  void collectNativeViews(View& view, std::vector<NativePlacement>& found) const;
  void scheduleNativeViewSync();
  static gboolean nativeChildPosition(GtkOverlay* overlay,
                                      GtkWidget* widget,
                                      GdkRectangle* allocation,
                                      gpointer self);
  void post(const char* name);
  unsigned dragOperation(double x, double y, bool entering);
  // The destination the drag is over, while it still exists (see DragTarget); null otherwise.
  DraggingDestination* liveDragDestination() const;
  // Tells the destination the drag is over, if it still exists, that the drag has left it.
  void exitDragDestination();

  Ref<Window> window_;
  GObjectPtr<GtkWindow> gtkWindow_;  // destroyed (taken off GTK's toplevel list) before it is let go
  GtkWidget* area_ = nullptr;
  GtkWidget* overlay_ = nullptr;  // holds the drawing area and, over it, the native widgets
  GtkWidget* patch_ = nullptr;    // in the overlay under the native widgets (see redrawMarked)
  GdkRectangle patchRect_{};      // where it lies (top-left origin); empty while unused
  GtkWidget* column_ = nullptr;   // the window's child: menu bar (if any), toolbar band, overlay
  std::unique_ptr<ToolbarBand> band_;
  std::vector<NativePlacement> nativeViews_;
  bool nativeSyncPending_ = false;
  GtkDropTarget* dropTarget_ = nullptr;
  std::vector<Weak<VideoView>> videoViews_;
  std::vector<std::unique_ptr<GlVideoArea>> glVideos_;
  ClickCounter clicks_;
  bool leftDown_ = false;
  bool rightDown_ = false;
  int pressCount_ = 1;  // the click count of the last left or right press, which its release carries
  int otherDown_ = 0;   // the GDK number of the extra button held, 0 for none
  bool pointerHidden_ = false;
  GtkEventController* pointerWatch_ = nullptr;  // the GtkWindow's motion controller (the window owns it)
  bool x11CursorSet_ = false;                   // the X window's own cursor is the blank one
  bool minimized_ = false;
  GdkSurface* surface_ = nullptr;  // watched for the desktop's minimise
  bool fullScreen_ = false;
  bool fullScreenRequested_ = false;
  bool closed_ = false;
  bool ownTitleArea_ = false;
  gint64 lastActivated_ = 0;
  // The last press's device and place on the surface, and the time of the newest event: what the desktop
  // needs to take a move over from the window.
  GdkDevice* pressDevice_ = nullptr;
  double pressSurfaceX_ = 0;
  double pressSurfaceY_ = 0;
  guint32 lastEventTime_ = GDK_CURRENT_TIME;
  bool paintedVideo_ = false;
  // While video frames arrive, a change of the views is drawn with the next frame (viewsNeedDisplay).
  gint64 lastVideoFrameUs_ = 0;  // monotonic time of the last frame's redraw request
  bool viewsDirty_ = false;      // views changed since the last draw
  guint viewsDrawTimer_ = 0;     // the fallback redraw should no frame come
  std::optional<Size> maxSize_;
  // Placement and ground (see setUnderlayColor, placeContentAt).
  static void mapped(GtkWidget* widget, gpointer self);
  void applyPlacement();
  void movePlacedWindow();
  static gboolean placementCheckDue(gpointer self);
  static constexpr guint kPlacementCheckMs = 50;
  static constexpr int kPlacementChecks = 40;  // two seconds
  guint placementCheckTimer_ = 0;
  int placementChecksLeft_ = 0;
  // Tells the window manager whether to keep the window above the others (the pal::Window's level).
  void applyLevel();
  std::optional<Color> underlay_;
  std::optional<std::pair<int, int>> placement_;
  GtkWidget* menuBar_ = nullptr;
  Ref<DraggingInfo> dragInfo_;
  std::shared_ptr<HostWindow*> alive_;  // frame handlers on other threads reach the host through this
  // The destination under a drag, kept across drag events. A view (any object destination) is held weakly,
  // so one removed and freed mid-drag is never called again; the window's own destination, which its owner
  // clears before going, counts only while the window still names it.
  struct DragTarget {
    Weak<Object> owner;
    DraggingDestination* destination = nullptr;
  };
  DragTarget dragTarget_;
  // The pinch under way (see pinchBegan).
  static void zoomBegan(GtkGesture* gesture, GdkEventSequence*, gpointer self);
  static void zoomScaleChanged(GtkGestureZoom*, double scale, gpointer self);
  static void zoomEnded(GtkGesture*, GdkEventSequence*, gpointer self);
  static void zoomCancelled(GtkGesture*, GdkEventSequence*, gpointer self);
  Ref<MagnificationGestureRecognizer> pinch_;
  // The session drag under way (see beginSessionDrag) and the picture that follows the pointer.
  void paintSessionDragPicture(cairo_t* cr);
  Ref<DraggingSession> sessionDrag_;
  Ref<Image> dragPicture_;
  Size dragPictureSize_;     // the dragged frame's size, in points
  Point dragPictureOffset_;  // the pointer's place in the picture (top-left origin)
  Point dragPointer_;        // widget coordinates, top-left origin
};

}  // namespace pal::gtk
