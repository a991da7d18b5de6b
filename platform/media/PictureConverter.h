#pragma once

#include "platform/media/FFmpegHandles.h"

#include <vector>

class QImage;

namespace media {

// Turns a decoded picture into the one the view shows: scaled to the view's size and in the
// window's RGB. Two passes, each on swscale's vector code: the scale in the picture's own planar
// colours, then the turn to RGB at the shown size. swscale's single pass that scales and turns at
// once writes its RGB rows in plain C. The turn to RGB takes whole pairs of rows, so the shown
// picture needs a spare row under an odd height (FramePool keeps one). A picture shown at half
// its size or less is first halved by 2x2 means, as often as the half still covers the shown size
// (see halvesFirst). Used by one thread.
class ShownPictureConverter {
public:
    // Writes `src` into `out` at out's size; false when the converter cannot be made (the
    // picture is then not shown).
    bool convert(const AVFrame *src, QImage &out);

private:
    std::vector<FramePtr> m_halves;  // planar YUV 4:2:0 at a half, a quarter... of the decoded size
    FramePtr m_scaled = makeFrame(); // planar YUV 4:2:0 at the shown size, rows in pairs
    SwsContextPtr m_scale;
    SwsContextPtr m_toRgb;
};

} // namespace media
