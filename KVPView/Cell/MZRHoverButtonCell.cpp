/*
 * Keeps four optional tables of looks keyed by status, plus the hovered and selected flags, and
 * picks from them each time the cell is drawn. Setters change a table or flag and ask the control
 * view to redraw; nothing is worked out ahead of drawing. Title, background and border use the
 * single status from currentStatus, while images go through imageForState, which can fall back
 * from one status to another. Drawing also tells a missing table from an empty one, so whether a
 * table has been made matters as well as what it holds.
 */
#include "KVPView/Cell/MZRHoverButtonCell.h"

#include "pal/ui/BezierPath.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/View.h"

namespace {

template <class Table, class Value>
void storeOrRemove(std::optional<Table>& table, long status, std::optional<Value> value) {
  // The table is made even when there is only something to remove, so after any call it exists,
  // perhaps empty.
  if (!table) {
    table.emplace();
  }
  if (value) {
    (*table)[status] = std::move(*value);
  } else {
    table->erase(status);
  }
}

template <class Table>
auto lookUp(std::optional<Table>& table, long status) -> std::optional<typename Table::mapped_type> {
  if (!table) {
    table.emplace();
  }
  const auto found = table->find(status);
  if (found == table->end()) {
    return std::nullopt;
  }
  return found->second;
}

// The entry of an existing table, without making the table.
template <class Table>
const typename Table::mapped_type* entry(const std::optional<Table>& table, long status) {
  // Drawing reads through this function because it must not create tables: a missing one means
  // that the cell leaves that part to the plain button drawing.
  if (!table) {
    return nullptr;
  }
  const auto found = table->find(status);
  // The pointer leads into the map itself and holds only until the entry is erased or the table
  // replaced, so it is used within one drawing call and not kept.
  return found == table->end() ? nullptr : &found->second;
}

}  // namespace

MZRHoverButtonCell::MZRHoverButtonCell() = default;

void MZRHoverButtonCell::setHovered(bool hovered) {
  if (hovered_ != hovered) {
    hovered_ = hovered;
    updateButtonAppearance();
  }
}

void MZRHoverButtonCell::setSelected(bool selected) {
  if (selected_ != selected) {
    selected_ = selected;
    updateButtonAppearance();
  }
}

void MZRHoverButtonCell::setHighlighted(bool highlighted) {
  pal::ButtonCell::setHighlighted(highlighted);
  updateButtonAppearance();
}

void MZRHoverButtonCell::updateButtonAppearance() {
  // A cell without a control view has nothing to redraw; the stored values are read at its next
  // drawing.
  if (pal::View* view = controlView()) {
    view->setNeedsDisplay(true);
  }
}

void MZRHoverButtonCell::mouseHovered(const pal::Event&) {
  setHovered(true);
}

void MZRHoverButtonCell::mouseUnhoverd(const pal::Event&) {
  setHovered(false);
}

void MZRHoverButtonCell::setTitleAttributes(std::optional<pal::AttributeDictionary> attributes, long status) {
  storeOrRemove(titleAttributes_, status, std::move(attributes));
  updateButtonAppearance();
}

std::optional<pal::AttributeDictionary> MZRHoverButtonCell::titleAttributesForStatus(long status) {
  return lookUp(titleAttributes_, status);
}

void MZRHoverButtonCell::setImage(pal::Ref<pal::Image> image, long status) {
  // This has to come before the store below, which moves the image away. A null image for the
  // normal status clears the cell's own image as well.
  if (status == MZRHoverButtonStatusNormal) {
    setImage(image);
  }
  // A null image becomes an empty optional, so it removes the entry instead of storing a null one.
  storeOrRemove(images_, status, image ? std::optional(std::move(image)) : std::nullopt);
  updateButtonAppearance();
}

pal::Ref<pal::Image> MZRHoverButtonCell::imageForStatus(long status) {
  return lookUp(images_, status).value_or(nullptr);
}

void MZRHoverButtonCell::setBackgroundColor(std::optional<pal::Color> color, long status) {
  storeOrRemove(backgrounds_, status, color);
  updateButtonAppearance();
}

std::optional<pal::Color> MZRHoverButtonCell::backgroundColorForStatus(long status) {
  return lookUp(backgrounds_, status);
}

void MZRHoverButtonCell::setBorderColor(std::optional<pal::Color> color, long status) {
  storeOrRemove(borderColors_, status, color);
  updateButtonAppearance();
}

std::optional<pal::Color> MZRHoverButtonCell::borderColorForStatus(long status) {
  return lookUp(borderColors_, status);
}

MZRHoverButtonCell::TitleAttributesTable& MZRHoverButtonCell::statusTitleAttributes() {
  // Edits made through the returned reference ask for no redraw, unlike those made through the
  // setters per status.
  return titleAttributes_ ? *titleAttributes_ : titleAttributes_.emplace();
}

