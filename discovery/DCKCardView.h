#pragma once

#include "platform/ui/views/View.h"

// The base of the deck's cards: a light grey hairline border and corners of radius 7. How a card
// looks beyond that is its own class's business.
class DCKCardView : public ui::View {
    Q_OBJECT
public:
    explicit DCKCardView(QWidget *parent = nullptr);
    explicit DCKCardView(const QRectF &frame, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void setupCardView();
};
