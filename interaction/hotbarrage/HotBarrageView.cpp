/*
 * Shows a room's hot phrases in a sideways strip above a colour bar and turns taps into line
 * models for the delegate. Phrases enter through loadHotwords, at construction from the room model
 * or later when a room-information notification triggers a fetch. It stores a width on each word,
 * then reloadData makes one cell per entry, and placeCells passes the widths to the flow layout
 * and copies the frames back. Cell i and m_dataSource[i] stand for the same phrase throughout. A
 * layout pass places the cells again only when the strip's height or the cell count has changed.
 */
#include "interaction/hotbarrage/HotBarrageView.h"

#include "interaction/hotbarrage/HotBarrageCell.h"
#include "interaction/hotbarrage/HotBarrageFooterView.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "interaction/keyboard/KeyboardResources.h"

#include "app/im/ZVCustomMessageModel.h"
#include "app/util/StringUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Fonts.h"
#include "room/LivingRoomViewModel.h"

#include <QPointer>
#include <QWheelEvent>

#include <cmath>

namespace {
const QMarginsF kSectionInsets(15, 10, 15, 10); // left, top, right, bottom

// The phrase strip only scrolls sideways, so an ordinary mouse wheel turns it sideways.
class SidewaysScrollView : public ui::ScrollView {
public:
    using ui::ScrollView::ScrollView;

protected:
    void wheelEvent(QWheelEvent *e) override {
        if (canScrollVertically() || e->angleDelta().x() != 0 || e->pixelDelta().x() != 0) {
            ui::ScrollView::wheelEvent(e);
            return;
        }
        // The y deltas move to x and y becomes 0, so an angle delta of (0, 120) scrolls as (120,
        // 0).
        QWheelEvent turned(e->position(), e->globalPosition(), QPoint(e->pixelDelta().y(), 0),
                           QPoint(e->angleDelta().y(), 0), e->buttons(), e->modifiers(), e->phase(),
                           e->inverted());
        ui::ScrollView::wheelEvent(&turned);
        // The base class saw only the local copy. Qt decides from the original event whether to
        // offer it to the parent widget, so the answer has to be copied back.
        e->setAccepted(turned.isAccepted());
    }
};
} // namespace

HotBarrageView::HotBarrageView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    setUp();
}

HotBarrageView::HotBarrageView(int defaultLines, QWidget *parent) : ui::View(parent) {
    // Set before setUp(), which may already load phrases and place cells: a count of 0 there means
    // "work it out from the height".
    m_defalutLines = defaultLines;
    setUp();
}

HotBarrageView::~HotBarrageView() = default;

void HotBarrageView::setUp() {
    initKeyboardResources();
    setBackgroundColor(Qt::white);
    const qreal w = bounds().width(), h = bounds().height();
    m_separateLine = new ui::View(this);
    m_separateLine->setBackgroundColor(QColor(205, 205, 205));
    // A view shorter than the 60-point footer gets a strip of height 0, not a negative one.
    m_collectionView = new SidewaysScrollView(QRectF(0, 0, w, std::max<qreal>(0, h - kFooterHeight)), this);
    m_collectionView->setBackgroundColor(Qt::white);
    m_collectionView->setAlwaysBounceHorizontal(true);
    m_footer = new HotBarrageFooterView(this);
    connect(m_footer, &HotBarrageFooterView::colorButtonTapped, this, &HotBarrageView::handleColorBtn);

    NotificationCenter::defaultCenter().addObserver(this, LivingRoomViewModel::kDidFetchRoomInfoNotification,
                                                    [this](const Notification &) { fetchHotwords(); });
    // A picker made after the room's information arrived shows the room's phrases at once.
    LivingRoomViewModel &room = LivingRoomViewModel::manager();
    if (room.anchorModel())
        loadHotwords(room.hotwords());
    setNeedsLayout();
}

void HotBarrageView::fetchHotwords() {
    // The room model drops a reply that arrives after its room was left.
    LivingRoomViewModel::manager().fetchHotwordsCompletion(
        [self = QPointer<HotBarrageView>(this)](const Hotwords &words) {
            // The reply may come after the picker is deleted; the QPointer is then null and the
            // phrases are dropped.
            if (self)
                self->loadHotwords(words);
        });
}

