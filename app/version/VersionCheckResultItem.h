#pragma once

#include "app/net/ZVRecord.h"

// The version check's answer, built by the JSON-to-model mapper from the reply's "data".
class VersionCheckResultItem : public ZVRecord {
    ZV_RECORD(VersionCheckResultItem)
    ZV_FIELD(QString, desc, setDesc)         // the alert's content
    ZV_FIELD(QString, download, setDownload) // opened by the sure button
    ZV_FIELD(QString, last_version, setLast_version)
    ZV_FIELD(QString, message, setMessage) // the alert's title
    ZV_FIELD(bool, need_upgrade, setNeed_upgrade)
    ZV_FIELD(bool, unsupported, setUnsupported) // no close button
};
