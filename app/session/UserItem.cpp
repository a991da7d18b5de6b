/*
 * Turns the raw values of a user record into display text and does the balance arithmetic for
 * prices. The field table ties each member to its key. Price calls pick the coin or cash balance
 * by name and go on to the inline methods in the header; two records count as the same user when
 * their ids match.
 */
#include "app/session/UserItem.h"

#include "app/session/UserViewModel.h"

#include <QHash>

ZV_RECORD_CLASS(UserItem, nullptr, zvField(&UserItem::m_golds, "golds"), zvField(&UserItem::m_id, "id"),
                zvField(&UserItem::m_nick_name, "nick_name"), zvField(&UserItem::m_avatar, "avatar"),
                zvField(&UserItem::m_gender, "gender"), zvField(&UserItem::m_age, "age"),
                zvField(&UserItem::m_follow_number, "follow_number"), zvField(&UserItem::m_detail, "detail"),
                zvField(&UserItem::m_mobile, "mobile"), zvField(&UserItem::m_salt, "salt"),
                zvField(&UserItem::m_nonce, "nonce"), zvField(&UserItem::m_token, "token"),
                zvField(&UserItem::m_is_master, "is_master"), zvField(&UserItem::m_coin, "coin"),
                zvField(&UserItem::m_cash, "cash"))

namespace {
const QString kCoin = QStringLiteral("coin");
const QString kCash = QStringLiteral("cash");

// Up to 9999 the balance prints in full; above that it is given in ten-thousands with one decimal,
// so 12345 becomes "1.2万".
QString friendlyBalance(qint64 balance) {
    if (balance > 9999)
        return QString::asprintf("%.1f万", double(balance) / 10000.0);
    return QString::number(balance);
}
} // namespace

QString UserItem::mobile() const {
    return m_mobile.isEmpty() ? QStringLiteral("未绑定") : m_mobile;
}

bool UserItem::isEqual(const ZVRecord *other) const {
    // The kind check has to come before the static_cast below, which checks nothing itself.
    if (!other || !other->recordClass().isKindOf(UserItem::staticRecordClass()))
        return false;
    const QString &theirs = static_cast<const UserItem *>(other)->id();
    // Two null ids would compare equal as strings, so records without an id are ruled out first.
    return !m_id.isNull() && !theirs.isNull() && m_id == theirs;
}

size_t UserItem::hash() const {
    return qHash(m_id);
}

QString UserItem::defaultAvatar() {
    return UserViewModel::sharedInstance().isLogin() ? QStringLiteral("avatar_portrait_140")
                                                     : QStringLiteral("portrait_grey_140");
}

QString UserItem::genderString() const {
    if (m_gender == 1)
        return QStringLiteral("男");
    if (m_gender == 2)
        return QStringLiteral("女");
    // Reached for 0 and for any code other than 1 and 2.
    return QStringLiteral("未填写");
}

QString UserItem::ageString() const {
    return m_age > 0 ? QStringLiteral("%1岁").arg(m_age) : QStringLiteral("未填写");
}

QString UserItem::originalFollowNumString() const {
    if (m_follow_number < 10000)
        return QString::number(m_follow_number);
    return QString::asprintf("%.1fw", double(m_follow_number) / 10000.0);
}

QString UserItem::followNumString() const {
    return QStringLiteral("%1 粉丝").arg(originalFollowNumString());
}

// Only the number is coloured: 12000 followers give "1.2w 粉丝" with a coloured length of 4.
ZVColouredText UserItem::attributedFollowNumString() const {
    return {followNumString(), originalFollowNumString().size(), QColor(246, 146, 0)};
}

QString UserItem::friendlyCoinString() const {
    return friendlyBalance(m_coin);
}
QString UserItem::friendlyCashString() const {
    return friendlyBalance(m_cash);
}

bool UserItem::isSatisfiedPrice(qint64 price, const QString &priceType) const {
    if (priceType == kCash)
        return isSatisfiedCash(price);
    if (priceType == kCoin)
        return isSatisfiedCoin(price);
    // An unknown price type cannot be paid, whatever the balances.
    return false;
}

// The balance is not compared with the price here; isSatisfiedPrice() is the separate test. An
// unknown price type changes nothing.
void UserItem::consumePrice(qint64 price, const QString &priceType) {
    if (priceType == kCash)
        consumeCash(price);
    else if (priceType == kCoin)
        consumeCoin(price);
}

void UserItem::increasePrice(qint64 price, const QString &priceType) {
    if (priceType == kCash)
        increaseCash(price);
    else if (priceType == kCoin)
        increaseCoin(price);
}
