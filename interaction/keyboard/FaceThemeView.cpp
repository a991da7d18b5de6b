/*
 * Splits a theme's faces into pages and shows them side by side in a paging scroll view with page
 * dots. loadFaceTheme creates one FacePageView for each page, layoutSubviews places them later,
 * and scrolling moves the current dot. Presses on a page are forwarded unchanged through this
 * view's own faceSelected signal.
 */
#include "interaction/keyboard/FaceThemeView.h"

#include "interaction/keyboard/FacePageView.h"

#include "platform/ui/system/Window.h"
#include "platform/ui/views/PageControl.h"

FaceThemeView::FaceThemeView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    m_collectionView = new ui::ScrollView(bounds(), this);
    m_collectionView->setPagingEnabled(true);
    m_collectionView->setBounces(false);
    m_collectionView->setDelegate(this);
    m_pageControl = new ui::PageControl(this);
    m_pageControl->setCurrentPage(0);
    m_pageControl->setHidesForSinglePage(true);
    m_pageControl->setPageIndicatorTintColor(Qt::gray);
    m_pageControl->setCurrentPageIndicatorTintColor(Qt::red);
}

int FaceThemeView::numbersOfPerPage(const FaceThemeModel &theme) {
    switch (theme.themeStyle()) {
    case FaceThemeStyleSystemEmoji:
    case FaceThemeStyleCustomEmoji: {
        // One button of the grid is the delete key.
        const qreal w = ui::Screen::mainScreen().bounds().width();
        // These counts are three rows of FacePageView::emojiColumns less one: 3 * 8 - 1 = 23 and 3
        // * 9 - 1 = 26. Change both together, or faces beyond the grid have no button.
        if (w == 375)
            return 23;
        if (w == 414)
            return 26;
        return 20;
    }
    case FaceThemeStyleGif:
        return 8;
    default:
        return 0;
    }
}

QList<FaceModels> FaceThemeView::pagesOf(const FaceModels &faces, int perPage) {
    QList<FaceModels> pages;
    for (int i = 0; i < faces.size(); ++i) {
        // With 45 faces and 20 to a page, new pages start at 0, 20 and 40, giving 20, 20 and 5.
        // The perPage test also keeps the remainder from dividing by zero, and an empty list gives
        // no pages.
        if (pages.isEmpty() || (perPage > 0 && i % perPage == 0))
            pages.append(FaceModels());
        pages.last().append(faces[i]);
    }
    return pages;
}

void FaceThemeView::loadFaceTheme(const std::shared_ptr<FaceThemeModel> &theme) {
    m_themeModel = theme;
    // A null theme gives no pages, so the loop below never dereferences it.
    m_pageFaceArray = theme ? pagesOf(theme->faceModels(), numbersOfPerPage(*theme)) : QList<FaceModels>();
    qDeleteAll(m_pageViews);
    m_pageViews.clear();
    for (const FaceModels &page : m_pageFaceArray) {
        auto *view = new FacePageView(m_collectionView->contentView());
        // The style goes first: changing it may replace the buttons that loadPerPageFaceData
        // fills.
        view->setThemeStyle(theme->themeStyle());
        view->loadPerPageFaceData(page);
        connect(view, &FacePageView::faceSelected, this, &FaceThemeView::faceSelected);
        view->show();
        m_pageViews << view;
    }
    m_pageControl->setNumberOfPages(int(m_pageFaceArray.size()));
    // The new pages have no frames yet; layoutSubviews gives them their places and sets the
    // content width.
    setNeedsLayout();
}

void FaceThemeView::layoutSubviews() {
    const qreal w = bounds().width(), h = bounds().height();
    ui::setFrame(m_collectionView, bounds());
    for (int i = 0; i < m_pageViews.size(); ++i)
        ui::setFrame(m_pageViews[i], QRectF(i * w, 0, w, h));
    m_collectionView->setContentSize(QSizeF(w * m_pageViews.size(), h));
    // The dots take the bottom 25 points: in a 186-point view they start at 161, below the last
    // emoji row, which ends at 150.75.
    ui::setFrame(m_pageControl, QRectF(0, h - 25, w, 25));
}

void FaceThemeView::scrollViewDidScroll(ui::ScrollView *scrollView) {
    m_pageControl->setCurrentPage(
        ui::pageForOffset(scrollView->contentOffset().x(), scrollView->bounds().width()));
}
