#pragma once

#include "discovery/CYCycleScrollState.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/PageControl.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class CYCycleScrollView;
class ImageLoader;
namespace ui {
class FlowLayout;
}

class CYCycleScrollViewDelegate {
public:
    virtual ~CYCycleScrollViewDelegate() = default;
    // `index` is the picture's, from 0 to the picture count - 1.
    virtual void cycleScrollViewDidSelectItemAtIndex(CYCycleScrollView *view, int index) = 0;
};

// A banner carousel: pages through pictures sideways, steps on by itself on a timer, wraps around
// without end (100 copies of the pages, opening in the middle) and reports taps by picture. The
// copies are virtual items of a paging collection view, so only the pages in sight have widgets.
// The timer stops while the carousel is off screen and while a finger drags it; while another
// view covers it whole, its steps turn no page.
class CYCycleScrollView : public ui::View,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr double kRetryDelay = 2.0; // seconds before a failed picture is asked for again

    explicit CYCycleScrollView(const QRectF &frame = {}, QWidget *parent = nullptr);
    ~CYCycleScrollView() override;
    static CYCycleScrollView *cycleScrollViewWithFrame(const QRectF &frame,
                                                       const QStringList &imageURLStringsGroup,
                                                       QWidget *parent = nullptr);
    static CYCycleScrollView *cycleScrollViewWithFrameImages(const QRectF &frame,
                                                             const QList<QPixmap> &imagesGroup,
                                                             QWidget *parent = nullptr);

    QStringList imageURLStringsGroup() const { return m_imageURLStringsGroup; }
    void setImageURLStringsGroup(const QStringList &addresses);
    QList<QPixmap> localizationImagesGroup() const { return m_localizationImagesGroup; }
    void setLocalizationImagesGroup(const QList<QPixmap> &pictures);
    QList<QPixmap> imagesGroup() const { return m_imagesGroup; }
    void setImagesGroup(const QList<QPixmap> &pictures);
    QStringList titlesGroup() const { return m_titlesGroup; }
    void setTitlesGroup(const QStringList &titles);

    double autoScrollTimeInterval() const { return m_autoScrollTimeInterval; }
    void setAutoScrollTimeInterval(double seconds);
    bool infiniteLoop() const { return m_state.infiniteLoop; }
    void setInfiniteLoop(bool on);
    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on);
    CYCycleScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CYCycleScrollViewDelegate *d) { m_delegate = d; }
    bool showPageControl() const { return m_showPageControl; }
    void setShowPageControl(bool on);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool on);
    int pageControlStyle() const { return m_pageControlStyle; }
    void setPageControlStyle(int style);
    int pageControlAliment() const { return m_pageControlAliment; }
    void setPageControlAliment(int aliment);
    QSizeF pageControlDotSize() const { return m_pageControlDotSize; }
    void setPageControlDotSize(const QSizeF &size);
    QColor dotColor() const { return m_dotColor; }
    void setDotColor(const QColor &c);
    QPixmap placeholderImage() const { return m_placeholderImage; }
    void setPlaceholderImage(const QPixmap &image);
    void setTitleLabelTextColor(const QColor &c) { m_titleLabelTextColor = c; }
    void setTitleLabelTextFont(const QFont &f) { m_titleLabelTextFont = f; }
    void setTitleLabelBackgroundColor(const QColor &c) { m_titleLabelBackgroundColor = c; }
    void setTitleLabelHeight(qreal h) { m_titleLabelHeight = h; }

    // Inner state, for the home screen's tests and the benchmark.
    ui::CollectionView *mainView() const { return m_mainView; }
    ui::PageControl *pageControl() const { return m_pageControl; }
    int totalItemsCount() const { return m_state.totalItemsCount(); }
    bool isTimerRunning() const { return m_timerRunning; }
    int networkFailedRetryCount() const { return m_networkFailedRetryCount; }
    // The item whose page fills the view now (the nearest one while it moves).
    int currentItem() const;
    // The loader pictures come from (the shared one unless a test gives its own).
    void setImageLoader(ImageLoader *loader) { m_loader = loader; }

    // The timer's step, also run by hand in tests.
    void automaticScroll();

    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv, const ui::IndexPath &path) override;
    void scrollViewDidScroll(ui::ScrollView *) override;
    void scrollViewWillBeginDragging(ui::ScrollView *) override;
    void scrollViewDidEndDragging(ui::ScrollView *, bool willDecelerate) override;

protected:
    void layoutSubviews() override;
    bool event(QEvent *e) override;

private:
    void setupMainView();
    void setupPageControl();
    void setupTimer();
    void invalidateTimer();
    void scheduleTick();
    void loadImageAtIndex(int index);
    void showPicturesInSight();
    void configure(class CYCollectionViewCell *cell, int item);
    ImageLoader &loader() const;

    ui::CollectionView *m_mainView = nullptr;
    ui::FlowLayout *m_flowLayout = nullptr;
    QPointer<ui::PageControl> m_pageControl;
    QPointer<ui::ImageView> m_backgroundImageView;
    CYCycleScrollState m_state;
    QStringList m_imageURLStringsGroup;
    QList<QPixmap> m_localizationImagesGroup;
    QList<QPixmap> m_imagesGroup;
    QStringList m_titlesGroup;
    double m_autoScrollTimeInterval = 2.0;
    bool m_autoScroll = true;
    bool m_timerRunning = false;
    bool m_resumeWhenShown = false;
    CYCycleScrollViewDelegate *m_delegate = nullptr;
    bool m_showPageControl = true;
    bool m_hidesForSinglePage = true;
    int m_pageControlStyle = 1;
    int m_pageControlAliment = 1;
    QSizeF m_pageControlDotSize{10, 10};
    QColor m_dotColor;
    QPixmap m_placeholderImage;
    QColor m_titleLabelTextColor = Qt::white;
    QFont m_titleLabelTextFont;
    QColor m_titleLabelBackgroundColor = QColor(0, 0, 0, 128);
    qreal m_titleLabelHeight = 30;
    int m_networkFailedRetryCount = 0;
    bool m_refreshQueued = false;
    ImageLoader *m_loader = nullptr;
};
