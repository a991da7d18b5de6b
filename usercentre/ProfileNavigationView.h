#pragma once

#include "app/ZVRedBadgeView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"

#include <QPointer>

class ProfileNavigationViewDelegate {
public:
    virtual ~ProfileNavigationViewDelegate() = default;
    // Whether the page at `index` (0 following, 1 history) may be shown.
    virtual bool didSelectIndex(qint64 index) = 0;
};

// The me screen's two tabs over its pages, with an indicator under the selected one and a red dot
// for broadcast notices on the following tab.
class ProfileNavigationView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 60;

    explicit ProfileNavigationView(QWidget *parent = nullptr);

    qint64 currentPage() const { return m_currentPage; }
    // Stores the page and shows its tab's indicator.
    void setCurrentPage(qint64 page);

    ProfileNavigationViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ProfileNavigationViewDelegate *delegate) { m_delegate = delegate; }

    void didSelectedLeft();
    void didSelectedRight();

    ui::ImageView *leftIndicate() const { return m_leftIndicate; }
    ui::ImageView *rightIndicate() const { return m_rightIndicate; }
    ZVRedBadgeView *redBadgeView() const { return m_redBadgeView; }
    ui::Button *leftButton() const { return m_leftBtn; }
    ui::Button *rightButton() const { return m_rightBtn; }

protected:
    void layoutSubviews() override;

private:
    // The view's own part of a selection: the indicator of that tab.
    void didSelectIndex(qint64 index);

    qint64 m_currentPage = 0;
    ProfileNavigationViewDelegate *m_delegate = nullptr;
    QPointer<ui::Button> m_leftBtn, m_rightBtn;
    QPointer<ui::ImageView> m_leftIndicate, m_rightIndicate;
    QPointer<ZVRedBadgeView> m_redBadgeView;
    QPointer<ui::ImageView> m_bottomLine;
};
