#pragma once

#include "interaction/keyboard/FaceThemeModel.h"
#include "interaction/keyboard/PanelBottomView.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/View.h"

#include <QVariantMap>

class FacePanel;
class FaceThemeView;

class FacePanelDelegate {
public:
    virtual ~FacePanelDelegate() = default;
    virtual void facePanelFacePicked(FacePanel *, int /*faceStyle*/, const QString & /*faceName*/,
                                     bool /*isDeleteKey*/) {}
    virtual void facePanelSendTextAction(FacePanel *) {}
    virtual void facePanelAddSubject(FacePanel *) {}
    virtual void facePanelSetSubject(FacePanel *) {}
};

// The keyboard family's face picker, sized for a keyboard's 226-point panel: one paged area of
// 186 points per face theme over the 40-point theme bar. A pressed face reaches this panel's own
// delegate (and no other panel's) as its token, or as the delete key. No screen places one yet.
class FacePanel : public ui::View, public ui::ScrollViewDelegate, public PanelBottomViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kPagesHeight = 186;
    static constexpr qreal kBarHeight = 40;

    explicit FacePanel(const QRectF &frame, QWidget *parent = nullptr);

    FacePanelDelegate *delegate() const { return m_delegate; }
    void setDelegate(FacePanelDelegate *delegate) { m_delegate = delegate; }

    // Replaces the themes shown (the earlier themes' views go).
    void loadFaceThemeItems(const FaceThemeModels &themes);
    const FaceThemeModels &faceSources() const { return m_faceSources; }
    const QList<FaceThemeView *> &themeViews() const { return m_themeViews; }
    ui::ScrollView *scrollView() const { return m_scrollView; }
    PanelBottomView *bottomView() const { return m_bottomView; }

    void scrollViewDidScroll(ui::ScrollView *scrollView) override;
    void panelBottomViewDidPickerFaceSubjectIndex(PanelBottomView *, int index) override;
    void panelBottomViewSendAction(PanelBottomView *) override;

private:
    void facePressed(const QVariantMap &face);

    FacePanelDelegate *m_delegate = nullptr;
    FaceThemeModels m_faceSources;
    QList<FaceThemeView *> m_themeViews;
    ui::ScrollView *m_scrollView;
    PanelBottomView *m_bottomView;
};
