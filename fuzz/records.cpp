// Random bytes as the service's replies for the records of the screens: each reply goes through
// the API client's reply rule (JSON, nulls dropped, the envelope), then into the records the
// screens build from it, and every record survives its own archive. ZORV_FUZZ_RECORD picks the
// record (scripts/fuzz runs each): home, hotlist, fresh, columns, category, events, games,
// search, room, gifts, gift_message, reward, recharge, bind_list, following, anchor,
// system_messages, push, version. Nothing may crash, leak or hang.
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/net/GiftModel.h"
#include "app/net/GiftSenderModel.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/push/ZVPushModel.h"
#include "app/session/AnchorItem.h"
#include "app/version/VersionCheckResultItem.h"
#include "discovery/ColumnCategoryItem.h"
#include "discovery/EventItem.h"
#include "discovery/GameItem.h"
#include "discovery/IdsCategoryItem.h"
#include "discovery/SearchItem.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "interaction/reward/RoomConfigModel.h"
#include "interaction/reward/WatchingRewardModel.h"
#include "room/RoomAuthorityModel.h"
#include "usercentre/RechargeProductItem.h"
#include "usercentre/RechargeViewModel.h"
#include "usercentre/SystemMsgItem.h"
#include "usercentre/SystemMsgViewModel.h"
#include "usercentre/ZVAccountBindModel.h"
#include "usercentre/ZVShareModel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

// A record must come back from its archive as it went in.
template <class T> void roundTrip(const std::shared_ptr<T> &record) {
    if (!record)
        return;
    const QByteArray archived = ZVJSONMapper::archive(*record);
    const auto again = ZVJSONMapper::unarchive<T>(archived);
    if (!again || ZVJSONMapper::archive(*again) != archived)
        std::abort();
    ZVJSONMapper::copy(*record);
    ZVJSONMapper::toJSONObject(*record);
}

template <class T> std::shared_ptr<T> one(const QJsonValue &value) {
    auto record = ZVJSONMapper::modelWithJSON<T>(value);
    roundTrip(record);
    return record;
}

// Each entry of a list, as the list screens take them (non-objects skipped).
template <class T> QList<std::shared_ptr<T>> each(const QJsonValue &list) {
    QList<std::shared_ptr<T>> out;
    for (const QJsonValue &entry : list.toArray())
        if (entry.isObject())
            if (auto record = one<T>(entry))
                out.append(record);
    return out;
}

void sections(const QJsonValue &list) {
    for (const auto &section : each<IdsCategoryItem>(list)) {
        section->styleValue();
        for (double width : {320.0, 375.0, 414.0, 0.0})
            section->itemSizeAccordingStyle(width);
        for (const auto &entry : section->data())
            if (entry)
                roundTrip(entry);
    }
}

using Reader = std::function<void(const QJsonObject &body, const QJsonValue &data)>;

const std::map<std::string, Reader> &readers() {
    static const std::map<std::string, Reader> table{
        {"home", [](const QJsonObject &, const QJsonValue &data) { sections(data); }},
        {"hotlist",
         [](const QJsonObject &, const QJsonValue &data) {
             for (const QJsonValue &section : data.toArray())
                 if (auto page = one<IdsCategoryItem>(section))
                     page->styleValue();
         }},
        {"fresh", [](const QJsonObject &, const QJsonValue &data) { each<IdsFeedItem>(data); }},
        {"columns",
         [](const QJsonObject &, const QJsonValue &data) {
             each<ColumnCategoryItem>(data);
             each<ColumnCategoryItem>(data.toObject().value("list"));
         }},
        {"category",
         [](const QJsonObject &, const QJsonValue &data) {
             each<IdsFeedItem>(data);
             each<IdsFeedItem>(data.toObject().value("list"));
         }},
        {"events",
         [](const QJsonObject &, const QJsonValue &data) {
             each<EventItem>(data);
             each<IdsFeedItem>(data.toObject().value("list"));
         }},
        {"games",
         [](const QJsonObject &, const QJsonValue &data) {
             each<GameItem>(data);
             one<GameItem>(data);
         }},
        {"search",
         [](const QJsonObject &, const QJsonValue &data) {
             for (const char *block : {"room_block", "master_block"})
                 one<SearchItem>(data.toObject().value(QLatin1String(block)));
         }},
        {"room",
         [](const QJsonObject &, const QJsonValue &data) {
             one<IdsFeedItem>(data);
             one<RoomAuthorityModel>(data);
             one<ZVShareModel>(data);
             each<ZVHotword>(data);
         }},
        {"gifts",
         [](const QJsonObject &, const QJsonValue &data) {
             each<GiftModel>(data);
             each<GiftModel>(data.toObject().value("gifts"));
         }},
        {"gift_message",
         [](const QJsonObject &body, const QJsonValue &) {
             // A gift line's extra, and its sender as the flash shows it.
             ZVRichMessageGiftAction::actionWithJSON(body);
             one<GiftSenderModel>(body.value("user"));
             one<GiftSenderModel>(body);
         }},
        {"reward",
         [](const QJsonObject &body, const QJsonValue &data) {
             RoomConfigModel::modelWithJSON(data);
             RoomConfigModel::modelWithJSON(body);
             one<WatchingRewardModel>(data);
         }},
        {"recharge",
         [](const QJsonObject &body, const QJsonValue &data) {
             each<RechargeProductItem>(data.toObject().value("chargeProducts"));
             for (const char *me : {"", "15", "10001"})
                 RechargeViewModel::classify(body, QLatin1String(me));
             RechargeViewModel::orderUser(body);
         }},
        {"bind_list",
         [](const QJsonObject &, const QJsonValue &data) {
             each<ZVAccountBindModel>(data.toObject().value("bind_list"));
         }},
        {"following", [](const QJsonObject &, const QJsonValue &data) { each<AnchorItem>(data); }},
        {"anchor",
         [](const QJsonObject &, const QJsonValue &data) {
             one<AnchorItem>(data);
             one<ZVShareModel>(data);
         }},
        {"system_messages",
         [](const QJsonObject &, const QJsonValue &data) {
             for (const auto &item : SystemMsgViewModel::itemsFromData(data))
                 roundTrip(item);
         }},
        {"push",
         [](const QJsonObject &body, const QJsonValue &) {
             // A payload arrives as a map (notification user info), not as JSON text.
             one<ZVPushModel>(QJsonObject::fromVariantMap(body.toVariantMap()));
         }},
        {"version", [](const QJsonObject &, const QJsonValue &data) { one<VersionCheckResultItem>(data); }},
    };
    return table;
}

const Reader *chosen() {
    static const Reader *reader = [] {
        const std::string name = qEnvironmentVariable("ZORV_FUZZ_RECORD").toStdString();
        const auto it = readers().find(name);
        if (it == readers().end()) {
            std::fprintf(stderr, "ZORV_FUZZ_RECORD must name a record:");
            for (const auto &entry : readers())
                std::fprintf(stderr, " %s", entry.first.c_str());
            std::fprintf(stderr, "\n");
            std::exit(2);
        }
        return &it->second;
    }();
    return reader;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QApplication app(*argc, *argv); // some records hold pictures
    chosen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 256 * 1024)
        return 0; // the reply limit is far above; larger inputs only slow the search
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The API client's reply rule: JSON or nothing, nulls dropped at any depth.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isNull())
        return 0;
    const QJsonValue value =
        ZVHTTPAPIManager::droppingNulls(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    const ZVAPIResult result(value);
    result.error();
    const QJsonObject body = result.dictionary();
    (*chosen())(body, body.value(QLatin1String("data")));
    return 0;
}
