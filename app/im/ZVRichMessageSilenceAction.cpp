/*
 * Registers the silence action's fields with the JSON mapper, under their own names except for
 * is_silence. RCRichMessage then uses user_id and name to fill in the notice's text.
 */
#include "app/im/ZVRichMessageSilenceAction.h"

ZV_RECORD_CLASS(ZVRichMessageSilenceAction, nullptr,
                zvField(&ZVRichMessageSilenceAction::m_is_silence, "is_silence").json("active"),
                zvField(&ZVRichMessageSilenceAction::m_expire_time, "expire_time"),
                zvField(&ZVRichMessageSilenceAction::m_server_time, "server_time"),
                zvField(&ZVRichMessageSilenceAction::m_is_permanent, "is_permanent"),
                zvField(&ZVRichMessageSilenceAction::m_name, "name"),
                zvField(&ZVRichMessageSilenceAction::m_user_id, "user_id"))
