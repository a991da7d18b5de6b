#include "room/LivingRoomCommentCell.h"

#include "app/im/RCRichMessage.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/net/GiftModel.h"
#include "app/util/StringUtil.h"
#include "app/util/UIColor+Util.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/Images.h"
#include "room/LivingRoomViewModel.h"
#include "room/RoomAuthorityModel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

const QColor LivingRoomCommentCell::kOwnNameColor(255, 127, 0);
const QColor LivingRoomCommentCell::kOtherNameColor(43, 119, 223);
const QColor LivingRoomCommentCell::kChatTextColor(0, 0, 0);
const QColor LivingRoomCommentCell::kOtherTextColor(246, 146, 0);

namespace {

constexpr qint64 kGiftItem = 1001;
const QRectF kBadgeBounds(0, -3, 33, 17);
const QRectF kGiftBounds(0, -5, 28, 21);

QFont lineFont() {
    QFont font;
    font.setPixelSize(int(LivingRoomCommentCell::kFontSize));
    return font;
}

// The runs laid out as a document: text inserted as text (never read as markup), pictures as
// inline images sunk by their bounds' y.
void fillDocument(QTextDocument &doc, const LivingRoomCommentCell::Runs &runs) {
    doc.setDefaultFont(lineFont());
    doc.setDocumentMargin(0);
    QTextCursor cursor(&doc);
    int image = 0;
    for (const auto &run : runs) {
        if (run.isImage()) {
            if (run.image.isNull())
                continue;
            const QString name = QStringLiteral("run:%1").arg(image++);
            doc.addResource(QTextDocument::ImageResource, QUrl(name), run.image);
            QTextImageFormat format;
            format.setName(name);
            format.setWidth(run.imageBounds.width());
            format.setHeight(run.imageBounds.height());
            format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
            cursor.insertImage(format);
            continue;
        }
        QTextCharFormat format;
        format.setForeground(run.color);
        cursor.insertText(run.text, format);
    }
}

} // namespace

// The one label of the row: paints the run list wrapped to its width. The line is laid out and
// drawn once into a picture, kept until the runs, the width or the screen's pixel ratio change:
// whatever repaints over the list (the watching reward shakes over it many times a second) has the
// rows under it copy the part it covers from their pictures instead of shaping their text again.
// The list keeps a few more cells than it shows, so the pictures are bounded by the rows in sight.
class LivingRoomCommentCell::RunLabel : public QWidget {
public:
    explicit RunLabel(QWidget *parent) : QWidget(parent) {}
    void setRuns(const Runs &runs) {
        m_doc.clear();
        fillDocument(m_doc, runs);
        m_doc.setTextWidth(width());
        m_picture = QPixmap();
        update();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        if (event->size().width() != event->oldSize().width())
            m_doc.setTextWidth(width());
        m_picture = QPixmap();
    }
    void paintEvent(QPaintEvent *event) override {
        if (m_doc.isEmpty() || width() <= 0 || height() <= 0)
            return;
        const qreal dpr = devicePixelRatioF();
        if (m_picture.isNull() || m_picture.devicePixelRatio() != dpr) {
            m_picture = QPixmap((QSizeF(size()) * dpr).toSize());
            m_picture.setDevicePixelRatio(dpr);
            m_picture.fill(Qt::transparent);
            QPainter picture(&m_picture);
            picture.setRenderHint(QPainter::SmoothPixmapTransform);
            m_doc.drawContents(&picture);
        }
        const QRect area = event->rect();
        QPainter p(this);
        p.drawPixmap(area, m_picture, QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr));
    }

private:
    QTextDocument m_doc;
    QPixmap m_picture; // the laid-out line at the label's size, made at its first paint
};

LivingRoomCommentCell::LivingRoomCommentCell(QWidget *parent) : ui::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(QColor(237, 234, 229));
    // The row's colour fills all of it: what lies under the row (the list, the room) is left out of
    // repaints of its area, such as those of the watching reward shaking over the list.
    contentView()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_contentLabel = new RunLabel(contentView());
    // A press on the label still selects the row: the label takes no mouse events of its own.
    m_contentLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString LivingRoomCommentCell::giftPictureAddress(const RCRichMessage &line) {
    if (line.itemIdValue() != kGiftItem || !line.messageExtra())
        return QString();
    const auto &action = line.messageExtra()->giftAction();
    if (!action || !action->gift())
        return QString();
    return action->gift()->pic();
}

