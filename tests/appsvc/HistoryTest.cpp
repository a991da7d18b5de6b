/*
 * Saves rooms to the watching history through GlobalAppService, which finishes its saves later,
 * and reads the list back. A ManualClock sets the time the entries are stamped with. Before the
 * store is reread from disk, the history saves must be waited for first and the preference writes
 * they cause second.
 */
#include "AppSvcTestSupport.h"

#include "app/GlobalAppService.h"
#include "app/net/IdsFeedItem.h"
#include "app/settings/ZVUtil.h"
#include "platform/foundation/ManualClock.h"

using namespace appsvctest;

namespace {
std::shared_ptr<IdsFeedItem> room(const char *jumpId, const char *name) {
    // A null jumpId leaves the id unset, which makes an entry that can't be matched to an earlier
    // one of the same room.
    auto item = std::make_shared<IdsFeedItem>();
    if (jumpId)
        item->setJump_id(QString::fromUtf8(jumpId));
    item->setRoom_name(QString::fromUtf8(name));
    item->setJump_type(QStringLiteral("20"));
    return item;
}

QStringList names(const QList<std::shared_ptr<IdsFeedItem>> &items) {
    QStringList out;
    for (const auto &i : items)
        out << i->room_name();
    return out;
}
} // namespace

TEST(WatchingHistory, NewestFirstOnePerRoomInTheOrderAskedAcrossARestart) {
    ManualClock clock(1'700'000'000.0);
    GlobalAppService &service = GlobalAppService::manager();
    EXPECT_FALSE(service.fetchPlayingHistoryListModel().has_value());

    auto a = room("1", "A");
    service.savePlayingHistoryModel(a);
    service.savePlayingHistoryModel(room(nullptr, "no id 1"));
    // Lets both saves finish before the clock moves, so they carry 1'700'000'000 whenever the
    // stamp is taken.
    service.waitForPendingHistorySaves();
    clock.advance(60);
    service.savePlayingHistoryModel(room("2", "B"));
    service.savePlayingHistoryModel(room(nullptr, "no id 2"));
    // Many quick saves still land in the order they were asked for.
    for (int i = 0; i < 20; ++i)
        service.savePlayingHistoryModel(room("3", i % 2 ? "C odd" : "C even"));
    a->setRoom_name(QStringLiteral("A again")); // the caller changes its record while saves are pending
    service.savePlayingHistoryModel(a);
    service.waitForPendingHistorySaves();
    ZVUtil::waitForPendingSaves();

    // A new process reads what reached the disk.
    DefaultsStore::standard().setFilePath(DefaultsStore::defaultFilePath());
    const auto history = service.fetchPlayingHistoryListModel();
    ASSERT_TRUE(history.has_value());
    // The last of the 20 saves of room 3 has i = 19, so "C odd" remains. Room 1 moves from the
    // back to the front under its new name, while the two entries without an id both stay. The
    // first four share the stamp 1'700'000'060, so their order comes from the order of saving, not
    // from the date.
    EXPECT_EQ(names(*history), (QStringList{"A again", "C odd", "no id 2", "B", "no id 1"}));
    EXPECT_DOUBLE_EQ(history->first()->lastPlayDate(), 1'700'000'060.0);
    EXPECT_DOUBLE_EQ(history->last()->lastPlayDate(), 1'700'000'000.0);
    EXPECT_EQ(a->lastPlayDate(), 0.0); // the caller's record was not stamped under it
}

TEST(WatchingHistory, AValueOfAnotherTypeIsNoHistory) {
    ZVUtil::setPref(QStringLiteral("garbage"), GlobalAppService::kPlayingHistoryKey);
    EXPECT_FALSE(GlobalAppService::manager().fetchPlayingHistoryListModel().has_value());
    // A save over the unreadable value starts a new list, so "Z" is its only entry.
    GlobalAppService::manager().savePlayingHistoryModel(room("9", "Z"));
    GlobalAppService::manager().waitForPendingHistorySaves();
    EXPECT_EQ(names(*GlobalAppService::manager().fetchPlayingHistoryListModel()), QStringList{"Z"});
}
