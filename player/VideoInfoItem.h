#pragma once

#include "app/net/ZVModel.h"

#include <memory>

// The stream reply in record form. The stream-address source works on the plain reply and
// builds neither of these; they stay for whoever wants the typed view of it.
class VideoFormatItem : public ZVModel {
    ZV_RECORD(VideoFormatItem)
    ZV_FIELD(QString, format, setFormat)
    ZV_FIELD(QString, url, setUrl)
public:
    static QString tableName() { return QStringLiteral("video_format_item"); }
    static QString tablePrimaryKey() { return QStringLiteral("url"); }
    QString modelPrimaryKey() const override { return QStringLiteral("url"); }
};

class VideoInfoItem : public ZVModel {
    ZV_RECORD(VideoInfoItem)
    ZV_FIELD(QString, expire, setExpire)
    ZV_FIELD(QList<std::shared_ptr<VideoFormatItem>>, videos, setVideos)
public:
    static QString tableName() { return QStringLiteral("video_info_item"); }
    static QString tablePrimaryKey() { return QStringLiteral("name"); }
    QString modelPrimaryKey() const override { return QStringLiteral("name"); }
};
