#pragma once

#include "platform/ui/views/View.h"

#include <QStringList>

#include <functional>

class RCRichMessage;

// A self-contained flying-comment view: its owner queues lines and starts it, and every 0.7 s the
// oldest queued line flies across from right to left as a pill in a random 20-point row, at 100
// to 109 points a second. A row holds one pill at a time; a tick that draws a busy row waits.
// No screen places it (the room uses the player's barrage renderer).
class KSBarrageView : public ui::View {
    Q_OBJECT
public:
    static constexpr double kTickSeconds = 0.7;
    static constexpr qreal kRowHeight = 20;
    static constexpr int kItemTagBase = 300;
    static constexpr int kMaxQueued = 500; // the oldest lines give way beyond this

    explicit KSBarrageView(const QRectF &frame, QWidget *parent = nullptr);
    ~KSBarrageView() override;

    void shotMessage(const QString &content);
    void shotMessage(const RCRichMessage &message);
    const QStringList &dataArray() const { return m_dataArray; }

    // Nothing when the queue is empty or the view already runs: queue first, then start.
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // For the pills posted afterwards; until set they are 14 points and opaque.
    void setDanmuFont(qreal size) { m_font = size; }
    void setDanmuAlpha(qreal alpha) { m_alpha = alpha; }

    // Tests draw rows and speeds from their own numbers.
    void setRandomSource(std::function<quint32()> random) { m_random = std::move(random); }

    // Posts the oldest queued line, if its drawn row is free (the 0.7-s tick).
    void postView();
    QWidget *itemInRow(int row) const;

private:
    void scheduleTick();

    QStringList m_dataArray;
    bool m_running = false;
    qreal m_font = 14;
    qreal m_alpha = 1;
    std::function<quint32()> m_random;
};
