#pragma once

#include "platform/ui/views/View.h"

#include <QTimer>

namespace ui {

// A dark mask over a view with a turning spinner, shown while something runs. Every show is
// matched by a hide; the overlay stays while any of them is still running, so two requests that
// overlap do not take it down when the first ends.
class ProgressOverlay : public View {
    Q_OBJECT
public:
    // The overlay of `host` (made on first use, covering it and following its size).
    static ProgressOverlay *on(QWidget *host);

    void showProgress();
    void hideProgress();
    int showCount() const { return m_count; }

    QString text() const { return m_text; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    explicit ProgressOverlay(QWidget *host);

    int m_count = 0;
    int m_step = 0;
    QString m_text;
    QTimer m_spin;
};

} // namespace ui
