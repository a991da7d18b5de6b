#pragma once

#include "platform/ui/views/View.h"

// The plain base of the player view.
class QVPlayerBaseView : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;
};
