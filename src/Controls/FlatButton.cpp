/*
 * A custom-painted button that places an image and a title by a position constant and draws four
 * colour layers: border, background, image and title. Each layer fades between a normal and a
 * highlight colour. Every colour setter stores its value and calls animateColorWithState, which
 * picks the highlight colours for state 1. animateLayer then starts a fade whose frames write the
 * layer's shown colour and repaint. paintEvent draws only from those shown colours and from frames
 * computed by metricsOf and imageOrigin/titleOrigin. Hover and press change the background normal
 * colour instead of the state.
 */
#include "Controls/FlatButton.h"

#include "Controls/Animations.h"
#include "Controls/FocusRing.h"
#include "Controls/LayerPainter.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Sizes in device-independent units, read fresh on each call so that resizing, font or text
// changes take effect at the next paint.
struct Metrics {
    qreal width, height;     // the button
    qreal imageWidth, imageHeight;
    qreal titleWidth, titleHeight;
    qreal spacing;
    bool hugs;
};

// The sizes the placement of image and title is made of; the title measured in the
// button's font, an absent image or title counting as size 0.
Metrics metricsOf(const FlatButton& button)
{
    const QSizeF image = button.image().isNull() ? QSizeF(0, 0) : button.image().deviceIndependentSize();
    const QSizeF title = button.text().isEmpty() ? QSizeF(0, 0)
                                                 : QFontMetricsF(button.font()).size(Qt::TextSingleLine, button.text());
    return {qreal(button.width()), qreal(button.height()), image.width(), image.height(),
            title.width(), title.height(), button.spacing(), button.imageHugsTitle()};
}

// When hugging, image and title are centred as one group, with the image offset by spacing.
// Otherwise the image is pinned to its edge with a spacing inset. Example: width 100, image 20,
// title 40, spacing 4, imageLeft hugging gives an image at x 16 and a title at x 44. That leaves a
// gap of 8, twice the spacing. Without hugging, the image sits at x 4 and the title at x 56.
QPointF imageOrigin(int position, const Metrics& m)
{
    const qreal centredX = (m.width - m.imageWidth) / 2;
    const qreal centredY = (m.height - m.imageHeight) / 2;
    switch (position) {
    case FlatButton::imageOnly:
    case FlatButton::imageOverlaps:
        return {centredX, centredY};
    case FlatButton::imageLeft:
    case FlatButton::imageLeading:
        return {m.hugs ? (m.width - m.imageWidth - m.titleWidth) / 2 - m.spacing : m.spacing, centredY};
    case FlatButton::imageRight:
    case FlatButton::imageTrailing:
        return {m.hugs ? (m.width - m.imageWidth + m.titleWidth) / 2 + m.spacing
                       : m.width - m.imageWidth - m.spacing,
                centredY};
    case FlatButton::imageBelow:
        return {centredX, m.hugs ? (m.height - m.imageHeight + m.titleHeight) / 2 + m.spacing
                                 : m.height - m.imageHeight - m.spacing};
    case FlatButton::imageAbove:
        return {centredX, m.hugs ? (m.height - m.imageHeight - m.titleHeight) / 2 - m.spacing : m.spacing};
    // Any other value, noImage included, puts the image at the top-left corner; imageFrame returns
    // nothing for noImage before this is reached.
    default:
        return {0, 0};
    }
}

// Mirrors imageOrigin: with the same sizes the title takes the opposite side, and imageOnly falls
// to the default because titleFrame rejects it first.
QPointF titleOrigin(int position, const Metrics& m)
{
    const qreal centredX = (m.width - m.titleWidth) / 2;
    const qreal centredY = (m.height - m.titleHeight) / 2;
    switch (position) {
    case FlatButton::noImage:
    case FlatButton::imageOverlaps:
        return {centredX, centredY};
    case FlatButton::imageLeft:
    case FlatButton::imageLeading:
        return {m.hugs ? (m.width + m.imageWidth - m.titleWidth) / 2 + m.spacing
                       : m.width - m.titleWidth - m.spacing,
                centredY};
    case FlatButton::imageRight:
    case FlatButton::imageTrailing:
        return {m.hugs ? (m.width - m.imageWidth - m.titleWidth) / 2 - m.spacing : m.spacing, centredY};
    case FlatButton::imageBelow:
        return {centredX, m.hugs ? (m.height - m.imageHeight - m.titleHeight) / 2 - m.spacing : m.spacing};
    case FlatButton::imageAbove:
        return {centredX, m.hugs ? (m.height + m.imageHeight - m.titleHeight) / 2 + m.spacing
                                 : m.height - m.titleHeight - m.spacing};
    default:
        return {0, 0};
    }
}

// Origins are rounded to whole pixels; titleFrame rounds sizes up instead, so the frame never ends
// up narrower than the measured text.
QPointF rounded(const QPointF& point)
{
    return {std::round(point.x()), std::round(point.y())};
}

