/*
 * Ties the sender's fields to their JSON keys, which match the field names except for userID, read
 * from "id". Both names must be kept: "userID" names the field in the record class, "id" finds it
 * in a reply.
 */
#include "app/net/GiftSenderModel.h"

ZV_RECORD_CLASS(GiftSenderModel, nullptr, zvField(&GiftSenderModel::m_age, "age"),
                zvField(&GiftSenderModel::m_acc_id, "acc_id"), zvField(&GiftSenderModel::m_avatar, "avatar"),
                zvField(&GiftSenderModel::m_coin, "coin"), zvField(&GiftSenderModel::m_cash, "cash"),
                zvField(&GiftSenderModel::m_detail, "detail"),
                zvField(&GiftSenderModel::m_follow_number, "follow_number"),
                zvField(&GiftSenderModel::m_gender, "gender"),
                zvField(&GiftSenderModel::m_userID, "userID").json("id"),
                zvField(&GiftSenderModel::m_nick_name, "nick_name"),
                zvField(&GiftSenderModel::m_is_master, "is_master"))
