#pragma once

#include "app/net/ZVRecord.h"

// One package of the recharge screen: "Zorv牙" bought, with a bonus of "Zorv毛", for a price in
// whole yuan. Equal by the server's package id.
class RechargeProductItem : public ZVRecord {
    ZV_RECORD(RechargeProductItem)
    ZV_FIELD(QString, productID, setProductID) // "id"
    ZV_FIELD(QString, itunes_product_id, setItunes_product_id)
    ZV_FIELD(QString, desc, setDesc)
    ZV_FIELD(qint64, price, setPrice)
    ZV_FIELD(qint64, coin, setCoin)
    ZV_FIELD(qint64, cash, setCash)
public:
    bool isEqual(const RechargeProductItem *other) const {
        return other && !m_productID.isNull() && m_productID == other->m_productID;
    }
};