double HotBarrageView::cellWidthForWord(const QString &word) {
    return StringUtil::lg_sizeWithFont(word, ui::systemFont(HotBarrageCell::kFontSize)).width() +
           HotBarrageCell::kPadding;
}

// The widths must be on the words before reloadData(), because placeCells() reads them from there.
// Null entries are kept, so the indices still match the list as received.
void HotBarrageView::loadHotwords(const Hotwords &words) {
    for (const auto &word : words) {
        if (word)
            word->setWidth(cellWidthForWord(word->word()));
    }
    m_dataSource = words;
    reloadData();
}

void HotBarrageView::reloadData() {
    qDeleteAll(m_cells);
    m_cells.clear();
    for (int i = 0; i < m_dataSource.size(); ++i) {
        auto *cell = new HotBarrageCell(m_collectionView->contentView());
        cell->setItem(i);
        // A null word still gets a cell, with an empty caption, to keep cell and data indices in
        // step.
        cell->captionLabel()->setText(m_dataSource[i] ? m_dataSource[i]->word() : QString());
        connect(cell, &HotBarrageCell::tapped, this, &HotBarrageView::phraseTapped);
        cell->show();
        m_cells.append(cell);
    }
    placeCells();
}

void HotBarrageView::placeCells() {
    // For a 226-point picker the strip is 226 - 60 = 166 points, and with 32-point rows (166 - 20)
    // / 32 = 4.56 gives 4 rows. The 20 is the top and bottom of kSectionInsets, so the two must
    // change together. Once the count is non-zero, later height changes leave it alone.
    const qreal stripH = ui::frame(m_collectionView).height();
    QList<QSizeF> sizes;
    if (!m_dataSource.isEmpty()) {
        // The rows are worked out once, from a strip tall enough to hold one.
        if (m_defalutLines == 0 && stripH >= kMinimumStripForRows)
            m_defalutLines = int(std::floor((stripH - 20) / HotBarrageCollectionFlow::kItemHeight));
        m_layout.kColCount = m_defalutLines;
        sizes.reserve(m_dataSource.size());
        for (const auto &word : m_dataSource)
            sizes.append(QSizeF(word ? word->width() : 0, HotBarrageCollectionFlow::kItemHeight));
    }
    m_layout.prepareLayout(sizes, stripH, kSectionInsets);
    for (int i = 0; i < m_cells.size(); ++i) {
        const QRectF f = m_layout.frameForItem(i);
        ui::setFrame(m_cells[i], f);
        // A null word asks for zero width; a cell whose frame comes back empty is hidden.
        m_cells[i]->setVisible(!f.isEmpty());
    }
    m_collectionView->setContentSize(m_layout.contentSize());
}

void HotBarrageView::layoutSubviews() {
    const qreal w = bounds().width(), h = bounds().height();
    ui::setFrame(m_separateLine, QRectF(0, 0, w, 0.5));
    const QRectF strip(0, 0.5, w, std::max<qreal>(0, h - kFooterHeight));
    // Read before setFrame() overwrites the old height. Width is not compared, since the layout is
    // given only the strip's height.
    const bool heightChanged = ui::frame(m_collectionView).height() != strip.height();
    ui::setFrame(m_collectionView, strip);
    ui::setFrame(m_footer, QRectF(0, h - kFooterHeight, w, kFooterHeight));
    if (heightChanged || m_layout.frames().size() != m_cells.size())
        placeCells();
}

void HotBarrageView::phraseTapped(int item) {
    if (item < 0 || item >= m_dataSource.size() || !m_dataSource[item] || !m_delegate)
        return;
    // Only the text is set: the keyboard copies it into its own model, so a tapped phrase keeps
    // the colour and item id chosen earlier.
    auto model = std::make_shared<ZVCustomMessageModel>();
    model->setCotnent(m_dataSource[item]->word());
    m_delegate->didTapedContent(model);
}

void HotBarrageView::handleColorBtn(ColorButton *button) {
    m_footer->updateColorbtnUI(button);
    if (!m_delegate || !button)
        return;
    auto model = std::make_shared<ZVCustomMessageModel>();
    // Style 0 gives "199", the id that the keyboard's default model also has; another style, such
    // as 3, gives "100".
    model->setItemID(button->style() != 0 ? QStringLiteral("100") : QStringLiteral("199"));
    model->setColorStyle(button->style());
    model->mapColorWithStyle(button->style());
    m_delegate->didSlectedTextColor(model);
}
