/*
 * Keeps the state of the one room the user is visiting and carries a visit from the information
 * request through the chat connection to leaving. getRoomInfo() opens the visit and loads the
 * anchor, from which initRongClond() and then joinChatRoom() read the IDs they connect with. Two
 * counters guard the asynchronous answers: the generation names the visit, the attempt names one
 * try at the chat, and a callback holding an old number is dropped without telling its caller.
 * Received, sent and locally written lines all wait the same delay and meet in appendToPool(). The
 * anchor and the cached user ID are shared under m_stateMutex.
 */
#include "room/LivingRoomViewModel.h"

#include "app/GlobalAppService.h"
#include "app/TipManager.h"
#include "app/im/RCRichMessage.h"
#include "app/im/ZVCustomMessageModel.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"
#include "app/util/KQJSON.h"
#include "app/util/ZVLogging.h"
#include "interaction/gift/ZVGiftDataManager.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/im/RCIMClient.h"
#include "platform/image/ImageLoader.h"
#include "room/ChatRoomAuthorityManager.h"
#include "room/RoomAuthorityModel.h"
#include "room/RoomText.h"
#include "room/im/GlobalRongManager.h"
#include "usercentre/ZVShareModel.h"

#include <QDebug>
#include <QJsonArray>
#include <QThread>

#include <typeinfo>
#include <utility>

const QString LivingRoomViewModel::kLocalErrorDomain = QStringLiteral("localerror");
const QString LivingRoomViewModel::kRoomMissingText = QStringLiteral("房间信息不存在，可能已经停播了!");
const QString LivingRoomViewModel::kJoinErrorDomain = QStringLiteral("Rong clould Join room Error");
const QString LivingRoomViewModel::kDidFetchRoomInfoNotification =
    QStringLiteral("kLivingRoomDidFetchRoomInfoNotificaion");
const QString LivingRoomViewModel::kNotSentText = QStringLiteral("消息发送失败，请稍后重试");

namespace {
// The one error code that still counts as a join: joinChatRoom() goes on as joined, and a send
// refused with it writes a line in the chat instead of showing a toast.
constexpr qint64 kSilencedCode = 23408;
// appendToPool() compares with "greater than" before it appends, so the limit less one makes it
// trim as soon as the pool holds kMaxPoolLines.
constexpr int kTrimAbove = LivingRoomViewModel::kMaxPoolLines - 1;
constexpr int kTrimCount = 20;

ZVError makeError(const QString &domain, qint64 code, const QString &description) {
    ZVError error;
    error.domain = domain;
    error.code = code;
    error.userInfo.insert(ZVError::kLocalizedDescriptionKey, description);
    return error;
}

ZVError roomMissingError() {
    return makeError(LivingRoomViewModel::kLocalErrorDomain, -1, LivingRoomViewModel::kRoomMissingText);
}

ZVError joinError(qint64 code) {
    return makeError(LivingRoomViewModel::kJoinErrorDomain, code, LivingRoomViewModel::kJoinErrorDomain);
}

RCIMClient &chatClient() {
    return GlobalRongManager::manager().client();
}

// Null while nobody is logged in; callers then leave the user out of a request or use empty texts.
std::shared_ptr<UserItem> loggedInUser() {
    UserViewModel &users = UserViewModel::sharedInstance();
    return users.isLogin() ? users.curUserAll()->user() : nullptr;
}

// The reply's "data" object, or nothing when the reply carries none.
std::optional<QJsonObject> replyData(const std::shared_ptr<ZVAPIResult> &result) {
    // A missing "data", or one that is an array or null, gives nothing. An empty object is still
    // returned as a value, which is why getRoomInfo() tests isEmpty() as well.
    if (!result)
        return std::nullopt;
    const QJsonValue data = result->dictionary().value(QLatin1String("data"));
    if (!data.isObject())
        return std::nullopt;
    return data.toObject();
}
} // namespace

LivingRoomViewModel &LivingRoomViewModel::manager() {
    // This lifetime is what lets the callbacks in this class capture a bare `this`.
    static LivingRoomViewModel *model = new LivingRoomViewModel; // lives as long as the process
    return *model;
}

