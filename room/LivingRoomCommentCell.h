#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <memory>

class RCRichMessage;
class RoomAuthorityModel;

// One row of the room's chat list: the whole line as one run list (role badge, the sender's
// name in its colour, the text in its colour and, for gifts, the gift's picture), painted as
// plain text with inline pictures and wrapped to the row's width. The row measures its own
// height for the list.
class LivingRoomCommentCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr qreal kFontSize = 14;
    static constexpr qreal kInsetX = 10;
    static constexpr qreal kInsetY = 4;

    // One piece of the line: a text in a colour, or an inline picture with its bounds (y below
    // zero sinks it under the text's base line).
    struct Run {
        QString text;
        QColor color;
        QString imageName; // a badge's image name, or the gift picture's address
        QPixmap image;
        QRectF imageBounds;
        bool isImage() const { return !imageBounds.isEmpty(); }
    };
    using Runs = QList<Run>;

    static const QColor kOwnNameColor;   // (255, 127, 0)
    static const QColor kOtherNameColor; // (43, 119, 223)
    static const QColor kChatTextColor;  // (0, 0, 0), items 100-199 without a colour
    static const QColor kOtherTextColor; // (246, 146, 0)

    // The runs of a line as the user `currentUserId` sees it. `giftPicture` is the gift's
    // picture when it is in the image cache (a null pixmap leaves the text alone).
    static Runs runsForMessage(const RCRichMessage &line, const RoomAuthorityModel *authority,
                               const QString &currentUserId, const QPixmap &giftPicture = {});
    // The gift picture's address of a gift line, or an empty text.
    static QString giftPictureAddress(const RCRichMessage &line);

    explicit LivingRoomCommentCell(QWidget *parent = nullptr);

    void resetUI();
    void updateUIWithMessage(const std::shared_ptr<RCRichMessage> &line,
                             const std::shared_ptr<RoomAuthorityModel> &authority);
    const Runs &runs() const { return m_runs; }
    // The whole line as plain text, badges left out (tests and accessibility read it).
    QString plainText() const;
    QWidget *contentLabel() const;

    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    class RunLabel;
    void applyRuns(Runs runs);

    RunLabel *m_contentLabel = nullptr;
    Runs m_runs;
    std::shared_ptr<RCRichMessage> m_line;
    std::shared_ptr<RoomAuthorityModel> m_authority;
};
