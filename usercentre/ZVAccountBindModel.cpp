/*
 * Ties the JSON keys of a sign-in method to its members and masks bound numbers for display.
 */
#include "usercentre/ZVAccountBindModel.h"

ZV_RECORD_CLASS(ZVAccountBindModel, nullptr, zvField(&ZVAccountBindModel::m_bind_id, "bind_id"),
                zvField(&ZVAccountBindModel::m_is_bind, "is_bind"),
                zvField(&ZVAccountBindModel::m_platform, "platform"),
                zvField(&ZVAccountBindModel::m_title, "title"))

QString ZVAccountBindModel::maskedBindId(const QString &bindId) {
    if (bindId.size() != 11)
        return bindId;
    // 12345678901 becomes 123****8901, as mid(7) starts at the eighth character.
    return bindId.left(3) + QStringLiteral("****") + bindId.mid(7);
}