MZRHoverButtonCell::ImageTable& MZRHoverButtonCell::statusImages() {
  return images_ ? *images_ : images_.emplace();
}

MZRHoverButtonCell::ColorTable& MZRHoverButtonCell::statusBackgrounds() {
  return backgrounds_ ? *backgrounds_ : backgrounds_.emplace();
}

MZRHoverButtonCell::ColorTable& MZRHoverButtonCell::statusBorderColors() {
  return borderColors_ ? *borderColors_ : borderColors_.emplace();
}

// The first condition that holds wins. An enabled, unpressed button that is both hovered and
// selected gives hover (1), and selected (4) once the hover ends; when disabled it gives 0
// whatever the other flags say.
long MZRHoverButtonCell::currentStatus() const {
  if (!isEnabled()) {
    return MZRHoverButtonStatusDisabled;
  }
  if (isHighlighted()) {
    return MZRHoverButtonStatusPressed;
  }
  if (hovered_) {
    return MZRHoverButtonStatusHover;
  }
  if (selected_) {
    return MZRHoverButtonStatusSelected;
  }
  return MZRHoverButtonStatusNormal;
}

void MZRHoverButtonCell::drawWithFrame(pal::Rect cellFrame, pal::View& controlView) {
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (context && (backgrounds_ || borderColors_)) {
    const long status = currentStatus();
    const pal::Color* background = entry(backgrounds_, status);
    const pal::Color* border = entry(borderColors_, status);
    pal::BezierPath path = pal::BezierPath::withRoundedRect(cellFrame, cornerRadius_, cornerRadius_);
    // Saved and restored so that the colours set here do not carry over into the button drawing
    // below.
    context->saveGraphicsState();
    if (backgrounds_) {
      // A status without an entry gets the clear colour; the normal status's colour is not used in
      // its place.
      context->setFillColor(background ? *background : pal::Color::clearColor());
      path.fill(*context);
    }
    // Stroked after the fill so that the border lies on top of the background. It needs both a
    // positive width and a border table.
    if (borderWidth_ > 0 && borderColors_) {
      context->setStrokeColor(border ? *border : pal::Color::clearColor());
      path.setLineWidth(double(borderWidth_));
      path.stroke(*context);
    }
    context->restoreGraphicsState();
  }
  // Runs in every case, and last, so that the button's own drawing lands over the background.
  pal::ButtonCell::drawWithFrame(cellFrame, controlView);
}

pal::Ref<pal::Image> MZRHoverButtonCell::imageForState(const pal::Ref<pal::Image>& passedIn) const {
  if (!images_) {
    return passedIn;
  }
  // A disabled button uses its own entry or the image passed in; it does not fall back to the
  // normal entry.
  if (!isEnabled()) {
    const pal::Ref<pal::Image>* disabled = entry(images_, MZRHoverButtonStatusDisabled);
    return disabled ? *disabled : passedIn;
  }
  const std::pair<bool, long> candidates[] = {{isHighlighted(), MZRHoverButtonStatusPressed},
                                              {hovered_, MZRHoverButtonStatusHover},
                                              {selected_, MZRHoverButtonStatusSelected}};
  // Unlike currentStatus, a state that holds but has no image is passed over. With images for
  // hover and normal only, a button both pressed and hovered shows the hover image, though its
  // title and colours follow pressed.
  for (const auto& [holds, status] : candidates) {
    if (holds) {
      if (const pal::Ref<pal::Image>* image = entry(images_, status)) {
        return *image;
      }
    }
  }
  const pal::Ref<pal::Image>* normal = entry(images_, MZRHoverButtonStatusNormal);
  // Once a table exists, an enabled button no longer uses the image passed in: without a normal
  // entry the result is null.
  return normal ? *normal : nullptr;
}

void MZRHoverButtonCell::drawImage(const pal::Ref<pal::Image>& image,
                                   pal::Rect frame,
                                   pal::View& controlView) {
  pal::ButtonCell::drawImage(imageForState(image), frame, controlView);
}

pal::Rect MZRHoverButtonCell::drawTitle(const pal::AttributedString& title,
                                        pal::Rect frame,
                                        pal::View& controlView) {
  // There is no fallback between statuses here: if the current one has no attributes, the title is
  // drawn as it came, even when normal has some.
  if (const pal::AttributeDictionary* attributes = entry(titleAttributes_, currentStatus())) {
    const pal::AttributedString styled(title.string(), attributes->appliedTo(title.attributes()));
    return pal::ButtonCell::drawTitle(styled, frame, controlView);
  }
  return pal::ButtonCell::drawTitle(title, frame, controlView);
}