LivingRoomViewModel::LivingRoomViewModel()
    // Made at once rather than on first read: the receive queue reads its block list.
    : m_roomAuthorityManager(std::make_unique<ChatRoomAuthorityManager>()) {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const QString &name : {UserViewModel::kNotification_DidLogin, UserViewModel::kNotification_DidLogout,
                                UserViewModel::kNotification_UserInfoDidUpdate})
        center.addObserver(this, name, [this](const Notification &) { refreshCurrentUserId(); });
    // The notifications only tell of later changes, so a user already logged in has to be read
    // once here.
    refreshCurrentUserId();
}

ChatRoomAuthorityManager &LivingRoomViewModel::roomAuthorityManager() {
    return *m_roomAuthorityManager;
}

ZVGiftDataManager &LivingRoomViewModel::giftDataManager() {
    if (!m_giftDataManager)
        m_giftDataManager = new ZVGiftDataManager; // kept for the life of the process
    return *m_giftDataManager;
}

std::shared_ptr<IdsFeedItem> LivingRoomViewModel::anchorModel() const {
    // The caller gets its own shared pointer, so the anchor it works with stays alive and
    // unchanged in identity even if another one is set meanwhile. Methods that need several of its
    // fields take one copy and read them all from that.
    QMutexLocker lock(&m_stateMutex);
    return m_anchorModel;
}

void LivingRoomViewModel::setAnchorModel(std::shared_ptr<IdsFeedItem> anchor) {
    QMutexLocker lock(&m_stateMutex);
    m_anchorModel = std::move(anchor);
}

QString LivingRoomViewModel::chatroomID() const {
    const auto anchor = anchorModel();
    return anchor ? anchor->chatroom_id() : QString();
}

QString LivingRoomViewModel::loggedInUserId() {
    const auto user = loggedInUser();
    return user ? user->id() : QString();
}

void LivingRoomViewModel::refreshCurrentUserId() {
    // Read before the lock is taken, so the mutex covers only the assignment and is not held while
    // the user model is called.
    const QString id = loggedInUserId();
    QMutexLocker lock(&m_stateMutex);
    m_currentUserId = id;
}

QString LivingRoomViewModel::currentUserId() const {
    QMutexLocker lock(&m_stateMutex);
    return m_currentUserId;
}

// Makes every outstanding callback of the former visit stale: those that compare the generation
// and those that compare the chat attempt. Clearing m_chatSays lets the new visit write its own
// connecting line. It takes no lock, so reset() can call it while holding the mutex.
quint64 LivingRoomViewModel::startVisit() {
    m_chatSays = 0;
    ++m_chatAttempt;
    return ++m_generation;
}

void LivingRoomViewModel::onMainIfCurrent(quint64 gen, std::function<void()> fn) {
    // The generation is compared when the call runs, not when it is queued. A call queued in visit
    // 4 does nothing if reset() has made it 5 by then.
    DelayedCalls::onMain(this, [this, gen, fn = std::move(fn)] {
        if (m_generation.load() == gen)
            fn();
    });
}

// ---- Room ----

void LivingRoomViewModel::getRoomInfo(Completion completion, int silenceLimitMs) {
    m_messageArray = QList<Line>(); // the previous room's lines go at once, even if this fails
    // A hand-over that reportNewLine() has already queued will find zero and report nothing of the
    // old room.
    m_unreportedLines = 0;
    // Both callbacks below compare with this number, so a second getRoomInfo() silences the first:
    // the completion of the earlier request is then not called at all.
    const quint64 gen = startVisit();
    refreshCurrentUserId();
    // Here the completion runs before getRoomInfo() returns, so a caller must have its own state
    // ready beforehand.
    if (m_roomID.isEmpty()) {
        if (completion)
            completion(roomMissingError());
        return;
    }
    QVariantMap params{{QStringLiteral("room_id"), m_roomID}};
    const QString uuid = GlobalAppService::manager().deviceIdentifier();
    if (!uuid.isEmpty())
        params.insert(QStringLiteral("uuid"), uuid);
    if (const auto user = loggedInUser())
        params.insert(QStringLiteral("acid"), user->id());

    const auto request = ZVAPIRequest::create(params, QStringLiteral("/api/room"), ZVRequestMethodPOST);
    request->setSilenceLimitMs(silenceLimitMs);
    request->sendRequestSuccess(
        [this, gen, completion](const std::shared_ptr<ZVAPIResult> &result) {
            if (m_generation.load() != gen)
                return; // the room was left or another one opened meanwhile
            const std::optional<QJsonObject> data = replyData(result);
            if (!data || data->isEmpty()) {
                // A success that names no room is a room that is not there.
                if (completion)
                    completion(roomMissingError());
                return;
            }
            // The anchor has to be in place before the next steps: the gift request reads its
            // jump_id() and the welcome line its nick_name(). The completion comes last, when all
            // of these have been started.
            setAnchorModel(ZVJSONMapper::modelWithJSON<IdsFeedItem>(*data));
            fetchGiftList();
            addLocalRoomStatusMessage(LivingRoomStatusLineWelcome);
            NotificationCenter::defaultCenter().post(kDidFetchRoomInfoNotification);
            if (completion)
                completion(std::nullopt);
        },
        [this, gen, completion](const ZVError &error) {
            if (m_generation.load() == gen && completion)
                completion(error);
        });
}

