/*
 * Draws system messages as cards with a title, date and text, optionally with a picture beneath,
 * and a separate row with a disclosure arrow. MessageTextLabel measures the text, and detailFrame
 * turns that into a frame that both sizeThatFits and layoutSubviews use, so the reserved height
 * and the placed text agree. The picture cell adds extraHeight and fetches its image in a step of
 * its own, loadImage, which reads the item that setItem stored.
 */
#include "usercentre/SystemMsgCell.h"

#include "app/router/ZVWebAddress.h"
#include "platform/image/ImageLoader.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

const QColor SystemMsgCell::kNewTimeColor(246, 146, 0);
const QColor SystemMsgCell::kOldTimeColor(153, 153, 153);

namespace {

constexpr qreal kMargin = 15;
constexpr qreal kTitleTop = 12;
constexpr qreal kTitleHeight = 20;
constexpr qreal kTextTop = kTitleTop + kTitleHeight + 8;
constexpr qreal kBottom = 14;
constexpr qreal kLineSpacing = 10;
constexpr qreal kPictureGap = 10;

// The message text: black, the system font of size 14, 10 points between lines, drawn as plain
// text. Measuring and painting share one laid-out document.
class MessageTextLabel : public ui::CopyableLabel {
public:
    explicit MessageTextLabel(QWidget *parent) : ui::CopyableLabel(parent) {
        setPixelFont(14);
        setTextColor(Qt::black);
        setWordWrap(true);
    }

    // Rounded up so that a fractional height does not cut the last line: 50.2 becomes 51. Empty
    // text takes no height.
    qreal heightForTextWidth(qreal width) const {
        layOut(width);
        return m_document.isEmpty() ? 0 : std::ceil(m_document.size().height());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        layOut(width());
        QPainter p(this);
        QAbstractTextDocumentLayout::PaintContext context;
        // The document takes its colour from this palette, not from the label, so setTextColor
        // alone does not change what is drawn.
        context.palette.setColor(QPalette::Text, Qt::black);
        m_document.documentLayout()->draw(&p, context);
    }

private:
    void layOut(qreal width) const {
        // The layout is cached by text and width only; a font changed later is not picked up until
        // the text changes too.
        if (m_laidText != text()) {
            // Qt's default document margin would narrow the text and add to the measured height.
            m_document.setDocumentMargin(0);
            m_document.setDefaultFont(font());
            m_document.setPlainText(text());
            QTextCursor cursor(&m_document);
            cursor.select(QTextCursor::Document);
            QTextBlockFormat spaced;
            spaced.setLineHeight(kLineSpacing, QTextBlockFormat::LineDistanceHeight);
            // Line spacing is a format of the text blocks, so it is merged in after setPlainText
            // has made them.
            cursor.mergeBlockFormat(spaced);
            m_laidText = text();
            m_laidWidth = -1;
        }
        if (!qFuzzyCompare(m_laidWidth, width)) {
            m_document.setTextWidth(width);
            m_laidWidth = width;
        }
    }

    mutable QTextDocument m_document;
    mutable QString m_laidText;
    mutable qreal m_laidWidth = -1;
};

// Valid only because the constructor puts a MessageTextLabel into m_detailLabel; with another kind
// of label the cast would be undefined behaviour.
MessageTextLabel *textLabel(ui::CopyableLabel *label) {
    return static_cast<MessageTextLabel *>(label);
}

} // namespace

SystemMsgCell::SystemMsgCell(QWidget *parent) : ui::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::white);
    m_titleLabel = new ui::Label(contentView());
    m_titleLabel->setPixelFont(15, true);
    m_titleLabel->setTextColor(QColor(51, 51, 51));
    m_dateLabel = new ui::Label(contentView());
    m_dateLabel->setPixelFont(12);
    m_dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_detailLabel = new MessageTextLabel(contentView());
}

void SystemMsgCell::setItem(const std::shared_ptr<SystemMsgItem> &item) {
    m_item = item;
    m_titleLabel->setText(item ? item->title() : QString());
    m_detailLabel->setText(item ? item->content() : QString());
    m_dateLabel->setText(item ? item->friendlyCreatedTime() : QString());
    m_dateLabel->setTextColor(item && item->isNew() ? kNewTimeColor : kOldTimeColor);
    setNeedsLayout();
    update();
}

