#pragma once

#include <memory>

class ZVCustomMessageModel;

// What the hot-barrage picker hands its keyboard, each as a new line model: a tapped phrase (only
// the text set), a chosen colour (item id, colour style and colour), and @anchor on or off (which
// our picker has no control for, so it never sends them).
class HotBarrageViewDelegate {
public:
    virtual ~HotBarrageViewDelegate() = default;
    virtual void didTapedContent(const std::shared_ptr<ZVCustomMessageModel> &model) = 0;
    virtual void didSeletedATAnchor(const std::shared_ptr<ZVCustomMessageModel> &model) = 0;
    virtual void didCancleATAnchor(const std::shared_ptr<ZVCustomMessageModel> &model) = 0;
    virtual void didSlectedTextColor(const std::shared_ptr<ZVCustomMessageModel> &model) = 0;
};