void LivingRoomViewModel::receiptEnterRoomService(Completion completion) {
    const auto anchor = anchorModel();
    const QString roomId = anchor ? anchor->jump_id() : QString();
    // Entering belongs to the visit already open, so the generation is only read here, not moved.
    const quint64 gen = m_generation.load();
    m_roomAuthorityManager->enterLivingRoomWithRoomID(
        roomId, [this, gen, completion](const std::optional<QJsonObject> &body) {
            if (m_generation.load() != gen)
                return;
            if (!body) {
                if (completion)
                    completion(makeError(kLocalErrorDomain, 0, QStringLiteral("加入房间失败")));
                return;
            }
            const QJsonValue data = body->value(QLatin1String("data"));
            // A body without a "data" object still completes as a success and leaves the authority
            // model as it was, which after a reset() is none.
            if (data.isObject())
                m_roomAuthorityModel = ZVJSONMapper::modelWithJSON<RoomAuthorityModel>(data);
            if (completion)
                completion(std::nullopt);
        });
}

// Needs the anchor for the room's ID, so reset() calls it before it drops the anchor.
void LivingRoomViewModel::receiptLeaveRoomService() {
    const auto anchor = anchorModel();
    // A room that never loaded has nothing to leave.
    if (anchor && !anchor->jump_id().isNull())
        m_roomAuthorityManager->leaveLivingRoomWithRoomID(anchor->jump_id());
}

void LivingRoomViewModel::initRongClond(Completion completion) {
    // Both are cleared before quitChatRoom(), so that a connection loss reported on account of the
    // logout finds no joined attempt and does not run the old room's lost handler.
    m_joinedAttempt = 0;
    m_chatLost = nullptr;
    quitChatRoom();
    tellChatStatus(LivingRoomStatusLineConnecting);
    const quint64 gen = m_generation.load();
    const quint64 attempt = ++m_chatAttempt; // an earlier attempt's outcome no longer counts
    const auto anchor = anchorModel();
    GlobalRongManager::manager().initRougCloudWithRoomID(
        anchor ? anchor->jump_id() : QString(),
        [this, gen, attempt, completion](const std::optional<ZVError> &error) {
            onMainIfCurrent(gen, [this, attempt, completion, error] {
                if (m_chatAttempt.load() != attempt)
                    return;
                if (completion)
                    completion(error);
                // Success writes no line yet: being connected is only told once joinChatRoom() has
                // an outcome.
                if (error)
                    tellChatStatus(LivingRoomStatusLineJoinError);
            });
        });
}

// Joins under the attempt that initRongClond() opened, without counting a new one. Every outcome
// ends in `finish`: nothing for success, otherwise an error code. `lost` is kept only if the join
// succeeds, and runs at most once, when the joined connection drops.
void LivingRoomViewModel::joinChatRoom(Completion completion, std::function<void()> lost) {
    RCIMClient &client = chatClient();
    client.setReceiveMessageDelegate(this, nullptr);
    client.setConnectionStatusDelegate(this);
    const quint64 gen = m_generation.load();
    const quint64 attempt = m_chatAttempt.load();
    auto finish = [this, gen, attempt, completion, lost](std::optional<qint64> outcome) {
        onMainIfCurrent(gen, [this, attempt, completion, lost, outcome] {
            if (m_chatAttempt.load() != attempt)
                return;
            // A copy, because the captured outcome is const inside the lambda and the check below
            // may replace it.
            std::optional<qint64> errorCode = outcome;
            // The connection dropped between the relay's answer and now: its loss was not
            // heard as a joined room's, so the join counts as failed.
            if ((!errorCode || *errorCode == kSilencedCode) &&
                chatClient().connectionStatus() != ConnectionStatus_Connected)
                errorCode = qint64(RC_CONNECTION_LOST);
            if (errorCode)
                handleWithErrorCode(*errorCode);
            // With the silenced code the line about it has just been written and the code goes on
            // below as a joined room; every other code ends here as a failed join.
            if (errorCode && *errorCode != kSilencedCode) {
                tellChatStatus(LivingRoomStatusLineJoinError);
                if (completion)
                    completion(joinError(*errorCode));
                return;
            }
            // From here on onConnectionStatusChanged() treats a drop as the loss of this room.
            // Before this point a drop is left to the outcome of the join.
            m_joinedAttempt = attempt;
            m_chatLost = lost;
            // A silenced user's room is joined too; "你已被禁言" said so instead.
            tellChatStatus(LivingRoomStatusLineConnected, !errorCode);
            if (completion)
                completion(std::nullopt);
        });
    };
    const QString chatroom = chatroomID();
    if (chatroom.isEmpty()) {
        // Sent through `finish` like an answer from the client, so the same stale checks, error
        // line and completion apply.
        finish(qint64(-1)); // a room without a chat room cannot be joined
        return;
    }
    client.joinChatRoom(
        chatroom, -1, [finish] { finish(std::nullopt); },
        [finish](RCErrorCode code) { finish(qint64(code)); });
}

