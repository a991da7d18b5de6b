/*
 * Turns the plain jump record into JSON and fills it by field name, using the same keys both ways.
 */
#include "app/router/ZVJumpItem.h"

QJsonObject ZVJumpItem::jumpRecordJson() const {
    QJsonObject o;
    // Only null texts are left out; a field set to "" still appears, as an empty string.
    if (!m_jumpType.isNull())
        o.insert(QStringLiteral("jump_type"), m_jumpType);
    if (!m_jumpId.isNull())
        o.insert(QStringLiteral("jump_id"), m_jumpId);
    if (!m_url.isNull())
        o.insert(QStringLiteral("url"), m_url);
    return o;
}

bool ZVJumpItem::setValueForKey(const QString &key, const QString &value) {
    if (key == QLatin1String("jump_type"))
        m_jumpType = value;
    else if (key == QLatin1String("jump_id"))
        m_jumpId = value;
    else if (key == QLatin1String("url"))
        m_url = value;
    else
        return false;
    return true;
}