LivingRoomCommentCell::Runs LivingRoomCommentCell::runsForMessage(const RCRichMessage &line,
                                                                  const RoomAuthorityModel *authority,
                                                                  const QString &currentUserId,
                                                                  const QPixmap &giftPicture) {
    Runs runs;
    const qint64 item = line.itemIdValue();
    const auto &sender = line.senderUserInfo();
    const QString senderId = sender ? sender->userId : QString();
    // An absent id is nobody: it is never the current user's.
    const bool own = !senderId.isEmpty() && !currentUserId.isEmpty() && senderId == currentUserId;
    const auto &extra = line.messageExtra();

    const QString name = sender ? sender->name : QString();
    if (!name.isNull() && !StringUtil::isWhiteString(name)) {
        QString badge;
        QColor nameColor = own ? kOwnNameColor : kOtherNameColor;
        if (extra && !extra->nickColor().isNull() && extra->superId() > 0) {
            badge = QStringLiteral("room_chat_supermanager");
            nameColor = UIColorUtil::colorFromHexString(extra->nickColor()).value_or(nameColor);
        } else if (authority && !senderId.isEmpty() && authority->isMasterWithUID(senderId)) {
            badge = QStringLiteral("room_chat_livehost");
        } else if (authority && !senderId.isEmpty() && authority->isManagerWithUID(senderId)) {
            badge = QStringLiteral("room_chat_manager");
        }
        if (!badge.isEmpty()) {
            runs.append({QString(), QColor(), badge, ui::imageNamed(badge), kBadgeBounds});
            runs.append({QLatin1Char(' ') + name + QStringLiteral(": "), nameColor, {}, {}, {}});
        } else {
            runs.append({name + QStringLiteral(": "), nameColor, {}, {}, {}});
        }
    }

    const QString &content = line.content();
    if (!content.isNull() && !StringUtil::isWhiteString(content)) {
        std::optional<QColor> textColor;
        if (extra)
            textColor = UIColorUtil::colorFromHexString(extra->textColor());
        if (!textColor)
            textColor = (item >= 100 && item <= 199) ? kChatTextColor : kOtherTextColor;
        runs.append({content, *textColor, {}, {}, {}});
        if (item == kGiftItem && !giftPicture.isNull())
            runs.append({QString(), *textColor, giftPictureAddress(line), giftPicture, kGiftBounds});
    }
    return runs;
}

void LivingRoomCommentCell::resetUI() {
    m_runs.clear();
    m_contentLabel->setRuns(m_runs);
}

void LivingRoomCommentCell::prepareForReuse() {
    // The list fills the row again at once; its runs are laid out then, once.
    m_line.reset();
    m_authority.reset();
}

void LivingRoomCommentCell::updateUIWithMessage(const std::shared_ptr<RCRichMessage> &line,
                                                const std::shared_ptr<RoomAuthorityModel> &authority) {
    m_line = line;
    m_authority = authority;
    if (!line) {
        resetUI();
        return;
    }
    const QString address = giftPictureAddress(*line);
    QPixmap picture;
    if (!address.isEmpty()) {
        const QUrl url(address);
        picture = ImageLoader::shared().cachedImage(url);
        if (picture.isNull()) {
            // The disk lookup runs off the main thread; the picture joins the row if the row
            // still shows this line when it arrives. No download starts here.
            std::weak_ptr<RCRichMessage> asked = line;
            ImageLoader::shared().queryCachedImage(url, this, [this, asked](const QPixmap &found) {
                const auto shown = asked.lock();
                if (found.isNull() || !shown || shown != m_line)
                    return;
                applyRuns(
                    runsForMessage(*shown, m_authority.get(), LivingRoomViewModel::loggedInUserId(), found));
            });
        }
    }
    applyRuns(runsForMessage(*line, authority.get(), LivingRoomViewModel::loggedInUserId(), picture));
}

void LivingRoomCommentCell::applyRuns(Runs runs) {
    m_runs = std::move(runs);
    m_contentLabel->setRuns(m_runs);
}

QWidget *LivingRoomCommentCell::contentLabel() const {
    return m_contentLabel;
}

QString LivingRoomCommentCell::plainText() const {
    QString text;
    for (const auto &run : m_runs)
        text += run.text;
    return text;
}

QSizeF LivingRoomCommentCell::sizeThatFits(const QSizeF &size) const {
    QTextDocument doc;
    fillDocument(doc, m_runs);
    doc.setTextWidth(std::max<qreal>(1, size.width() - 2 * kInsetX));
    return QSizeF(size.width(), std::ceil(doc.size().height()) + 2 * kInsetY);
}

void LivingRoomCommentCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const QRectF b = bounds();
    m_contentLabel->setGeometry(ui::pixelRect(b.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY)));
}