void LivingRoomViewModel::handleWithErrorCode(qint64 code) {
    if (code == kSilencedCode)
        addLocalRoomStatusMessage(LivingRoomStatusLineSilenced);
}

// The chat room's ID comes from the current anchor, so this must run while that anchor is still
// set. The logout is done even when there is no chat room to quit.
void LivingRoomViewModel::quitChatRoom() {
    RCIMClient &client = chatClient();
    const QString chatroom = chatroomID();
    if (!chatroom.isEmpty())
        client.quitChatRoom(chatroom);
    client.logout();
}

// Leaves in a fixed order: the joined mark goes first so the logout does not count as a lost
// connection, then the two quits that read the anchor, and the anchor itself last.
void LivingRoomViewModel::reset() {
    m_joinedAttempt = 0;
    m_chatLost = nullptr;
    quitChatRoom();
    receiptLeaveRoomService();
    m_roomAuthorityManager->clearCurrentBlockList();
    // Without a pool appendToPool() drops lines, until getRoomInfo() makes a new one.
    m_messageArray.reset();
    m_unreportedLines = 0;
    m_roomAuthorityModel.reset(); // the next room's badges and sheets never come from this one
    // The anchor is cleared and the generation moved under one lock. onReceived() reads both under
    // the same lock, so it sees them either as they were before this step or as they are after it,
    // not the old chat room with the new generation.
    QMutexLocker lock(&m_stateMutex);
    m_anchorModel.reset();
    startVisit();
}

// ---- Lines ----

void LivingRoomViewModel::onReceived(const RCMessage &message, int, QObject *) {
    const auto line = std::dynamic_pointer_cast<RCRichMessage>(message.content);
    if (!line)
        return;
    // The cast above also accepts classes derived from RCRichMessage; the exact type is compared
    // so that those are left out.
    const RCRichMessage &rich = *line;
    if (typeid(rich) != typeid(RCRichMessage))
        return;
    quint64 gen = 0;
    QString chatroom;
    QString userId;
    {
        // One snapshot of the visit, its chat room and the user. The scope ends before the filter
        // is called, because the filter takes this mutex again through anchorModel() and
        // currentUserId().
        QMutexLocker lock(&m_stateMutex);
        gen = m_generation.load();
        chatroom = m_anchorModel ? m_anchorModel->chatroom_id() : QString();
        userId = m_currentUserId;
    }
    // Only this room's chat room speaks here: a room still draining after a quit, or any
    // other conversation, does not.
    if (message.conversationType != ConversationType_CHATROOM || chatroom.isEmpty() ||
        message.targetId != chatroom)
        return;
    line->modelExtraData(userId);
    if (filteReceivedMessage(line))
        DelayedCalls::after(this, kPoolDelaySeconds, [this, line, gen] {
            if (m_generation.load() == gen)
                appendToPool(line);
        });
}

