/*
 * Fills the list with four fixed titles and makes the first one current.
 */
#include "player/QVPlayerDataSource.h"

QVPlayerDataSource::QVPlayerDataSource() {
    for (const char *title : {"流畅", "标清", "超清", "蓝光"})
        m_sourceQualities << QVariantMap{{QStringLiteral("title"), QString::fromUtf8(title)}};
    m_currentQuality = m_sourceQualities.first().toMap();
}
