/*
 * Lists the key and member pairs through which the mapper fills a share record.
 */
#include "usercentre/ZVShareModel.h"

ZV_RECORD_CLASS(ZVShareModel, nullptr, zvField(&ZVShareModel::m_url, "url"),
                zvField(&ZVShareModel::m_type, "type"), zvField(&ZVShareModel::m_title, "title"),
                zvField(&ZVShareModel::m_subtitle, "subtitle"), zvField(&ZVShareModel::m_img, "img"))
