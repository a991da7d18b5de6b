/*
 * Turns the current room into a playable address for a quality title. A prepare takes the room's
 * cached record while it is still valid and otherwise fetches one. A reply goes through takeReply,
 * which checks it, and cacheVideoInfo, which filters the addresses, stamps the time and stores the
 * record under its room id. An accepted record for the current room becomes the streams in use,
 * the shared state behind the title choice, the quality list and the address lookups. The room has
 * to be set before a prepare or fetch, and the ask counter decides which late replies still count.
 */
#include "player/QVPlayerDataManager.h"

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVConvert.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/settings/ZVSettingsStore.h"
#include "platform/foundation/Clock.h"
#include "platform/net/NetworkReachability.h"
#include "player/ZVVideoQualityTitles.h"

#include <QJsonArray>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {
const QString kVideo = QStringLiteral("video");
const QString kQList = QStringLiteral("q_list");
const QString kExpire = QStringLiteral("expire");
// This key and the next are not read from the reply: cacheVideoInfo writes them into the record,
// and isStreamUrlsValid reads them back.
const QString kExpireTime = QStringLiteral("expire_time");
const QString kCreateTimeStamp = QStringLiteral("create_time_stamp");

ZVError makeError(const QString &domain, qint64 code, const QString &description) {
    return ZVError{domain, code, {{ZVError::kLocalizedDescriptionKey, description}}};
}

// A reply we cannot play from is a failure the player shows, not a silent success.
ZVError unusableReply() {
    return makeError(QVPlayerDataManager::kStreamErrorDomain, -1, QStringLiteral("视频获取失败"));
}

// Addresses come from the network in the clear and go straight to the demuxer: only stream
// protocols may pass, never a local file or a device.
bool isStreamAddress(const QJsonValue &value) {
    if (!value.isString())
        return false;
    // Text without a scheme, such as a bare path, yields an empty one and is refused as well.
    const QString scheme = QUrl(value.toString()).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("rtmp");
}

QStringList videoKeys(const QJsonObject &record) {
    return record.value(kVideo).toObject().keys();
}
} // namespace

QVPlayerDataManager::QVPlayerDataManager(QObject *parent) : QObject(parent) {}

// Swaps only the room: the streams in use, the playing title and the pick stay as they were until
// a prepare or a fetch.
void QVPlayerDataManager::setAnchorRoomModel(const std::shared_ptr<IdsFeedItem> &room) {
    m_anchorRoomModel = room;
}

// Null stands for "no room", whether the model is gone or its id is empty; callers test for it
// with isNull.
QString QVPlayerDataManager::currentRoomId() const {
    const std::shared_ptr<IdsFeedItem> room = m_anchorRoomModel.lock();
    if (!room || room->jump_id().isEmpty())
        return {};
    return room->jump_id();
}

// The playing title is cleared so that it is worked out from the new streams, while the user's
// pick is kept for chooseStream.
void QVPlayerDataManager::initStreamInfoWithCompletion(Completion completion) {
    m_qualityTag = QString();
    m_sourceQualities.reset();
    m_currentStreams = getVideoInfoWithRoomID(currentRoomId());
    if (m_currentStreams) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    getVideoInfo(std::move(completion));
}

