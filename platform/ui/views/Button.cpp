/*
 * A push button whose title, title colour, image and background are kept in tables by control
 * state. Painting and measuring both read them through pick(), so they agree on which value stands
 * in when a state has none of its own. Image and title are laid out side by side as one centred
 * group over the background.
 */
#include "platform/ui/views/Button.h"

#include "platform/ui/views/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

Button::Button(QWidget *parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFont(systemFont(15));
    // The entry pick() ends on for colours: without it, a title with no colour set would get an
    // invalid QColor.
    m_titleColors.insert(int(ControlState::Normal), Qt::white);
    connect(this, &QAbstractButton::clicked, this, &Button::touchUpInside);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

// The order decides when several hold: disabled wins over pressed, and pressed over selected, so a
// selected button being pressed reports Highlighted.
ControlState Button::state() const {
    if (!isEnabled())
        return ControlState::Disabled;
    if (isDown())
        return ControlState::Highlighted;
    if (m_selected)
        return ControlState::Selected;
    return ControlState::Normal;
}

// The state's own value, else the normal state's, as on the phone.
template <class T> T Button::pick(const QHash<int, T> &table) const {
    // A stored value counts even when it is empty, so a null image set for Selected hides the
    // normal one.
    auto it = table.constFind(int(state()));
    if (it != table.constEnd())
        return *it;
    // state() hides the selection during a press. With images for Normal and Selected only, a
    // pressed selected button keeps its Selected image here instead of flashing back to the normal
    // one.
    if (m_selected && isDown()) {
        it = table.constFind(int(ControlState::Selected));
        if (it != table.constEnd())
            return *it;
    }
    return table.value(int(ControlState::Normal));
}

void Button::setTitle(const QString &t, ControlState s) {
    m_titles.insert(int(s), t);
    update();
}
// Reads exactly the given state's entry, empty when unset; currentTitle() is the one that falls
// back.
QString Button::title(ControlState s) const {
    return m_titles.value(int(s));
}
QString Button::currentTitle() const {
    return pick(m_titles);
}
void Button::setTitleColor(const QColor &c, ControlState s) {
    m_titleColors.insert(int(s), c);
    update();
}
QColor Button::currentTitleColor() const {
    return pick(m_titleColors);
}
void Button::setImage(const QPixmap &pm, ControlState s) {
    m_images.insert(int(s), pm);
    update();
}
QPixmap Button::image(ControlState s) const {
    return m_images.value(int(s));
}
QPixmap Button::currentImage() const {
    return pick(m_images);
}
void Button::setBackgroundImage(const QPixmap &pm, ControlState s) {
    m_backgrounds.insert(int(s), pm);
    update();
}
QPixmap Button::currentBackgroundImage() const {
    return pick(m_backgrounds);
}
void Button::setBackgroundColor(const QColor &c) {
    m_backgroundColor = c;
    update();
}
void Button::setCornerRadius(qreal r) {
    m_cornerRadius = r;
    update();
}
void Button::setPixelFont(qreal size, bool bold) {
    setFont(bold ? boldSystemFont(size) : systemFont(size));
    update();
}
void Button::setTitleEdgeInsets(const QMarginsF &m) {
    m_titleInsets = m;
    update();
}
void Button::setImageEdgeInsets(const QMarginsF &m) {
    m_imageInsets = m;
    update();
}
void Button::setSelected(bool s) {
    m_selected = s;
    update();
}

// An image of 20 x 20, a title of 50 x 18 and a background of 60 x 44 give 70 x 44: widths of
// image and title add up, heights do not. Edge insets are not counted, as they only move things
// when painting.
QSizeF Button::sizeThatFits() const {
    const QFontMetricsF fm(font());
    const QString t = currentTitle();
    const QSizeF img = currentImage().deviceIndependentSize();
    // Rounded up so that a fractional text width still fits.
    const qreal tw = t.isEmpty() ? 0 : std::ceil(fm.horizontalAdvance(t));
    const qreal th = t.isEmpty() ? 0 : std::ceil(fm.height());
    // As on the phone, a background picture is never cut: the button is at least its size.
    const QSizeF background = currentBackgroundImage().deviceIndependentSize();
    return {std::max(img.width() + tw, background.width()),
            std::max({img.height(), th, background.height()})};
}

QSize Button::sizeHint() const {
    return sizeThatFits().toSize();
}

void Button::paintEvent(QPaintEvent *) {
    const QPixmap bg = currentBackgroundImage();
    const QPixmap img = currentImage();
    const QString t = currentTitle();
    // A button with nothing of its own to show (a tap area over a picture drawn by its parent)
    // takes no painter.
    if (m_backgroundColor.alpha() == 0 && bg.isNull() && img.isNull() && t.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    if (m_backgroundColor.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_backgroundColor);
        p.drawRoundedRect(box, m_cornerRadius, m_cornerRadius);
    }
    if (!bg.isNull()) {
        if (m_cornerRadius > 0) {
            QPainterPath clip;
            clip.addRoundedRect(box, m_cornerRadius, m_cornerRadius);
            p.setClipPath(clip);
        }
        p.drawPixmap(box, bg, QRectF(bg.rect())); // stretched, as a 1 x 1 colour image is meant to be
        // The rounded clip is for the background alone; insets may push the image or title across
        // the corners.
        p.setClipping(false);
    }
    const QSizeF imgSize = img.isNull() ? QSizeF() : img.deviceIndependentSize();
    // The title gets at most the width the image leaves. In a box 100 wide with an image of 20, a
    // title of 50 starts the group at 15, with the image at 15 to 35 and the title at 35 to 85; a
    // title of 120 is held to 80 and the group starts at 0.
    const qreal tw =
        t.isEmpty() ? 0 : std::min(QFontMetricsF(font()).horizontalAdvance(t), box.width() - imgSize.width());
    const qreal total = imgSize.width() + tw;
    qreal x = (box.width() - total) / 2;
    if (!img.isNull()) {
        QRectF r(x, (box.height() - imgSize.height()) / 2, imgSize.width(), imgSize.height());
        // Insets shift the image without resizing it: left 8 and right 2 move it 6 to the right,
        // and equal ones cancel out. The title stays put, since x advances from the unshifted
        // position.
        r.translate(m_imageInsets.left() - m_imageInsets.right(),
                    m_imageInsets.top() - m_imageInsets.bottom());
        p.drawPixmap(r, img, QRectF(img.rect()));
        x += imgSize.width();
    }
    if (!t.isEmpty()) {
        p.setFont(font());
        p.setPen(currentTitleColor());
        // The rectangle spans the full height so that AlignCenter also centres the line
        // vertically; TextSingleLine turns line breaks into spaces.
        QRectF r(x, 0, tw, box.height());
        r.translate(m_titleInsets.left() - m_titleInsets.right(),
                    m_titleInsets.top() - m_titleInsets.bottom());
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetricsF(font()).elidedText(t, Qt::ElideNone, r.width()));
    }
}

} // namespace ui
