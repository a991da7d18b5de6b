#pragma once

#include "app/net/ZVPageViewModel.h"

#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

// The one way the discovery lists ask the server: a POST whose reply reaches `parse` only while
// `owner` lives and `isCurrent` says the request still counts (a reset or a replaced search has not
// made it stale); the completion runs exactly once on every path, a success without a body
// included, and never once the owner is gone.
class ZVDiscoveryRequest {
public:
    using Completion = ZVPageViewModel::Completion;
    using Parse = std::function<void(const QJsonObject &body)>;

    static void post(QObject *owner, const QString &path, std::optional<QVariantMap> params, bool enableCache,
                     std::function<bool()> isCurrent, Parse parse, Completion completion);

    // `prefix` + "/" + the id as one encoded path segment; a null path (which the request refuses
    // through its failure) for an empty id or one of only dots.
    static QString pathWithId(const QString &prefix, const QString &id);
};
