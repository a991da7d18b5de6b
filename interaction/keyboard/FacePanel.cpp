/*
 * Joins the paged theme views to the theme bar below them and passes user actions on to one
 * delegate. Scrolling selects the matching theme on the bar, and picking a theme on the bar
 * scrolls the pages to it. A face press climbs from page to theme view to panel by signals, and is
 * unpacked here into plain arguments for the delegate.
 */
#include "interaction/keyboard/FacePanel.h"

#include "interaction/keyboard/FacePageView.h"
#include "interaction/keyboard/FaceThemeView.h"
#include "interaction/keyboard/KeyboardResources.h"

#include "platform/ui/views/PageControl.h"

#include <QPointer>

FacePanel::FacePanel(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    initKeyboardResources();
    setBackgroundColor(QColor(245, 245, 245));
    const qreal w = frame.width();
    m_scrollView = new ui::ScrollView(QRectF(0, 0, w, kPagesHeight), this);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setDelegate(this);
    m_bottomView = new PanelBottomView(QRectF(0, kPagesHeight, w, kBarHeight), this);
    m_bottomView->setDelegate(this);
    // The delegate is looked up at the moment of the press, so one set after construction is used;
    // the QPointer keeps the callback from touching a destroyed panel.
    m_bottomView->addAction = [self = QPointer<FacePanel>(this)] {
        if (self && self->m_delegate)
            self->m_delegate->facePanelAddSubject(self);
    };
    m_bottomView->setAction = [self = QPointer<FacePanel>(this)] {
        if (self && self->m_delegate)
            self->m_delegate->facePanelSetSubject(self);
    };
}

void FacePanel::loadFaceThemeItems(const FaceThemeModels &themes) {
    m_faceSources = themes;
    qDeleteAll(m_themeViews);
    m_themeViews.clear();
    const QSizeF page = ui::frame(m_scrollView).size();
    // Themes stand one page width apart: with three themes on a 375-point panel the content is
    // 1125 wide and the last theme starts at 750.
    m_scrollView->setContentSize(QSizeF(bounds().width() * themes.size(), page.height()));
    for (int i = 0; i < themes.size(); ++i) {
        auto *view = new FaceThemeView(QRectF(i * page.width(), 0, page.width(), page.height()),
                                       m_scrollView->contentView());
        view->loadFaceTheme(themes[i]);
        connect(view, &FaceThemeView::faceSelected, this, &FacePanel::facePressed);
        view->show();
        m_themeViews << view;
    }
    m_bottomView->loadfaceThemePickerSource(themes);
}

void FacePanel::scrollViewDidScroll(ui::ScrollView *scrollView) {
    m_bottomView->changeFaceSubjectIndex(
        ui::pageForOffset(scrollView->contentOffset().x(), scrollView->bounds().width()));
}

void FacePanel::panelBottomViewDidPickerFaceSubjectIndex(PanelBottomView *, int index) {
    // The inverse of scrollViewDidScroll: index 2 on a 375-point panel scrolls to x = 750.
    m_scrollView->setContentOffset(QPointF(index * bounds().width(), 0), true);
}

void FacePanel::panelBottomViewSendAction(PanelBottomView *) {
    if (m_delegate)
        m_delegate->facePanelSendTextAction(this);
}

void FacePanel::facePressed(const QVariantMap &face) {
    // A key absent from the map would read as style 0, an empty name and false.
    if (m_delegate)
        m_delegate->facePanelFacePicked(this, face.value(FacePageView::kFaceThemeStyleKey).toInt(),
                                        face.value(FacePageView::kFaceNameKey).toString(),
                                        face.value(FacePageView::kDeleteKeyKey).toBool());
}
