#pragma once

#include "platform/ui/views/View.h"

// A bottom-card variant of the login sheet that no screen raises: a caption, three tiles, a phone
// login button and two labels over a light shadow. A tap anywhere on it, a tile included, fades it
// out; the tiles start no login.
// Kept as a part of the login sheet's set though nothing includes it.
class ZVLoginPanelView : public ui::View {
    Q_OBJECT
public:
    static ZVLoginPanelView *manager();

    void show();
    QWidget *card() const { return m_card; }

protected:
    void layoutSubviews() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ZVLoginPanelView();
    void customInit();

    ui::View *m_card = nullptr;
};
