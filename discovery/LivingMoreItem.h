/*
 * Declares a small record of two strings that is identified by its address.
 */
#pragma once

#include "app/net/ZVModel.h"

// The "more" link of a living category.
class LivingMoreItem : public ZVModel {
    ZV_RECORD(LivingMoreItem)
    ZV_FIELD(QString, style, setStyle)
    ZV_FIELD(QString, url, setUrl)
public:
    static QString tableName() { return QStringLiteral("living_more_item"); }
    // Has to name the same field as modelPrimaryKey below.
    static QString tablePrimaryKey() { return QStringLiteral("url"); }
    QString modelPrimaryKey() const override { return QStringLiteral("url"); }
};
