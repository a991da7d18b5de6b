#pragma once

#include "app/net/ZVModel.h"
#include "discovery/AdBannerItem.h"

// A hot-column banner list: its entries come under the key "data".
// Kept with the other discovery records; no reply the program asks for is read into it today.
class AdHotcolonm : public ZVModel {
    ZV_RECORD(AdHotcolonm)
    ZV_FIELD(QList<std::shared_ptr<AdBannerItem>>, banner, setBanner)
    ZV_FIELD(QString, style, setStyle)
    ZV_FIELD(QString, name, setName)
public:
    static QString tableName() { return QStringLiteral("ad_hotcolonm"); }
    static QString tablePrimaryKey() { return QStringLiteral("name"); }
    QString modelPrimaryKey() const override { return QStringLiteral("name"); }
};
