#pragma once

#include "app/net/ZVModel.h"

// One entry of a banner list: a picture, its text and where a tap leads.
class AdBannerItem : public ZVModel {
    ZV_RECORD(AdBannerItem)
    ZV_FIELD(QString, column, setColumn)
    ZV_FIELD(QString, image, setImage)
    ZV_FIELD(QString, text, setText)
    ZV_FIELD(QString, url, setUrl)
public:
    static QString tableName() { return QStringLiteral("ad_banner_item"); }
    static QString tablePrimaryKey() { return QStringLiteral("column"); }
    QString modelPrimaryKey() const override { return QStringLiteral("column"); }
};
