#pragma once

#include "app/net/ZVError.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AnchorItem;
class ZVAPIResult;
class ZVShareModel;
struct Notification;

// Posted (object nil) whenever a follow or unfollow succeeded, with the changed record under
// kUserInfoKey_AnchorItem; screens that show the same anchor match it by id.
extern const QString kNotification_AnchorInfoUpdate;
extern const QString kUserInfoKey_AnchorItem;

void postAnchorInfoUpdate(const std::shared_ptr<AnchorItem> &item);
// The record an announcement carries, or null.
std::shared_ptr<AnchorItem> anchorOfNotification(const Notification &notification);

// Fetches one anchor's record and share information for the anchor page. Every call that sends
// completes exactly once; answers that arrive after the view model is gone are dropped.
class AnchorViewModel : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;

    explicit AnchorViewModel(const QString &anchorId, QObject *parent = nullptr);

    const QString &masterId() const { return m_masterId; }
    std::shared_ptr<ZVShareModel> shareModel() const { return m_shareModel; }
    std::shared_ptr<AnchorItem> item() const { return m_item; }

    // Sends nothing and never completes when masterId is empty.
    void loadDataWith(Completion completion);
    void fetchShareInfo(const QString &anchorId, Completion completion);

private:
    QString m_masterId;
    std::shared_ptr<ZVShareModel> m_shareModel;
    std::shared_ptr<AnchorItem> m_item;
};

// The follow and unfollow calls shared by the anchor page's header and the follow button.
namespace AnchorFollow {
// The id the calls name: the record's id, else its master_id; empty when it has neither.
QString followId(const AnchorItem &item);
// Sends follow (when the record is not followed) or unfollow for the record. On success the
// record changes in place (followed flipped, follower count moved by one and never below 0;
// with `alsoCaution` live notices follow the new state), the envelope's message shows as a
// tip, then `done(true)` runs and the change is announced. On failure `done(false)`. `done`
// never runs once `context` is gone, but the record still changes, as the server did. Nothing
// is sent (and false is returned) for a record without an id.
bool send(const std::shared_ptr<AnchorItem> &item, bool alsoCaution, QObject *context,
          std::function<void(bool ok)> done);
// Switches the anchor's live notices to the opposite of what the record holds now. On success the
// envelope's message shows as a tip, the record takes the value that was sent, then `done(true)`;
// on failure the error shows and `done(false)`. `done` never runs once `context` is gone. Nothing
// is sent (and false is returned) for a record without an id.
bool sendCaution(const std::shared_ptr<AnchorItem> &item, QObject *context,
                 std::function<void(bool ok)> done);
// Follows at once when `followed` is false; else asks "真的取消关注吗？" and unfollows on "取消关注".
// `follow` runs only while `context` lives.
void followOrConfirmUnfollow(bool followed, QObject *context, std::function<void()> follow);
// The follower count after a follow (+1) or unfollow (-1), computed signed, never below 0.
quint64 movedCount(quint64 count, bool nowFollowed);
} // namespace AnchorFollow