void LivingRoomViewModel::onConnectionStatusChanged(RCConnectionStatus status) {
    if (status == ConnectionStatus_NETWORK_UNAVAILABLE) {
        // The connection of a joined room dropped (the relay went away, the network failed):
        // the room says so and is joined again, rather than still reading as connected.
        const quint64 attempt = m_chatAttempt.load();
        // The attempt number is the one current when the drop was heard. If a new try has begun by
        // the time this runs, or this one never joined, the drop is ignored.
        onMainIfCurrent(m_generation.load(), [this, attempt] {
            if (m_chatAttempt.load() != attempt || m_joinedAttempt != attempt)
                return;
            // Cleared first, so a second report of the same drop fails the check above.
            m_joinedAttempt = 0;
            tellChatStatus(LivingRoomStatusLineJoinError);
            // Taken out of the member before it is called, so a handler that starts a new join can
            // store its successor without having it wiped afterwards.
            if (const std::function<void()> lost = std::exchange(m_chatLost, nullptr))
                lost();
        });
    }
    if (status != ConnectionStatus_Connected) {
        qCDebug(lcRoom) << "chat connection status" << int(status);
        return;
    }
    // The user is looked up when the call runs, so a login or logout since the status change is
    // taken into account; with nobody logged in nothing is set.
    DelayedCalls::onMain(this, [] {
        if (const auto user = loggedInUser())
            GlobalRongManager::manager().setRongCloudUser(*user);
    });
}

// Tells whether a line may enter the pool, and on the way rewrites some lines and starts the flash
// of others. It must therefore run once per line: a second pass over an item 101 would put the
// prefix on twice. Lines made by addToLocalPool() do not come through here.
bool LivingRoomViewModel::filteReceivedMessage(const Line &line) {
    if (!line)
        return false;
    const std::shared_ptr<RCUserInfo> &sender = line->senderUserInfo();
    if (sender && m_roomAuthorityManager->isBlockUserWithID(sender->userId))
        return false;
    switch (line->itemIdValue()) {
    case 99:
        // Kept only when it names no sender.
        return !sender || sender->name.isEmpty();
    case 101: {
        // The prefix is added on the receiving side: with an anchor called Ann, "hi" becomes "@Ann
        // hi". An anchor without a name, or none at all, gives the general word instead.
        const auto anchor = anchorModel();
        const QString nick =
            anchor && !anchor->nick_name().isEmpty() ? anchor->nick_name() : QStringLiteral("主播");
        line->setContent(RoomText::fill(QStringLiteral("@%@ %@"), {nick, line->content()}));
        return true;
    }
    case 200: {
        // Drops the line if its extra carries the current user's own ID. With nobody logged in
        // `me` is empty, and the test for that keeps the line.
        const QString me = currentUserId();
        const auto &extra = line->messageExtra();
        return !(extra && !me.isEmpty() && extra->userID() == me);
    }
    case 1001: {
        // The flash handler is called without the pool's delay, while the line itself still waits
        // for it. An animate() of 0 gives no flash, but the line enters the pool all the same.
        const auto &extra = line->messageExtra();
        if (extra && extra->giftAction() && extra->giftAction()->animate() > 0)
            onMainIfCurrent(m_generation.load(), [this, line] {
                if (m_flashMessage)
                    m_flashMessage(line);
            });
        return true;
    }
    default:
        return true;
    }
}

void LivingRoomViewModel::addToLocalPool(const Line &line) {
    // Noted now and compared after the delay, so a status line written just before the room is
    // left does not turn up in the next room's pool.
    const quint64 gen = m_generation.load();
    DelayedCalls::after(this, kPoolDelaySeconds, [this, line, gen] {
        if (m_generation.load() == gen)
            appendToPool(line);
    });
}

void LivingRoomViewModel::appendToPool(const Line &line) {
    if (!m_messageArray)
        return;
    // Trims a block from the front instead of one line each time. With a limit of N, the line that
    // finds N in the pool leaves N - 19, and the next trim comes 20 lines later. The pool thus
    // stays at or below the limit.
    if (m_messageArray->size() > kTrimAbove)
        m_messageArray->remove(0, kTrimCount);
    m_messageArray->append(line);
    reportNewLine();
    broadcastDanmuMessage(line);
}

// The first line of a pass schedules the hand-over; the others of that pass only count.
void LivingRoomViewModel::reportNewLine() {
    // Three lines in one pass find 0, 1 and 2 here: the first queues the call and the handler is
    // later told 3.
    if (m_unreportedLines++ > 0)
        return;
    DelayedCalls::onMain(this, [this] {
        // Set to zero before the handler runs, so a line added from inside it queues a new
        // hand-over. The number counts lines appended, not growth: 3 lines that caused a trim
        // leave the pool 17 shorter, and the handler still gets 3.
        const int added = std::exchange(m_unreportedLines, 0);
        if (added > 0 && m_messageReceived)
            m_messageReceived(added);
    });
}

