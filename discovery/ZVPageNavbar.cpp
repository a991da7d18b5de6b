/*
 * Lays out a row of titles with an underline and turns taps into page numbers. setTitles only
 * stores the strings; reloadData must follow to make the labels, and a tap does nothing until it
 * has. The underline has two movers: setContentOffset slides it along with the pager, and a tap
 * centres it under the chosen label before selectedIndexBlock is told.
 */
#include "discovery/ZVPageNavbar.h"

#include "discovery/ScreenWidth.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

#include <cmath>

ZVPageNavbar::ZVPageNavbar(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    ui::setAutoresizingMask(this, ui::FlexibleSize);
    m_scrollView = new ui::ScrollView(bounds(), this);
    ui::setAutoresizingMask(m_scrollView, ui::FlexibleSize);
    m_scrollView->setScrollEnabled(false);
    const qreal s = mainScreenWidth();
    m_indicator = new ui::ImageView(ui::imageWithColor(QColor(255, 172, 50)), this);
    // The left edge at 15% plus half of the 20% width puts the underline's middle at 25% of the
    // screen, the centre of the first title when the strip is as wide as the screen.
    ui::setFrame(m_indicator, QRectF(std::floor(s * 0.15), frame.height() - 3, s * 0.2, 3));
    auto *tap = new ui::TapGestureRecognizer(this);
    connect(tap, &ui::GestureRecognizer::action, this, [this](ui::GestureRecognizer *r) {
        if (r->state() == ui::GestureState::Ended)
            tapAt(r->locationInView(this).x());
    });
    ui::addGestureRecognizer(this, tap);
}

ui::Label *ZVPageNavbar::labelWithTag(int tag) const {
    for (QObject *child : m_scrollView->contentView()->children())
        if (auto *label = qobject_cast<ui::Label *>(child); label && label->property("tag").toInt() == tag)
            return label;
    return nullptr;
}

void ZVPageNavbar::reloadData() {
    if (m_titles.isEmpty())
        return;
    // Labels are hidden and found again by tag rather than deleted: going from three titles to two
    // leaves the label tagged 1002 hidden, ready for reuse.
    for (ui::Label *label : m_titleLabels)
        label->hide();
    m_titleLabels.clear();
    const qreal w = ui::bounds(m_scrollView).width() * 0.5;
    m_scrollView->setContentSize(QSizeF(w * m_titles.size(), 0));
    for (int i = 0; i < m_titles.size(); ++i) {
        ui::Label *label = labelWithTag(kLabelTagBase + i);
        if (!label) {
            label = new ui::Label(m_scrollView->contentView());
            label->setProperty("tag", kLabelTagBase + i);
        }
        label->show();
        m_titleLabels << label;
        ui::setAutoresizingMask(label, ui::FlexibleWidth | ui::FlexibleTopMargin);
        label->setFont(ui::systemFont(17));
        label->setTextAlignment(Qt::AlignCenter);
        label->setTextColor(QColor(51, 51, 51));
        label->setText(m_titles[i]);
        ui::setFrame(label, QRectF(i * w, 8, w, 20));
    }
}

// One screen of pager travel moves the underline half a strip: with both widths 375, offset 375
// gives floor(187.5 + 56.25) = 243, and offset 0 gives 56.
qreal ZVPageNavbar::indicatorX(qreal offsetX, qreal stripWidth, qreal screenWidth) {
    if (!(screenWidth > 0))
        return 0;
    return std::floor(offsetX * (stripWidth * 0.5 / screenWidth) + screenWidth * 0.15);
}

void ZVPageNavbar::setContentOffset(const QPointF &offset) {
    m_contentOffset = offset;
    QRectF f = ui::frame(m_indicator);
    f.moveLeft(indicatorX(offset.x(), ui::bounds(m_scrollView).width(), mainScreenWidth()));
    ui::setFrame(m_indicator, f);
}

std::optional<qint64> ZVPageNavbar::pageForTap(qreal x, qreal width, int count) {
    if (count <= 0 || !(width > 0))
        return std::nullopt;
    // On a strip 375 wide with two titles, x = 200 gives floor(200 / 187.5) = 1. The right edge, x
    // = 375, gives 2, which the clamp brings back to 1; a negative x ends at 0.
    const float page = std::floor(float(x) / (float(width) / float(count)));
    return std::clamp<qint64>(qint64(page), 0, count - 1);
}

void ZVPageNavbar::tapAt(qreal x) {
    const auto page = pageForTap(x, bounds().width(), int(m_titleLabels.size()));
    if (!page)
        return;
    m_currentPage = *page;
    updateStyleForIndex(*page);
    if (selectedIndexBlock)
        selectedIndexBlock(*page);
}

void ZVPageNavbar::updateStyleForIndex(qint64 index) {
    if (index < 0 || index >= m_titleLabels.size())
        return;
    ui::setCenter(m_indicator,
                  QPointF(ui::frame(m_titleLabels[index]).center().x(), ui::center(m_indicator).y()));
}