// Two invalid colours count as equal, and an invalid colour never equals a valid one.
bool sameColor(const QColor& a, const QColor& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a == b);
}

} // namespace

FlatButton::FlatButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus); // a click leaves the focus where it is, as the look expects
}

// opacity_ scales the whole painting in paintEvent and is set only here.
bool FlatButton::event(QEvent* event)
{
    // Set-up for showing: a button disabled then stays half transparent.
    if (event->type() == QEvent::Polish)
        opacity_ = isEnabled() ? 1.0 : 0.5;
    return QAbstractButton::event(event);
}

void FlatButton::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is masked out, so Enter on the keypad counts as a plain Enter.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Any other key, or Return with a modifier, goes to the base class, which keeps its own key
    // handling.
    if (!returnKey || modifiers != Qt::NoModifier) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    // Holding the key down clicks only once.
    if (!event->isAutoRepeat())
        click();
}

void FlatButton::setMomentary(bool momentary)
{
    // Re-animates the current state right away, so the new setting shows without waiting for a
    // state change.
    momentary_ = momentary;
    animateColorWithState(state_);
}

void FlatButton::setState(int state)
{
    state_ = state;
    animateColorWithState(state);
}

// All colour setters pass through here. Because animateLayer skips layers whose target is
// unchanged, only the layer whose colour changed fades.
void FlatButton::setColor(QColor& member, const QColor& color)
{
    member = color;
    animateColorWithState(state_);
}

void FlatButton::setNormalColor(const QColor& color) { setColor(normalColor_, color); }
void FlatButton::setHoverColor(const QColor& color) { setColor(hoverColor_, color); }
void FlatButton::setBorderNormalColor(const QColor& color) { setColor(borderNormalColor_, color); }
void FlatButton::setBorderHighlightColor(const QColor& color) { setColor(borderHighlightColor_, color); }
void FlatButton::setBackgroundNormalColor(const QColor& color) { setColor(backgroundNormalColor_, color); }
void FlatButton::setBackgroundHighlightColor(const QColor& color) { setColor(backgroundHighlightColor_, color); }
void FlatButton::setImageNormalColor(const QColor& color) { setColor(imageNormalColor_, color); }
void FlatButton::setImageHighlightColor(const QColor& color) { setColor(imageHighlightColor_, color); }
void FlatButton::setTitleNormalColor(const QColor& color) { setColor(titleNormalColor_, color); }
void FlatButton::setTitleHighlightColor(const QColor& color) { setColor(titleHighlightColor_, color); }

void FlatButton::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    // The radius is also published as a property for the focus ring to read.
    setProperty(controls::focusRingCornerProperty, radius);
    update();
}

void FlatButton::setBorderWidth(double width)
{
    borderWidth_ = width;
    update();
}

void FlatButton::setSpacing(double spacing)
{
    spacing_ = spacing;
    update();
}

void FlatButton::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void FlatButton::setImagePosition(int position)
{
    imagePosition_ = position;
    update();
}

void FlatButton::setImageHugsTitle(bool hugs)
{
    imageHugsTitle_ = hugs;
    update();
}

// Maps a layer to its colour record; title and any unlisted value return title_.
FlatButton::AnimatedColor& FlatButton::animated(LayerColor layer)
{
    switch (layer) {
    case LayerColor::border: return border_;
    case LayerColor::background: return background_;
    case LayerColor::image: return imageColor_;
    case LayerColor::title: break;
    }
    return title_;
}

QColor FlatButton::shownColor(LayerColor layer) const
{
    // The const_cast only reuses the lookup; nothing is written.
    return const_cast<FlatButton*>(this)->animated(layer).shown;
}

void FlatButton::animateColorWithState(int state)
{
    // Running fades are cut short first: every shown colour jumps to its target, and the new fades
    // start from there.
    removeAllAnimations();
    // Only state 1 selects the highlight colours; every other value selects the normal ones.
    const bool on = state == 1;
    const double seconds = on ? onAnimateDuration : offAnimateDuration;
    animateLayer(LayerColor::border, on ? borderHighlightColor_ : borderNormalColor_, seconds);
    animateLayer(LayerColor::background, on ? backgroundHighlightColor_ : backgroundNormalColor_, seconds);
    animateLayer(LayerColor::image, on ? imageHighlightColor_ : imageNormalColor_, seconds);
    animateLayer(LayerColor::title, on ? titleHighlightColor_ : titleNormalColor_, seconds);
}

void FlatButton::animateLayer(LayerColor layer, const QColor& color, double seconds)
{
    // Indexed by the enumerator's value, so this order must match LayerColor's values: border,
    // background, image, title.
    static const char* const names[] = {"layer.borderColor", "layer.backgroundColor",
                                        "imageLayer.backgroundColor", "titleLayer.foregroundColor"};
    AnimatedColor& value = animated(layer);
    // An unchanged target starts no new fade and leaves the shown colour as it is.
    if (sameColor(value.target, color))
        return;
    // An unset colour shows as transparent while it fades.
    const auto asShown = [](const QColor& c) { return c.isValid() ? c : QColor(Qt::transparent); };
    // The target is recorded before the fade starts, so the next call compares against the colour
    // being faded to, not the one on screen.
    value.target = color;
    controls::animateValue(this, names[static_cast<int>(layer)], asShown(value.shown), asShown(color),
                           seconds, [this, &value](const QVariant& frame) {
                               value.shown = frame.value<QColor>();
                               update();
                           });
}

