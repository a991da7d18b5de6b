#pragma once

#include "interaction/hotbarrage/HotBarrageCollectionFlow.h"
#include "interaction/hotbarrage/HotBarrageViewDelegate.h"

#include "platform/ui/views/View.h"

#include <QList>

#include <memory>

class ColorButton;
class HotBarrageCell;
class HotBarrageFooterView;
class ZVHotword;

namespace ui {
class ScrollView;
}

// The panel under the chat bar that "弹" opens: a sideways strip of the room's hot phrases in
// rows over a 60-point colour bar. A tapped phrase goes to the keyboard, which sends it; a tapped
// colour hands the keyboard a new line model whose item id and colour make the following lines
// coloured barrage. The phrases are the room's game's hot words, fetched each time a room's
// information arrives.
class HotBarrageView : public ui::View {
    Q_OBJECT
public:
    using Hotwords = QList<std::shared_ptr<ZVHotword>>;

    static constexpr qreal kFooterHeight = 60;
    static constexpr qreal kMinimumStripForRows = 52; // 20 of insets and one 32-point row

    // Rows worked out once from the strip's height (the portrait keyboard's 226-point picker).
    explicit HotBarrageView(const QRectF &frame, QWidget *parent = nullptr);
    // A fixed number of rows whatever the height (the landscape keyboard's three).
    explicit HotBarrageView(int defaultLines, QWidget *parent = nullptr);
    ~HotBarrageView() override;

    HotBarrageViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(HotBarrageViewDelegate *delegate) { m_delegate = delegate; }
    int defalutLines() const { return m_defalutLines; }
    void setDefalutLines(int lines) { m_defalutLines = lines; }
    const Hotwords &dataSource() const { return m_dataSource; }
    // Measures each phrase's cell width and shows the phrases.
    void loadHotwords(const Hotwords &words);

    HotBarrageCollectionFlow &layout() { return m_layout; }
    HotBarrageFooterView *hotBarrageFooterView() const { return m_footer; }
    ui::ScrollView *collectionView() const { return m_collectionView; }
    ui::View *separateLine() const { return m_separateLine; }
    const QList<HotBarrageCell *> &cells() const { return m_cells; }

    // The cell width of a phrase: its width in the system font of size 14, plus 14.
    static double cellWidthForWord(const QString &word);

    void reloadData();

protected:
    void layoutSubviews() override;

private:
    void setUp();
    void fetchHotwords();
    void handleColorBtn(ColorButton *button);
    void phraseTapped(int item);
    void placeCells();

    HotBarrageViewDelegate *m_delegate = nullptr;
    int m_defalutLines = 0;
    Hotwords m_dataSource;
    HotBarrageCollectionFlow m_layout;
    HotBarrageFooterView *m_footer = nullptr;
    ui::ScrollView *m_collectionView = nullptr;
    ui::View *m_separateLine = nullptr;
    QList<HotBarrageCell *> m_cells;
};
