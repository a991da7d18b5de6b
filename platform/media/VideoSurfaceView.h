#pragma once

#include "platform/media/MediaBuffers.h"

#include <QImage>
#include <QWidget>

#include <memory>

// The player's drawing view: paints the newest decoded picture, whole and centred in its
// bounds with its proportions kept (black around it). The decoder threads never touch it: they
// leave pictures in the frame slot, which wakes the view on the main thread. The view leaves
// its size in the slot, so pictures arrive at the size they are painted and are copied to the
// screen unscaled; only a picture made before a resize is scaled, until the next one comes.
// Each picture beats ui::FrameBeat, so what moves with the video is repainted in the same pass.
class VideoSurfaceView : public QWidget {
public:
    explicit VideoSurfaceView(std::shared_ptr<media::FrameSlot> frames, QWidget *parent = nullptr);
    ~VideoSurfaceView() override;

    QImage currentFrame() const { return m_frame; }
    qint64 framesShown() const { return m_framesShown; }
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void frameArrived();
    void tellSize();

    std::shared_ptr<media::FrameSlot> m_frames;
    QImage m_frame;
    qint64 m_framesShown = 0;
};
