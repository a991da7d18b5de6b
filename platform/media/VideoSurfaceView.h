#pragma once

#include "platform/media/MediaBuffers.h"
#include "platform/ui/views/StraightArea.h"

#include <QImage>
#include <QWidget>

#include <memory>

// The player's drawing view: paints the newest decoded picture, whole and centred in its bounds
// with its proportions kept (black around it). The decoder threads never touch it: they leave
// pictures in the frame slot, which wakes the view on the main thread. The view leaves its size in
// the slot, so pictures arrive at the size they are shown (media::FrameSlot::fittedSize) and are
// copied to the screen unscaled; only a picture made before a resize is scaled, until the next one
// comes.
//
// Each picture beats ui::FrameBeat, so what moves with the video steps with it, and is drawn
// straight into the window's buffer with everything that lies over it (ui::StraightArea: the
// player's bars and buttons as kept pictures, the flying comments, the status's turning icon or
// the reward's shake in their places), without a repaint of any of it; or, when that cannot be
// known, goes through Qt's repaint with all of it. Once a second of pictures went as copies (no
// painter: nothing over the video moves), the pictures go to the screen from the decoder's thread
// with the cover over them (ui::StepWorker), the main thread sleeping, until something over the
// video changes; the view then takes the newest picture and Qt repaints it.
class VideoSurfaceView : public QWidget {
public:
    explicit VideoSurfaceView(std::shared_ptr<media::FrameSlot> frames, QWidget *parent = nullptr);
    ~VideoSurfaceView() override;

    QImage currentFrame() const { return m_frame; }
    qint64 framesShown() const { return m_framesShown + m_frames->putCount(); }
    // Pictures drawn straight into the window's buffer, without a repaint of what lies over them.
    qint64 framesDrawnAlone() const { return m_framesDrawnAlone; }
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Pictures drawn as copies in a row before they are handed to the decoder's thread.
    static constexpr int kCopiesBeforeHandOff = 25;
    void frameArrived();
    void tellSize();
    void drawPicture(QPainter &painter) const;
    // drawPicture as a copy of rows into a window's buffer, where it is one (StraightArea::CopyOwn).
    bool copyPicture(QImage &buffer, QPoint at, const QRegion &pixels) const;
    // The same of `frame` for a view of `view` device pixels, `dpr` of them a point (any thread).
    static bool copyRows(const QImage &frame, QImage &buffer, QPoint at, QSize view, int dpr,
                         const QRegion &pixels);
    void handOffPictures();
    void picturesTakenBack();

    std::shared_ptr<media::FrameSlot> m_frames;
    QImage m_frame;
    qint64 m_framesShown = 0;
    qint64 m_framesDrawnAlone = 0;
    int m_copiesInARow = 0;
    bool m_destroying = false;
    ui::StraightArea m_straight;
};
