#pragma once

#include <QVariantList>
#include <QVariantMap>

// A fixed list of four qualities that the player view keeps with each configuration.
class QVPlayerDataSource {
public:
    QVPlayerDataSource();

    QVariantList sourceQualities() const { return m_sourceQualities; }
    void setSourceQualities(const QVariantList &qualities) { m_sourceQualities = qualities; }
    QVariantMap currentQuality() const { return m_currentQuality; }
    void setCurrentQuality(const QVariantMap &quality) { m_currentQuality = quality; }

private:
    QVariantList m_sourceQualities;
    QVariantMap m_currentQuality;
};
