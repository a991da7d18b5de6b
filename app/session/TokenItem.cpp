/*
 * Binds the token record's single field to the key "id".
 */
#include "app/session/TokenItem.h"

ZV_RECORD_CLASS(TokenItem, nullptr, zvField(&TokenItem::m_id, "id"))
