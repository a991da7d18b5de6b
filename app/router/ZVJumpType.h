#pragma once

#include <QString>
#include <QStringList>

// The jump types a jump record names, compared as exact texts.
namespace ZVJumpType {

inline const QString kLiveRoom = QStringLiteral("20");     // the live room jump_id, over the window
inline const QString kGameDetail = QStringLiteral("30");   // the game detail screen
inline const QString kEventContent = QStringLiteral("40"); // the rooms of the event jump_id
inline const QString kCategory = QStringLiteral("50");     // the category screen of jump_id
inline const QString kGameList = QStringLiteral("60");     // the hot games list
inline const QString kEventList = QStringLiteral("70");    // the event list
inline const QString kWebPage = QStringLiteral("90");      // the in-app browser

// All seven, in the order the router tries them.
inline const QStringList &all() {
    static const QStringList types{kWebPage,      kLiveRoom, kGameList,  kEventList,
                                   kEventContent, kCategory, kGameDetail};
    return types;
}

} // namespace ZVJumpType
