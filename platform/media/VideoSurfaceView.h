#pragma once

#include "platform/media/MediaBuffers.h"
#include "platform/ui/views/WindowBufferDraw.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

// The player's drawing view: paints the newest decoded picture, whole and centred in its
// bounds with its proportions kept (black around it). The decoder threads never touch it: they
// leave pictures in the frame slot, which wakes the view on the main thread. The view leaves
// its size in the slot, so pictures arrive at the size they are painted and are copied to the
// screen unscaled; only a picture made before a resize is scaled, until the next one comes.
// Each picture beats ui::FrameBeat, so what moves with the video is repainted in the same pass,
// or, drawn alone elsewhere in the window, is sent to the screen with the picture.
//
// A picture repaints the view alone. What lies over it (the player's bars and buttons, its
// siblings stacked above it) is kept as one picture of its own, made again only after Qt painted
// any of it, and each video picture is drawn with that one over it straight into the window's
// buffer and sent to the screen: the widgets over the video are not repainted picture after
// picture. While they move on their own (a fade, a turning icon, flying comments) or while
// something from outside the view's parent lies over it, pictures go through Qt's repaint as any
// widget's, and everything over them is painted in the same pass.
namespace ui {
class StepsDrawnAlone;
}

class VideoSurfaceView : public QWidget {
public:
    explicit VideoSurfaceView(std::shared_ptr<media::FrameSlot> frames, QWidget *parent = nullptr);
    ~VideoSurfaceView() override;

    QImage currentFrame() const { return m_frame; }
    qint64 framesShown() const { return m_framesShown; }
    // Pictures drawn straight into the window's buffer, without a repaint of what lies over them.
    qint64 framesDrawnAlone() const { return m_framesDrawnAlone; }
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void frameArrived();
    void tellSize();
    void drawPicture(QPainter &painter) const;
    // The picture and what lies over it, into the window's buffer and to the screen with the
    // steps that joined it; false when it has to go through a repaint instead.
    bool drawAlone(const std::vector<ui::StepsDrawnAlone *> &joined);
    bool coveredFromOutside() const;
    std::vector<QWidget *> siblingsAbove() const;
    void watch(QWidget *widget);
    void makeCover(const std::vector<QWidget *> &above);
    // Qt painted some of the view or of what lies over it: the cover is made again.
    void paintedByQt();

    std::shared_ptr<media::FrameSlot> m_frames;
    QImage m_frame;
    qint64 m_framesShown = 0;
    qint64 m_framesDrawnAlone = 0;

    // What lies over the video, in device pixels, and where it holds paint (the view's
    // coordinates); made from the siblings in m_coverOf.
    QImage m_cover;
    QRegion m_coverArea;
    std::vector<QPointer<QWidget>> m_coverOf;
    bool m_coverStale = true;
    // Qt painted over the video on its own since the last picture (not in the view's own
    // repaint): the next picture goes through a repaint, with it.
    bool m_movedOnItsOwn = true;
    bool m_repaintAsked = false; // the view asked for its own repaint, not yet painted
    bool m_inOwnRepaint = false; // Qt's pass that paints the view's own repaint
    bool m_makingCover = false;
    // The last picture drawn alone's ticket (ui::WindowBufferDraw), dropped on a paint of Qt's or
    // a move: while held, the next picture may skip the buffer's wait.
    ui::DrawTicket m_ticket;
};
