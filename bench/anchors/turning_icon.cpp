// The anchor of the stalled room: the least a Qt widgets program can do to show what a stalled room
// shows. A window of the phone's size holds a still picture, and a 30x30 icon over it turns 30 steps
// a second; each step repaints the icon's square alone (the picture under it drawn again from a
// pixmap made once), nothing else. A room whose stream stopped coming shows a still picture with
// its loading icon turning, plus a few small things (the reward's countdown, the tries to get the
// stream back, the connections' keep-alives): it should cost less than this program, which pays
// Qt's whole repaint for each step.
//
// Qt's own options place the window (-qwindowgeometry 375x667+400+0).
#include <QApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kIconSide = 30;
constexpr int kStepsPerSecond = 30;
constexpr qreal kDegreesPerStep = 360.0 / 12;

class StillPictureWithIcon : public QWidget {
public:
    StillPictureWithIcon() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle(QStringLiteral("turning icon"));
        resize(375, 667);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1000 / kStepsPerSecond);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle += kDegreesPerStep;
            update(iconSquare());
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter p(this);
        p.drawPixmap(event->rect(), still(),
                     QRectF(QPointF(event->rect().topLeft()) * devicePixelRatioF(),
                            QSizeF(event->rect().size()) * devicePixelRatioF()));
        if (!event->rect().intersects(iconSquare()))
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(QRectF(iconSquare()).center());
        p.rotate(m_angle);
        p.drawPixmap(QPointF(-kIconSide / 2.0, -kIconSide / 2.0), icon());
    }

private:
    // Where the room's video shows its loading icon: the middle of the 375x211 picture at the top.
    QRect iconSquare() const {
        return QRect(375 / 2 - kIconSide / 2, 211 / 2 - kIconSide / 2, kIconSide, kIconSide);
    }

    const QPixmap &still() {
        const QSize pixels = size() * devicePixelRatioF();
        if (m_still.size() != pixels) {
            m_still = QPixmap(pixels);
            m_still.setDevicePixelRatio(1);
            QPainter p(&m_still);
            QLinearGradient g(0, 0, pixels.width(), pixels.height());
            g.setColorAt(0, QColor(40, 60, 90));
            g.setColorAt(1, QColor(10, 10, 20));
            p.fillRect(m_still.rect(), g);
        }
        return m_still;
    }

    const QPixmap &icon() {
        if (m_icon.isNull()) {
            const qreal ratio = devicePixelRatioF();
            m_icon = QPixmap(QSize(kIconSide, kIconSide) * ratio);
            m_icon.setDevicePixelRatio(ratio);
            m_icon.fill(Qt::transparent);
            QPainter p(&m_icon);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(QRectF(3, 3, kIconSide - 6, kIconSide - 6), 0, 270 * 16);
        }
        return m_icon;
    }

    QTimer m_timer;
    qreal m_angle = 0;
    QPixmap m_still, m_icon;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    StillPictureWithIcon window;
    window.show();
    return app.exec();
}