// Computes the title once and keeps it; a null tag is the mark for "not computed yet". Without
// streams or titles nothing is stored, so a later call tries again.
QString QVPlayerDataManager::qualityTag() {
    if (!m_qualityTag.isNull() || !m_currentStreams)
        return m_qualityTag;
    const QStringList keys = videoKeys(*m_currentStreams); // sorted
    if (keys.isEmpty())
        return {};
    QString wanted = videoQualityTitle(ZVSettingsStore::sharedInstance().videoQuality());
    const QJsonArray qList = m_currentStreams->value(kQList).toArray();
    // On a cellular connection the first title of the server's list replaces the one from the
    // settings.
    if (ReachabilityMonitor::sharedMonitor().isReachableViaWWAN() && !qList.isEmpty())
        wanted = qList.first().toString();
    // With 超清 wanted, addresses for 标清 and 高清, and a server list of 蓝光, 高清, 标清, the loop passes
    // over 蓝光 and settles on 高清. The first sorted key stays only when no listed title has an
    // address.
    if (!keys.contains(wanted)) {
        // Any offered title will do; prefer the server's order so the choice is repeatable.
        wanted = keys.first();
        for (const QJsonValue &title : qList) {
            if (keys.contains(title.toString())) {
                wanted = title.toString();
                break;
            }
        }
    }
    m_qualityTag = wanted;
    return m_qualityTag;
}

// Clearing the missing mark lets chooseStream report this pick as dropped even if the previous one
// was already reported.
void QVPlayerDataManager::setQualityTag(const QString &title) {
    m_qualityTag = title;
    m_pickedQuality = title;
    m_pickMissing = false;
}

void QVPlayerDataManager::restorePlaying(const QString &playing) {
    m_qualityTag = playing;
}

QVPlayerDataManager::StreamChoice QVPlayerDataManager::chooseStream() {
    // What is offered may have changed with the streams.
    m_sourceQualities.reset();
    // A title counts as offered when its lookup gives a non-null address, so a missing title and
    // missing streams both fail here.
    auto offered = [this](const QString &title) {
        return !title.isEmpty() && !streamUrlForQualitytag(title).isNull();
    };
    StreamChoice choice;
    if (offered(m_pickedQuality)) {
        choice.title = m_pickedQuality;
    } else if (offered(m_qualityTag)) {
        choice.title = m_qualityTag;
    } else {
        // qualityTag returns a stored tag unchanged, so the stale one must be nulled first to
        // force a new choice.
        m_qualityTag = QString();
        choice.title = qualityTag();
    }
    m_qualityTag = choice.title;
    choice.url = streamUrlForQualitytag(choice.title);
    // If the pick is absent from two answers in a row, pickDropped is true and then false. Once
    // the pick is offered again the mark clears, and a later loss is reported anew.
    const bool missing = !m_pickedQuality.isEmpty() && choice.title != m_pickedQuality;
    choice.pickDropped = missing && !m_pickMissing;
    m_pickMissing = missing;
    return choice;
}

// Empties the cache for every room, not just this one, and drops the streams in use, so address
// lookups give null until a reply lands. The playing title survives, which lets chooseStream carry
// on with it.
void QVPlayerDataManager::refetchStream(std::function<void(const StreamChoice &choice)> chosen,
                                        FailureBlock failed) {
    removeAllCachedStreams();
    QPointer<QVPlayerDataManager> self(this);
    fetch(
        [self, chosen, failed](const std::optional<ZVError> &error, const std::optional<QJsonObject> &) {
            if (!self)
                return;
            if (error) {
                if (failed)
                    failed(*error);
                return;
            }
            if (chosen)
                chosen(self->chooseStream());
        },
        ++m_asks);
}

// The list is built once and kept until a prepare or chooseStream discards it. A title in the
// server's list is left out when its address did not pass the filter in cacheVideoInfo.
QVariantList QVPlayerDataManager::sourceQualities() {
    if (m_sourceQualities)
        return *m_sourceQualities;
    QVariantList list;
    if (m_currentStreams) {
        const QJsonObject video = m_currentStreams->value(kVideo).toObject();
        // A quality without a title could not be told from the others: it is not offered.
        for (const QJsonValue &title : m_currentStreams->value(kQList).toArray())
            if (title.isString() && !title.toString().trimmed().isEmpty() && video.contains(title.toString()))
                list.append(QVariantMap{{QStringLiteral("title"), title.toString()}});
    }
    m_sourceQualities = list;
    return list;
}