QRectF SystemMsgCell::detailFrame(qreal width) const {
    const qreal textWidth = qMax<qreal>(0, width - 2 * kMargin);
    return QRectF(kMargin, kTextTop, textWidth, textLabel(m_detailLabel)->heightForTextWidth(textWidth));
}

// For a width of 375 and a text height of 51 the detail frame ends at 40 + 51 = 91, giving 105.
// With a picture, (375 - 30) * 9 / 16 rounds to 194 and the total is 91 + 10 + 194 + 14 = 309.
QSizeF SystemMsgCell::sizeThatFits(const QSizeF &size) const {
    const qreal extra = extraHeight(size.width());
    return QSizeF(size.width(),
                  detailFrame(size.width()).bottom() + (extra > 0 ? kPictureGap + extra : 0) + kBottom);
}

void SystemMsgCell::layoutSubviews() {
    const qreal w = contentView()->bounds().width();
    ui::setFrame(m_titleLabel, QRectF(kMargin, kTitleTop, w / 2, kTitleHeight));
    ui::setFrame(m_dateLabel, QRectF(w / 2, kTitleTop, w / 2 - kMargin, kTitleHeight));
    ui::setFrame(m_detailLabel, detailFrame(w));
}

SystemMsgMoreCell::SystemMsgMoreCell(QWidget *parent) : SystemMsgCell(parent) {
    m_imgView = new ui::ImageView(contentView());
    m_imgView->setContentMode(ui::ContentMode::AspectFill);
    m_imgView->setBackgroundColor(QColor(240, 240, 240));
}

void SystemMsgMoreCell::setItem(const std::shared_ptr<SystemMsgItem> &item) {
    // Compared before the base class overwrites m_item. The same item set again keeps its picture;
    // another one clears it, and loadImage has to be called anew.
    if (item != m_item)
        prepareForReuse();
    SystemMsgCell::setItem(item);
}

void SystemMsgMoreCell::loadImage() {
    // An address that is not a web address loads nothing.
    const QUrl address(m_item ? m_item->img() : QString());
    if (ZVWebAddress::isWebAddress(address))
        ImageLoader::shared().setImage(m_imgView, address);
}

void SystemMsgMoreCell::prepareForReuse() {
    // Cancelled as well as cleared, or a picture requested for the former message could still land
    // in this view.
    ImageLoader::shared().cancelImage(m_imgView);
    m_imgView->setImage(QPixmap());
}

qreal SystemMsgMoreCell::extraHeight(qreal width) const {
    return std::round((width - 2 * kMargin) * 9 / 16); // a 16:9 picture across the card
}

void SystemMsgMoreCell::layoutSubviews() {
    // The base layout goes first because the picture's top is read from the detail label's new
    // frame.
    SystemMsgCell::layoutSubviews();
    const qreal w = contentView()->bounds().width();
    ui::setFrame(m_imgView, QRectF(kMargin, ui::frame(m_detailLabel).bottom() + kPictureGap, w - 2 * kMargin,
                                   extraHeight(w)));
}

SuffixIndicatorCell::SuffixIndicatorCell(QWidget *parent) : ui::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::white);
    m_textLabel = new ui::Label(QStringLiteral("查看详情"), contentView());
    m_textLabel->setPixelFont(14);
    m_textLabel->setTextColor(QColor(102, 102, 102));
}

void SuffixIndicatorCell::layoutSubviews() {
    const QRectF b = contentView()->bounds();
    ui::setFrame(m_textLabel, QRectF(kMargin, 0, b.width() / 2, b.height()));
}

void SuffixIndicatorCell::paintEvent(QPaintEvent *e) {
    ui::CollectionViewCell::paintEvent(e);
    // A line above the row and the disclosure arrow at its right end.
    QPainter p(this);
    const QRectF b = bounds();
    p.fillRect(QRectF(kMargin, 0, b.width() - kMargin, 0.5), QColor(225, 225, 225));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // In a 375 by 44 row x is 352 and y is 22, so the arrow runs from (352, 15.5) through its tip
    // at (358.5, 22) to (352, 28.5), short of the right margin.
    const qreal x = b.width() - kMargin - 8, y = b.height() / 2;
    p.drawPolyline(QPolygonF({QPointF(x, y - 6.5), QPointF(x + 6.5, y), QPointF(x, y + 6.5)}));
}
