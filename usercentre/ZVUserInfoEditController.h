#pragma once

#include "app/ZVBaseViewController.h"
#include "app/version/FadeAnimator.h"

#include <QPointer>

#include <functional>

#include "platform/ui/views/DatePicker.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

// A bottom sheet for one choice: the age (the phone's wheel date picker; the age reaches the caller when the
// sheet is tapped away), the gender (two halves: 0 male, 1 female) or the avatar source (0 camera, 1 the
// photo library, told after the sheet has gone so the caller can present the picker).
class ZVUserInfoEditController : public ZVBaseViewController, public ui::TransitioningDelegate {
    Q_OBJECT
public:
    using IndexBlock = std::function<void(qint64 index)>;

    static ZVUserInfoEditController *instanceForAgeSelect(std::function<void(qint64 age)> block,
                                                          qint64 initAge);
    static ZVUserInfoEditController *instanceForGenderSelect(IndexBlock block);
    static ZVUserInfoEditController *instanceForAvatarSourceSelect(IndexBlock block);

    qint64 age() const { return m_age; }
    ui::Label *ageLabel() const { return m_ageLabel; }
    ui::DatePicker *ageDatePicker() const { return m_ageDatePicker; }
    ui::View *sheetView() const { return m_sheet; }

    void dismissTap();
    // A tap at x in the gender or source view.
    void sheetTap(qreal x);
    // The picker for an avatar source the sheet gave: no camera and an unreadable picture end in a
    // red toast; `picked` hears of a chosen picture (as JPEG data and the image made back from it).
    static void pickAvatar(qint64 source, QWidget *parent, QObject *context,
                           std::function<void(const QByteArray &jpeg, const QImage &image)> picked);
    // The age for a picked date.
    static qint64 ageForYear(int pickedYear, int currentYear) { return currentYear - pickedYear; }

    bool shouldAutorotate() override { return false; }
    ui::AnimatedTransitioning *animationControllerForPresented(ui::ViewController *,
                                                               ui::ViewController *) override {
        return &m_presentAnimator;
    }
    ui::AnimatedTransitioning *animationControllerForDismissed(ui::ViewController *) override {
        return &m_dismissAnimator;
    }

protected:
    void loadView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Age, Gender, AvatarSource };
    explicit ZVUserInfoEditController(Kind kind);
    void buildHalves(const QString &left, const QString &right);

    Kind m_kind;
    qint64 m_age = 20;
    std::function<void(qint64)> m_ageSelectBlock;
    IndexBlock m_indexBlock;
    QPointer<ui::View> m_sheet;
    QPointer<ui::Label> m_ageLabel;
    QPointer<ui::DatePicker> m_ageDatePicker;
    FadeAnimator m_presentAnimator{0};
    FadeAnimator m_dismissAnimator{1};
};