void QVPlayerDataManager::streamUrlForQualitytag(const QString &title, UrlBlock successed,
                                                 FailureBlock failed) {
    if (m_currentStreams && isStreamUrlsValid(*m_currentStreams)) {
        if (successed)
            successed(streamUrlForQualitytag(title));
        return;
    }
    // Sent with the default ask of 0: it neither supersedes a pending ask nor is superseded by
    // one.
    fetch([title, successed, failed](const std::optional<ZVError> &error,
                                     const std::optional<QJsonObject> &record) {
        if (error) {
            if (failed)
                failed(*error);
            return;
        }
        // The address of the record just fetched, even when it is already expired.
        if (successed)
            successed(record ? record->value(kVideo).toObject().value(title).toString() : QString());
    });
}

// A title that is not in the record gives a null string, which chooseStream relies on to tell
// offered titles apart.
QString QVPlayerDataManager::streamUrlForQualitytag(const QString &title) const {
    if (!m_currentStreams)
        return {};
    return m_currentStreams->value(kVideo).toObject().value(title).toString();
}

void QVPlayerDataManager::getVideoInfo(Completion completion) {
    fetch(
        [completion](const std::optional<ZVError> &error, const std::optional<QJsonObject> &) {
            if (completion)
                completion(error);
        },
        ++m_asks);
}

// Without a room, done runs before this returns; otherwise it runs when the request ends, unless
// the reply is no longer wanted.
void QVPlayerDataManager::fetch(FetchBlock done, quint64 ask) {
    const QString roomId = currentRoomId();
    if (roomId.isNull()) {
        done(makeError(kLocalErrorDomain, -1, QStringLiteral("房间信息不存在，可能已经停播了!")),
             std::nullopt);
        return;
    }
    QPointer<QVPlayerDataManager> self(this);
    // A reply of a superseded ask is dropped unread.
    const auto wanted = [self, ask] { return self && (ask == 0 || ask == self->m_asks); };
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        kPlayUrlPath, ZVRequestMethodGET, {{QStringLiteral("room_id"), roomId}},
        [self, wanted, roomId, done](const std::shared_ptr<ZVAPIResult> &result) {
            if (!wanted())
                return;
            std::optional<QJsonObject> record;
            // The streams in use must be updated before done runs, since chooseStream, called from
            // there, reads them.
            const std::optional<ZVError> error = self->takeReply(roomId, result->dictionary(), &record);
            done(error, record);
        },
        [wanted, done](const ZVError &error) {
            if (wanted())
                done(error, std::nullopt);
        },
        ZVAPIRequest::kScreenContentSilenceMs);
}

// Returns the error, if there is one, and fills the record on success. An error code from the
// service leaves the streams in use alone, whereas a reply without usable data clears them if the
// room is still current.
std::optional<ZVError> QVPlayerDataManager::takeReply(const QString &roomId, const QJsonObject &body,
                                                      std::optional<QJsonObject> *record) {
    const qint64 envelopeError =
        ZVConvert::jsonInteger(body.value(QStringLiteral("error")), true).value_or(0);
    if (envelopeError != 0)
        return makeError(kStreamErrorDomain, envelopeError, body.value(QStringLiteral("msg")).toString());
    // A reply that comes back after the room changed belongs to its own room: it is cached
    // under the id it was asked for and never becomes another room's streams.
    const bool stillCurrent = roomId == currentRoomId();
    const QJsonValue dataValue = body.value(QStringLiteral("data"));
    if (!dataValue.isObject()) {
        if (stillCurrent)
            m_currentStreams.reset();
        return unusableReply();
    }
    const QJsonObject data = dataValue.toObject();
    const qint64 status = ZVConvert::jsonInteger(data.value(QStringLiteral("status")), true).value_or(0);
    if (status != 0)
        return makeError(kStreamErrorDomain, status, data.value(QStringLiteral("msg")).toString());
    *record = cacheVideoInfo(data, roomId);
    if (!*record) {
        if (stillCurrent)
            m_currentStreams.reset();
        return unusableReply();
    }
    // The caller then gets neither an error nor a record, so its success path runs without an
    // address from this reply.
    if (!stillCurrent) {
        record->reset(); // nothing to hand out for a room that is no longer shown
        return std::nullopt;
    }
    m_currentStreams = *record;
    return std::nullopt;
}

