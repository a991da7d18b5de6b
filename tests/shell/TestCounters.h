#pragma once

#include <QObject>

// Red-dot counters as the push handler keeps them: properties with change signals.
class TestCounters : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 notify_sysandbroadcast MEMBER m_sum NOTIFY changed)
    Q_PROPERTY(qint64 notify_sys MEMBER m_sys NOTIFY changed)
public:
    void setSum(qint64 v) {
        m_sum = v;
        emit changed();
    }
    void setSys(qint64 v) {
        m_sys = v;
        emit changed();
    }
signals:
    void changed();

private:
    qint64 m_sum = 0;
    qint64 m_sys = 0;
};
