/*
 * Defines a record class that lists no fields for the mapping.
 */
#include "room/RoomAuthorityBlackItemModel.h"

ZV_RECORD_CLASS(RoomAuthorityBlackItemModel, nullptr)
