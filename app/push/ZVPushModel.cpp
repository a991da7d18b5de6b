#include "app/push/ZVPushModel.h"

ZV_RECORD_CLASS(ZVPushAPS, nullptr, zvField(&ZVPushAPS::m_alert, "alert"),
                zvField(&ZVPushAPS::m_badge, "badge"), zvField(&ZVPushAPS::m_sound, "sound"))

ZV_RECORD_CLASS(ZVPushModel, nullptr, zvField(&ZVPushModel::m_message_type, "message_type"),
                zvField(&ZVPushModel::m_push_channel, "push_channel"),
                zvField(&ZVPushModel::m_jump_type, "jump_type"), zvField(&ZVPushModel::m_jump_id, "jump_id"),
                zvField(&ZVPushModel::m_aps, "aps"), zvField(&ZVPushModel::m_notify_sys, "notify_sys"),
                zvField(&ZVPushModel::m_notify_broadcast, "notify_broadcast"),
                zvField(&ZVPushModel::m_is_visible, "is_visible"))
