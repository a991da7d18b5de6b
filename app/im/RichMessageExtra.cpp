/*
 * Registers the plain values of a line's extra with the JSON mapper. The two action pointers are
 * not in the table, so RCRichMessage sets them separately.
 */
#include "app/im/RichMessageExtra.h"

ZV_RECORD_CLASS(RichMessageExtra, nullptr, zvField(&RichMessageExtra::m_textColor, "textColor"),
                zvField(&RichMessageExtra::m_nickColor, "nickColor"),
                zvField(&RichMessageExtra::m_superId, "superId"),
                zvField(&RichMessageExtra::m_nickName, "nickName"),
                zvField(&RichMessageExtra::m_atAnchor, "atAnchor"),
                zvField(&RichMessageExtra::m_userID, "userID"),
                zvField(&RichMessageExtra::m_duration, "duration"))