void LivingRoomViewModel::broadcastDanmuMessage(const Line &line) {
    // A null line counts as item 0 and falls outside both ranges, as do the local status lines
    // with their item ID of -1.
    const qint64 item = line ? line->itemIdValue() : 0;
    if (((item >= 100 && item <= 199) || item == 1001) && m_danmuMessage)
        m_danmuMessage(line);
}

// Traced over an outage: connecting, connected and the error are each written once; the retry's
// connecting is skipped because something has been said already, further errors because they
// repeat the last state, and the next connected is written again as a change.
void LivingRoomViewModel::tellChatStatus(qint64 kind, bool write) {
    // The first connect of a visit says so; after that only a change does: an outage is one line
    // as it starts and one as it ends, however many tries it takes.
    const bool said = kind == LivingRoomStatusLineConnecting ? m_chatSays != 0 : m_chatSays == kind;
    if (said)
        return;
    // Moves even when nothing is written. After a silenced join the state is therefore connected,
    // and a later drop is told as a change.
    m_chatSays = kind;
    if (write)
        addLocalRoomStatusMessage(kind);
}

// Builds a line that exists only in this client and gives it to the pool. A kind without a text
// here adds nothing.
void LivingRoomViewModel::addLocalRoomStatusMessage(qint64 kind) {
    static const QString kOrange = QStringLiteral("0xf69200");
    static const QString kRed = QStringLiteral("0xff0000");
    QString text;
    QString colour = kOrange;
    switch (kind) {
    case LivingRoomStatusLineWelcome: {
        const auto anchor = anchorModel();
        text = anchor && !anchor->nick_name().isEmpty()
                   ? RoomText::fill(QStringLiteral("欢迎加入%@的直播间"), {anchor->nick_name()})
                   : QStringLiteral("欢迎加入直播间");
        break;
    }
    case LivingRoomStatusLineConnecting:
        text = QStringLiteral("弹幕连接中...");
        break;
    case LivingRoomStatusLineConnected:
        text = QStringLiteral("弹幕连接成功");
        break;
    case LivingRoomStatusLineJoinError:
        text = QStringLiteral("加入直播间出错了,正在尝试重连...");
        break;
    case LivingRoomStatusLineSilenced:
        text = QStringLiteral("你已被禁言");
        colour = kRed;
        break;
    case LivingRoomStatusLineBlacklisted:
        text = QStringLiteral("你已被拉黑");
        colour = kRed;
        break;
    default:
        return;
    }
    auto line = RCRichMessage::messageWithContent(text);
    line->setItemID(QStringLiteral("-1"));
    // Local lines do not pass through modelExtraData() here, so the extra that carries the colour
    // is set directly.
    auto extra = std::make_shared<RichMessageExtra>();
    extra->setTextColor(colour);
    line->setMessageExtra(extra);
    addToLocalPool(line);
}

void LivingRoomViewModel::sendCustomMessage(const ZVCustomMessageModel &message,
                                            const std::function<void()> &success,
                                            const std::function<void()> &error) {
    const double now = Clock::now();
    // Since each try moves the mark, someone who keeps tapping faster than the interval stays
    // refused until a full interval passes without a try. Such a refusal calls neither `success`
    // nor `error`.
    const double sinceLast = now - m_lastTimeInterval;
    m_lastTimeInterval = now; // a refused attempt moves the mark too
    if (sinceLast < kSendIntervalSeconds) {
        TipManager::showError(QStringLiteral("发送消息的频率太快了"));
        return;
    }
    const Line line = createRichMessage(message);
    // Happens for an empty text. Neither callback is called, but the time mark above has already
    // moved.
    if (!line)
        return;
    const QString chatroom = chatroomID();
    const quint64 gen = m_generation.load();
    if (chatroom.isEmpty()) {
        onMainIfCurrent(gen, [error] { tellNotSent(error); });
        return;
    }
    // The client answers at once while the chat is away, and within its short limit for a send
    // on a link that no longer answers; each send gets one outcome, so nothing goes twice.
    chatClient().sendMessage(
        ConversationType_CHATROOM, chatroom, line, QString(), QString(),
        [this, line, gen, success](qint64) {
            // The user's own line enters the pool once the service took it, rewritten as a
            // received one would be (the filter's verdict does not count).
            line->modelExtraData(currentUserId());
            // This is where an own line to the anchor gets its "@" prefix. The text was sent
            // without it, so receivers add it themselves.
            filteReceivedMessage(line);
            DelayedCalls::after(this, kPoolDelaySeconds, [this, line, gen] {
                if (m_generation.load() == gen)
                    appendToPool(line);
            });
            if (success)
                onMainIfCurrent(gen, success);
        },
        [this, gen, error](RCErrorCode code, qint64) {
            // A silenced user sees the silenced line in the chat; the toast and the `error`
            // callback are kept for the other codes.
            onMainIfCurrent(gen, [this, code, error] {
                handleWithErrorCode(code);
                if (code != kSilencedCode)
                    tellNotSent(error);
            });
        });
}

