/*
 * Dims a host widget and turns a spinner over it for as long as shows outnumber hides. The first
 * showProgress raises the mask and starts the timer; the hideProgress that brings m_count back to
 * 0 stops and hides it. In between, timer ticks advance m_step, from which paintEvent works out
 * each spoke's brightness.
 */
#include "platform/ui/views/ProgressOverlay.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {
const int kSpokes = 12;
}

ProgressOverlay *ProgressOverlay::on(QWidget *host) {
    if (!host)
        return nullptr;
    // Direct children only, so an overlay on a nested view is not taken for the host's.
    if (auto *existing = host->findChild<ProgressOverlay *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ProgressOverlay(host);
}

ProgressOverlay::ProgressOverlay(QWidget *host) : View(host) {
    setBackgroundColor(QColor(0, 0, 0, 128));
    setFrame(ui::bounds(host));
    setAutoresizingMask(this, FlexibleSize);
    hide();
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ProgressOverlay::showProgress() {
    if (++m_count > 1)
        return;
    setFrame(ui::bounds(parentWidget()));
    // Siblings added to the host since the overlay was made would otherwise lie over it.
    raise();
    show();
    m_spin.start();
}

void ProgressOverlay::hideProgress() {
    if (m_count == 0)
        return; // more hides than shows change nothing
    if (--m_count > 0)
        return;
    m_spin.stop();
    hide();
}

void ProgressOverlay::setText(const QString &text) {
    m_text = text;
    update();
}

// The mask takes the taps so nothing underneath is touched while the work runs.
void ProgressOverlay::mousePressEvent(QMouseEvent *e) {
    e->accept();
}

void ProgressOverlay::paintEvent(QPaintEvent *e) {
    View::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    QRectF box(0, 0, 100, m_text.isEmpty() ? 100 : 116);
    box.moveCenter(c);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawRoundedRect(box, 10, 10);
    const QPointF hub(box.center().x(), box.top() + 50);
    for (int i = 0; i < kSpokes; ++i) {
        // Steps since spoke i was the brightest; adding kSpokes keeps the left side of % from
        // going negative. With m_step 2 and i 5 the age is 9, so alpha is 1 - 0.75 * 9 / 12 =
        // 0.4375.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor spoke = Qt::white;
        spoke.setAlphaF(1.0 - 0.75 * age / kSpokes);
        p.save();
        p.translate(hub);
        p.rotate(i * 360.0 / kSpokes);
        p.setBrush(spoke);
        p.drawRoundedRect(QRectF(-1.5, -18, 3, 9), 1.5, 1.5);
        p.restore();
    }
    if (!m_text.isEmpty()) {
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(box.left() + 4, box.bottom() - 34, box.width() - 8, 24), Qt::AlignCenter, m_text);
    }
}

} // namespace ui
