#pragma once

#include <QWidget>

// The thin bar along the bottom edge of the navigation bar that fills while a page loads.
class ZVWebProgressView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 2;

    explicit ZVWebProgressView(QWidget *parent = nullptr);
    float progress() const { return m_progress; }
    // A fraction from 0 to 1; values outside are clamped.
    void setProgress(float fraction);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    float m_progress = 0;
};