void LivingRoomViewModel::tellNotSent(const std::function<void()> &error) {
    TipManager::showError(kNotSentText);
    if (error)
        error();
}

LivingRoomViewModel::Line LivingRoomViewModel::createRichMessage(const ZVCustomMessageModel &message) const {
    if (message.cotnent().isEmpty())
        return nullptr;
    Line line = RCRichMessage::messageWithContent(message.cotnent());
    // Without an ID of its own the line becomes item 199, which lies in the range that
    // broadcastDanmuMessage() passes on. A message to the anchor is turned into 101 further down,
    // whatever ID it came with.
    line->setItemID(message.itemID().isEmpty() ? QStringLiteral("199") : message.itemID());
    QJsonObject extra;
    if (!message.messageColorStr().isEmpty())
        extra.insert(QStringLiteral("textColor"), message.messageColorStr());
    if (message.isAtAnchor()) {
        extra.insert(QStringLiteral("atAnchor"), true);
        line->setItemID(QStringLiteral("101"));
    }
    // With a colour and the anchor flag set, the extra is an object holding textColor and
    // atAnchor; with neither, the line keeps the extra it was made with.
    if (!extra.isEmpty())
        line->setExtra(kq_JSONString(extra));
    messageAppendUserInfo(*line);
    return line;
}

void LivingRoomViewModel::messageAppendUserInfo(RCRichMessage &line) const {
    // With nobody logged in the sender is still set, with an empty ID and name, so the line does
    // carry a sender object.
    const auto user = loggedInUser();
    line.setSenderUserInfo(std::make_shared<RCUserInfo>(
        RCUserInfo{user ? user->id() : QString(), user ? user->nick_name() : QString(), QString()}));
}

// ---- Other room calls ----

void LivingRoomViewModel::fetchHotwordsCompletion(std::function<void(const Hotwords &)> completion) {
    const auto anchor = anchorModel();
    // The error is ignored on purpose of the shared list: after a failure the completion gets the
    // words of the last good answer, or an empty list if there was none. If the visit has changed
    // it is not called.
    requestHotwordsGameID(anchor ? anchor->game_id() : QString(),
                          [this, completion](const std::optional<ZVError> &) {
                              if (completion)
                                  completion(m_hotwords);
                          });
}

void LivingRoomViewModel::requestHotwordsGameID(const QString &gameId, Completion completion) {
    QVariantMap params;
    // Null and empty differ here: a null ID, as when there is no anchor, leaves the parameter out,
    // while an empty one is sent.
    if (!gameId.isNull())
        params.insert(QStringLiteral("game_id"), gameId);
    const quint64 gen = m_generation.load();
    ZVAPIRequest::create(params, QStringLiteral("/cms/hotWords/getListByGameId"), ZVRequestMethodGET)
        ->sendRequestSuccess(
            [this, gen, completion](const std::shared_ptr<ZVAPIResult> &result) {
                if (m_generation.load() != gen)
                    return; // a list of a room already left never reaches the next one
                // Each step falls back to an empty value, so a reply without data or without the
                // list ends as an empty array and not as an error.
                const QJsonArray list = replyData(result)
                                            .value_or(QJsonObject())
                                            .value(QLatin1String("hot_words_list"))
                                            .toArray();
                Hotwords words;
                for (const QJsonValue &entry : list)
                    if (auto word = ZVJSONMapper::modelWithJSON<ZVHotword>(entry))
                        words.append(word);
                // An answer with no usable word keeps the list already held.
                if (!words.isEmpty())
                    m_hotwords = words;
                if (completion)
                    completion(std::nullopt);
            },
            [this, gen, completion](const ZVError &error) {
                if (m_generation.load() == gen && completion)
                    completion(error);
            });
}

