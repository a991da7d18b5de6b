#pragma once

#include "app/net/ZVModel.h"
#include "discovery/LivingBasicItem.h"
#include "discovery/LivingMoreItem.h"

// A living category of the older discovery layout: rooms under "data", a link under "more".
// It has no identifying field, so a record equals only itself.
// Kept with the other discovery records; no reply the program asks for is read into it today.
class LivingCategory : public ZVModel {
    ZV_RECORD(LivingCategory)
    ZV_FIELD(QList<std::shared_ptr<LivingBasicItem>>, livingItems, setLivingItems)
    ZV_FIELD(QString, style, setStyle)
    ZV_FIELD(QString, title, setTitle)
    ZV_FIELD(std::shared_ptr<LivingMoreItem>, more, setMore)
public:
    static QString tableName() { return QStringLiteral("living_category"); }
};
