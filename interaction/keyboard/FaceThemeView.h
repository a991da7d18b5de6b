#pragma once

#include "interaction/keyboard/FaceThemeModel.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/View.h"

#include <QVariantMap>

#include <memory>

class FacePageView;
namespace ui {
class PageControl;
}

// The pages of one face theme, side by side with paging, and their page dots.
class FaceThemeView : public ui::View, public ui::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit FaceThemeView(const QRectF &frame, QWidget *parent = nullptr);

    // Faces on a page of the theme: by the screen's width for emoji, 8 animated, 0 (all on one
    // page) for an unknown style.
    static int numbersOfPerPage(const FaceThemeModel &theme);
    static QList<FaceModels> pagesOf(const FaceModels &faces, int perPage);

    void loadFaceTheme(const std::shared_ptr<FaceThemeModel> &theme);
    std::shared_ptr<FaceThemeModel> themeModel() const { return m_themeModel; }
    const QList<FaceModels> &pageFaceArray() const { return m_pageFaceArray; }
    const QList<FacePageView *> &pageViews() const { return m_pageViews; }
    ui::ScrollView *collectionView() const { return m_collectionView; }
    ui::PageControl *pageControl() const { return m_pageControl; }

    void scrollViewDidScroll(ui::ScrollView *scrollView) override;

signals:
    void faceSelected(const QVariantMap &face);

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<FaceThemeModel> m_themeModel;
    QList<FaceModels> m_pageFaceArray;
    QList<FacePageView *> m_pageViews;
    ui::ScrollView *m_collectionView;
    ui::PageControl *m_pageControl;
};
