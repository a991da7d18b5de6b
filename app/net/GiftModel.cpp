/*
 * Ties the gift's fields to their JSON keys; giftID is the one whose key, "id", differs from its
 * name.
 */
#include "app/net/GiftModel.h"

ZV_RECORD_CLASS(GiftModel, nullptr, zvField(&GiftModel::m_giftID, "giftID").json("id"),
                zvField(&GiftModel::m_name, "name"), zvField(&GiftModel::m_pic, "pic"),
                zvField(&GiftModel::m_price, "price"), zvField(&GiftModel::m_price_type, "price_type"),
                zvField(&GiftModel::m_desc, "desc"))
