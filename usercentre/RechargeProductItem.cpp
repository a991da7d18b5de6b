/*
 * Ties each record member to its field name; productID alone is given a separate JSON key, while
 * the others pass only a name.
 */
#include "usercentre/RechargeProductItem.h"

ZV_RECORD_CLASS(RechargeProductItem, nullptr,
                zvField(&RechargeProductItem::m_productID, "productID").json("id"),
                zvField(&RechargeProductItem::m_itunes_product_id, "itunes_product_id"),
                zvField(&RechargeProductItem::m_desc, "desc"),
                zvField(&RechargeProductItem::m_price, "price"),
                zvField(&RechargeProductItem::m_coin, "coin"), zvField(&RechargeProductItem::m_cash, "cash"))