// Looks only in the cache: removing an expired record here does not touch the streams in use.
std::optional<QJsonObject> QVPlayerDataManager::getVideoInfoWithRoomID(const QString &roomId) {
    if (roomId.isNull())
        return std::nullopt;
    const auto it = m_videoStreamsHash.constFind(roomId);
    if (it == m_videoStreamsHash.cend())
        return std::nullopt;
    if (isStreamUrlsValid(*it))
        return *it;
    m_videoStreamsHash.erase(it);
    return std::nullopt;
}

std::optional<QJsonObject> QVPlayerDataManager::cacheVideoInfo(const QJsonObject &data,
                                                               const QString &roomId) {
    // Without an expiry the record's lifetime could not be judged, so the reply is refused.
    const QJsonValue expireValue = data.value(kExpire);
    if (!expireValue.isDouble() && !expireValue.isString())
        return std::nullopt;
    // Only the address map is filtered; the server's title list is stored as it came and may name
    // titles without an address.
    QJsonObject video;
    const QJsonObject offered = data.value(kVideo).toObject();
    for (auto it = offered.begin(); it != offered.end(); ++it)
        if (isStreamAddress(it.value()))
            video.insert(it.key(), it.value());
    if (video.isEmpty())
        return std::nullopt;

    // Minutes as the service's 32-bit float, in seconds.
    const auto minutes = float(ZVConvert::jsonDouble(expireValue, true).value_or(0.0));
    QJsonObject record = data;
    record.insert(kVideo, video);
    record.insert(kExpireTime, ZVConvert::numberText(double(minutes) * 60.0));
    record.insert(kCreateTimeStamp, ZVConvert::numberText(Clock::now()));
    m_videoStreamsHash.insert(roomId, record);
    return record;
}

// A record created at 1000 with a lifetime of 300 is valid at 1299 and expired at 1300, because
// the upper bound is exclusive.
bool QVPlayerDataManager::isStreamUrlsValid(const QJsonObject &record) {
    if (!record.contains(kCreateTimeStamp) || !record.contains(kExpireTime))
        return false;
    const double created = ZVConvert::leadingDouble(record.value(kCreateTimeStamp).toString());
    const double lifetime = ZVConvert::leadingDouble(record.value(kExpireTime).toString());
    const double age = Clock::now() - created;
    // A clock set back must not make an old record young again.
    return age >= 0 && age < lifetime;
}

// Dropping the streams in use along with the cache makes the next prepare fetch; the playing title
// and the pick are kept.
void QVPlayerDataManager::removeAllCachedStreams() {
    m_videoStreamsHash.clear();
    resetStatus();
}

void QVPlayerDataManager::removeCurrentCachedSteam() {
    const QString roomId = currentRoomId();
    if (!roomId.isNull())
        m_videoStreamsHash.remove(roomId);
    resetStatus();
}

// Gives 0 both when there are no streams and when the value yields no integer.
int QVPlayerDataManager::screenPattern() const {
    if (!m_currentStreams)
        return 0;
    return int(
        ZVConvert::jsonInteger(m_currentStreams->value(QStringLiteral("screen_pattern")), true).value_or(0));
}

// Index 2 gives 超清; an index outside 0 to 3 gives null text.
QString QVPlayerDataManager::videoStreamQualityName(int index) {
    static const QStringList names{QStringLiteral("标清"), QStringLiteral("高清"), QStringLiteral("超清"),
                                   QStringLiteral("蓝光")};
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}
