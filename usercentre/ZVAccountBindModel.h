#pragma once

#include "app/net/ZVRecord.h"

#include <QPixmap>

// One sign-in method of the account: the phone (platform ""), the password row the client adds
// ("secret"), or an outside account ("wx", "qq", "wb"). bind_id is the bound number or the outside
// account's name; the icon is the client's, never read from a reply.
class ZVAccountBindModel : public ZVRecord {
    ZV_RECORD(ZVAccountBindModel)
    ZV_FIELD(QString, bind_id, setBind_id)
    ZV_FIELD(bool, is_bind, setIs_bind)
    ZV_FIELD(QString, platform, setPlatform)
    ZV_FIELD(QString, title, setTitle)
public:
    QPixmap icon() const { return m_icon; }
    void setIcon(const QPixmap &icon) { m_icon = icon; }

    // The bound number with its characters 4 to 7 as "****" when it has exactly 11; else as it is.
    static QString maskedBindId(const QString &bindId);

private:
    QPixmap m_icon;
};