void LivingRoomViewModel::fetchShareInfo(const QString &roomId, Completion completion) {
    if (QThread::currentThread() != thread()) {
        // The HTTP client lives on the main thread: start the call there.
        DelayedCalls::onMain(this, [this, roomId, completion] { fetchShareInfo(roomId, completion); });
        return;
    }
    QVariantMap params;
    // A null room ID asks without "id" and "type"; the two go together.
    if (!roomId.isNull()) {
        params.insert(QStringLiteral("id"), roomId);
        params.insert(QStringLiteral("type"), QStringLiteral("1"));
    }
    // Read after the hop to the main thread, so the request belongs to the visit that is current
    // when it is really sent.
    const quint64 gen = m_generation.load();
    ZVAPIRequest::create(params, QStringLiteral("/api/share"), ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [this, gen, completion](const std::shared_ptr<ZVAPIResult> &result) {
                if (m_generation.load() != gen)
                    return;
                // A reply without data leaves the former share model in place and still completes
                // without an error.
                if (const auto data = replyData(result)) {
                    m_shareModel = ZVJSONMapper::modelWithJSON<ZVShareModel>(*data);
                    if (m_shareModel && !m_shareModel->img().isEmpty())
                        ImageLoader::shared().prefetch({QUrl(m_shareModel->img())});
                }
                if (completion)
                    completion(std::nullopt);
            },
            [this, gen, completion](const ZVError &error) {
                if (m_generation.load() == gen && completion)
                    completion(error);
            });
}

void LivingRoomViewModel::fetchGiftList() {
    const auto anchor = anchorModel();
    giftDataManager().requestGiftsWithRoomID(anchor ? anchor->jump_id() : QString());
}

void LivingRoomViewModel::sendGiftWithID(qint64 giftId,
                                         std::function<void(const std::optional<ZVError> &)> completion) {
    // The receiver's acc_id() and the room's jump_id() come from one copy of the anchor, so they
    // belong to the same room. The completion goes straight to the gift manager, without this
    // class's generation check, so a caller may hear the result after leaving the room.
    const auto anchor = anchorModel();
    giftDataManager().sendGiftWithID(giftId, anchor ? anchor->acc_id() : QString(),
                                     anchor ? anchor->jump_id() : QString(), std::move(completion));
}

void LivingRoomViewModel::savePlayingHistory() {
    if (const auto anchor = anchorModel())
        GlobalAppService::manager().savePlayingHistoryModel(anchor);
}

// ---- Authority ----

bool LivingRoomViewModel::isRoomMaster() const {
    // False until receiptEnterRoomService() has brought an authority model with a permission in
    // it, and again after reset().
    return m_roomAuthorityModel && m_roomAuthorityModel->room_permission() &&
           m_roomAuthorityModel->room_permission()->isRootRole();
}

// Acts on the sender of the given line in the current room: 1 silences, 2 blacklists, 3 lifts the
// silence and 4 takes the user off the blacklist. Other types do nothing.
void LivingRoomViewModel::handleUerAuthorityActcionByMessage(const RCRichMessage &message, qint64 type,
                                                             const QVariantMap &extraInfo) {
    const auto anchor = anchorModel();
    const QString roomId = anchor ? anchor->jump_id() : QString();
    const QString userId = message.senderUserInfo() ? message.senderUserInfo()->userId : QString();
    if (userId.isEmpty())
        return; // an action on nobody
    ChatRoomAuthorityManager &authority = *m_roomAuthorityManager;
    switch (type) {
    case 1: {
        // The time may come as text or as a number, hence the two conversions. If the entry is
        // missing the variant is invalid and the result is 0.
        const QVariant time = extraInfo.value(QStringLiteral("time"));
        const qint64 seconds = time.typeId() == QMetaType::QString
                                   ? ZVConvert::leadingInteger(time.toString())
                                   : time.toLongLong();
        authority.silenceUserWithRoomID(roomId, userId, seconds, [](const std::optional<ZVError> &) {});
        break;
    }
    case 2:
        authority.addUserToBlackListWithRoomID(roomId, userId);
        break;
    case 3:
        authority.cancleSilenceUserWithRoomID(roomId, userId, [](const std::optional<ZVError> &) {});
        break;
    case 4:
        authority.removeUserFromBlackListWithRoomID(roomId, userId);
        break;
    default:
        break;
    }
}
