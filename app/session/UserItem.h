#pragma once

#include "app/net/ZVRecord.h"

#include <QColor>

// A text whose first `colouredLength` characters carry `colour`.
struct ZVColouredText {
    QString text;
    qsizetype colouredLength = 0;
    QColor colour;
};

// The user as the server describes it. Also the base of the anchor record.
class UserItem : public ZVRecord {
    ZV_RECORD(UserItem)
    ZV_FIELD(qint64, golds, setGolds)
    ZV_FIELD(QString, id, setId)
    ZV_FIELD(QString, nick_name, setNick_name)
    ZV_FIELD(QString, avatar, setAvatar)
    ZV_FIELD(qint64, gender, setGender)
    ZV_FIELD(qint64, age, setAge)
    ZV_FIELD(quint64, follow_number, setFollow_number)
    ZV_FIELD(QString, detail, setDetail)
    ZV_FIELD(QString, salt, setSalt)
    ZV_FIELD(QString, nonce, setNonce)
    ZV_FIELD(QString, token, setToken)
    ZV_FIELD(bool, is_master, setIs_master)
    ZV_FIELD(qint64, coin, setCoin)
    ZV_FIELD(qint64, cash, setCash)
public:
    // The phone number for display: the stored one, or "未绑定". The JSON form and the
    // archive carry the stored value, never this placeholder.
    QString mobile() const;
    const QString &storedMobile() const { return m_mobile; }
    void setMobile(const QString &mobile) { m_mobile = mobile; }

    // Equal to any UserItem (or subclass) with the same present id; hashed by that id.
    virtual bool isEqual(const ZVRecord *other) const;
    size_t hash() const;
    virtual bool isAnchor() const { return false; }

    static QString defaultAvatar();
    QString genderString() const;
    QString ageString() const;
    QString followNumString() const;
    ZVColouredText attributedFollowNumString() const;
    QString friendlyCoinString() const;
    QString friendlyCashString() const;

    void consumeCoin(qint64 amount) { m_coin -= amount; }
    void increaseCoin(qint64 amount) { m_coin += amount; }
    bool isSatisfiedCoin(qint64 amount) const { return m_coin >= amount; }
    void consumeCash(qint64 amount) { m_cash -= amount; }
    void increaseCash(qint64 amount) { m_cash += amount; }
    bool isSatisfiedCash(qint64 amount) const { return m_cash >= amount; }
    bool isSatisfiedPrice(qint64 price, const QString &priceType) const;
    void consumePrice(qint64 price, const QString &priceType);
    void increasePrice(qint64 price, const QString &priceType);

private:
    QString originalFollowNumString() const;

    QString m_mobile;
};
