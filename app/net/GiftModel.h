#pragma once

#include "app/net/ZVRecord.h"

// One gift of a room's gift list; also the gift inside a gift chat line. Built by the
// JSON-to-model mapper ("id" is the gift id).
class GiftModel : public ZVRecord {
    ZV_RECORD(GiftModel)
    ZV_FIELD(qint64, giftID, setGiftID)
    ZV_FIELD(QString, name, setName)
    ZV_FIELD(QString, pic, setPic)
    ZV_FIELD(qint64, price, setPrice)
    ZV_FIELD(QString, price_type, setPrice_type) // "coin" or "cash"
    ZV_FIELD(QString, desc, setDesc)
public:
    // The gift panels' selection mark: local only, never read from or written to JSON.
    bool didSelected() const { return m_didSelected; }
    void setDidSelected(bool selected) { m_didSelected = selected; }

private:
    bool m_didSelected = false;
};
