#pragma once

#include "app/net/ZVError.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class IdsFeedItem;

// The player's source of stream addresses: fetches a room's addresses (one per quality
// title), keeps them per room in memory until they expire, chooses the quality to play and
// lists the offered ones. Main thread only; every block runs on the main thread.
class QVPlayerDataManager : public QObject {
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    using UrlBlock = std::function<void(const QString &url)>; // null text: no address
    using FailureBlock = std::function<void(const ZVError &error)>;

    static inline const QString kPlayUrlPath = QStringLiteral("/live/stream/playUrl");
    static inline const QString kLocalErrorDomain = QStringLiteral("localerror");
    static inline const QString kStreamErrorDomain = QStringLiteral("live_stream");

    explicit QVPlayerDataManager(QObject *parent = nullptr);

    // The current room, held weakly: the room model owns it.
    void setAnchorRoomModel(const std::shared_ptr<IdsFeedItem> &room);
    std::shared_ptr<IdsFeedItem> anchorRoomModel() const { return m_anchorRoomModel.lock(); }

    // Prepares the current room's streams: from the cache at once (before returning) when a
    // valid record is there, else by a fetch.
    void initStreamInfoWithCompletion(Completion completion);

    // The title that plays: computed from the streams in use on the first read after a prepare.
    QString qualityTag();
    // The user's pick (none clears it, as a reset does): it plays, and it is what plays again
    // whenever an answer offers it.
    void setQualityTag(const QString &title);
    QString pickedQuality() const { return m_pickedQuality; }
    // A switch to the pick that failed: the title that played still plays, and the pick stays, to
    // play as soon as an answer offers it (the address asked for again once the service is back).
    void restorePlaying(const QString &playing);

    // What plays from the streams in use: the user's pick when they offer it, else the title
    // that played when they still offer it, else the source's own choice as on a first load.
    // `pickDropped` is true once when the pick is no longer offered (until it plays again).
    struct StreamChoice {
        QString title;
        QString url; // null when the streams offer no address
        bool pickDropped = false;
    };
    StreamChoice chooseStream();
    // Asks for the current room's streams anew (the cache emptied first) and answers with the
    // choice from what came. A newer ask of the room's streams (this, or getVideoInfo)
    // supersedes one still out: its reply, if it comes, is dropped unread and unanswered.
    void refetchStream(std::function<void(const StreamChoice &choice)> chosen, FailureBlock failed);
    // The offered qualities in the server's order, each {"title": title}.
    QVariantList sourceQualities();

    // The address of a title, fetching first when the streams in use are missing or expired.
    void streamUrlForQualitytag(const QString &title, UrlBlock successed, FailureBlock failed);
    // The address of a title in the streams in use, valid or not; null when none.
    QString streamUrlForQualitytag(const QString &title) const;

    // Fetches the current room's streams; supersedes an ask still out, as refetchStream does.
    void getVideoInfo(Completion completion);
    // The room's valid cached record; an expired one is removed.
    std::optional<QJsonObject> getVideoInfoWithRoomID(const QString &roomId);
    std::optional<QJsonObject> cacheVideoInfo(const QJsonObject &data, const QString &roomId);
    static bool isStreamUrlsValid(const QJsonObject &record);

    void resetStatus() { m_currentStreams.reset(); }
    void removeAllCachedStreams();
    void removeCurrentCachedSteam();

    const std::optional<QJsonObject> &currentStreams() const { return m_currentStreams; }
    const QHash<QString, QJsonObject> &videoStreamsHash() const { return m_videoStreamsHash; }
    int screenPattern() const;
    static QString videoStreamQualityName(int index);

private:
    using FetchBlock =
        std::function<void(const std::optional<ZVError> &error, const std::optional<QJsonObject> &record)>;
    QString currentRoomId() const;
    // One request for the room's streams, given up after a few seconds of silence so that the
    // player's own way back runs. `ask` (0: never superseded) is dropped once a newer ask went out.
    void fetch(FetchBlock done, quint64 ask = 0);
    std::optional<ZVError> takeReply(const QString &roomId, const QJsonObject &body,
                                     std::optional<QJsonObject> *record);

    std::weak_ptr<IdsFeedItem> m_anchorRoomModel;
    QHash<QString, QJsonObject> m_videoStreamsHash;
    std::optional<QJsonObject> m_currentStreams;
    QString m_qualityTag;
    QString m_pickedQuality;
    bool m_pickMissing = false; // the pick was not offered by the last choice
    std::optional<QVariantList> m_sourceQualities;
    quint64 m_asks = 0; // the room's streams asked for so far (getVideoInfo, refetchStream)
};
