#pragma once

#include <QString>

#include <memory>

class UserAllItem;

// A gift's price taken from the logged-in user's balance while its send is under way. It is
// given back at most once, and only to the login it was taken from: after a logout, or after
// any new login (the same user's included, whose new record already holds the service's
// balance), there is nobody to give it back to.
class ZVGiftDebit {
public:
    // Takes the price from the current user's balance of its type ("coin" or "cash"). Takes
    // nothing when nobody is logged in, the type is another or the price is not above 0.
    static ZVGiftDebit take(qint64 price, const QString &priceType);

    qint64 amount() const { return m_amount; }
    // Adds the amount back to the balance it came from, then fetches the user again (the
    // service's balance has the last word). Nothing from the second call on.
    void giveBack();

private:
    std::weak_ptr<UserAllItem> m_login;
    QString m_priceType;
    qint64 m_amount = 0;
};