void FlatButton::removeAllAnimations()
{
    controls::removeAnimations(this);
    // Snapping shown to target means a stopped fade ends at its destination colour, not halfway.
    for (auto* value : {&border_, &background_, &imageColor_, &title_})
        value->shown = value->target;
    update();
}

void FlatButton::finishAnimations()
{
    controls::finishAnimations(this);
}

// A momentary button flips between states 1 and 0, and any state other than 1 becomes 1. It then
// emits clicked.
void FlatButton::animateForButtonUp()
{
    mouseDown_ = false;
    if (momentary_)
        setState(state_ == 1 ? 0 : 1);
    emit clicked();
}

std::optional<QRectF> FlatButton::imageFrame() const
{
    // There is no image frame without an image or when the position is noImage.
    if (image_.isNull() || imagePosition_ == noImage)
        return std::nullopt;
    const Metrics metrics = metricsOf(*this);
    return QRectF(rounded(imageOrigin(imagePosition_, metrics)), QSizeF(metrics.imageWidth, metrics.imageHeight));
}

std::optional<QRectF> FlatButton::titleFrame() const
{
    // There is no title frame without text or when the position is imageOnly.
    if (text().isEmpty() || imagePosition_ == imageOnly)
        return std::nullopt;
    const Metrics metrics = metricsOf(*this);
    return QRectF(rounded(titleOrigin(imagePosition_, metrics)),
                  QSizeF(std::ceil(metrics.titleWidth), std::ceil(metrics.titleHeight)));
}

void FlatButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mouseDown_ = true;
    // The press look overwrites the background normal colour; normalColor_ keeps the resting
    // colour that release and leave restore.
    setBackgroundNormalColor(backgroundHighlightColor_);
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a left press that began on this button does nothing.
    if (event->button() != Qt::LeftButton || !mouseDown_)
        return;
    // A press dragged out of the button ends as a leave.
    if (!rect().contains(event->position().toPoint())) {
        mouseExited();
        return;
    }
    mouseDown_ = false;
    setBackgroundNormalColor(normalColor_);
    // The click is emitted here directly: the state is not toggled, even for a momentary button.
    emit clicked();
}

void FlatButton::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging out while pressed cancels the press at once, so a later release inside is ignored.
    if (mouseDown_ && !rect().contains(event->position().toPoint()))
        mouseExited();
}

void FlatButton::enterEvent(QEnterEvent*)
{
    // A disabled button gets neither the hover colour nor the hand cursor.
    if (!isEnabled())
        return;
    setBackgroundNormalColor(hoverColor_);
    setCursor(Qt::PointingHandCursor);
}

void FlatButton::leaveEvent(QEvent*)
{
    if (isEnabled())
        mouseExited();
}

// Clears the press and restores the resting background and the arrow cursor, so no click follows.
void FlatButton::mouseExited()
{
    mouseDown_ = false;
    setBackgroundNormalColor(normalColor_);
    setCursor(Qt::ArrowCursor);
}

void FlatButton::paintImage(QPainter& painter, const QRectF& frame) const
{
    const QColor colour = imageColor_.shown;
    // With no valid image colour the image is not drawn at all.
    if (!colour.isValid())
        return;
    // The image shows in the image colour through its own alpha.
    QImage tinted(image_.size(), QImage::Format_ARGB32_Premultiplied);
    // The copied pixel ratio makes the tinted image draw into the frame at the same scale as the
    // source.
    tinted.setDevicePixelRatio(image_.devicePixelRatio());
    tinted.fill(colour);
    QPainter mask(&tinted);
    mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    mask.drawImage(QPointF(0, 0), image_);
    mask.end();
    painter.drawImage(frame, tinted);
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const controls::LayerStyle layer{background_.shown, border_.shown, borderWidth_, cornerRadius_};
    // Clipping to the rounded rectangle keeps the image and title inside the corners.
    painter.setClipPath(controls::roundedLayerPath(rect(), cornerRadius_));
    controls::paintLayerBackground(painter, rect(), layer);
    if (const auto frame = imageFrame())
        paintImage(painter, *frame);
    if (const auto frame = titleFrame(); frame && title_.shown.isValid()) {
        painter.setFont(font());
        painter.setPen(title_.shown);
        painter.drawText(*frame, Qt::AlignLeft | Qt::AlignTop, text());
    }
    // The border is painted last so it lies over the image and title; the title is drawn only
    // while its shown colour is valid.
    controls::paintLayerBorder(painter, rect(), layer);
}
