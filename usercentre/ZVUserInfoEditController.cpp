/*
 * Builds and runs a small choice sheet along the bottom edge of a full-size root view. Three
 * factory methods fix the kind and store the matching callback; loadView then lays out either a
 * date picker or two tappable halves. Mouse releases come through eventFilter, which sends one on
 * the root to dismissTap and one on the halves to sheetTap. Both empty the stored callback before
 * running it, so a sheet answers at most once. The static pickAvatar is a separate step, taking
 * the index an avatar sheet gave.
 */
#include "usercentre/ZVUserInfoEditController.h"

#include "app/TipManager.h"
#include "app/util/ZVLogging.h"
#include "platform/imagepicker/ImagePicker.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QDate>
#include <QMouseEvent>

ZVUserInfoEditController::ZVUserInfoEditController(Kind kind) : m_kind(kind) {
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    setTransitioningDelegate(this);
}

ZVUserInfoEditController *ZVUserInfoEditController::instanceForAgeSelect(std::function<void(qint64)> block,
                                                                         qint64 initAge) {
    auto *sheet = new ZVUserInfoEditController(Kind::Age);
    sheet->m_ageSelectBlock = std::move(block);
    // Zero or a negative age counts as not set and becomes 20, while 35 stays 35. This has to
    // happen before loadView, which reads m_age for the label and the picker.
    sheet->m_age = initAge <= 0 ? 20 : initAge;
    return sheet;
}

ZVUserInfoEditController *ZVUserInfoEditController::instanceForGenderSelect(IndexBlock block) {
    auto *sheet = new ZVUserInfoEditController(Kind::Gender);
    sheet->m_indexBlock = std::move(block);
    return sheet;
}

ZVUserInfoEditController *ZVUserInfoEditController::instanceForAvatarSourceSelect(IndexBlock block) {
    auto *sheet = new ZVUserInfoEditController(Kind::AvatarSource);
    sheet->m_indexBlock = std::move(block);
    return sheet;
}

void ZVUserInfoEditController::loadView() {
    auto *root = new ui::LayoutView;
    root->installEventFilter(this);
    m_sheet = new ui::View(root);
    m_sheet->setBackgroundColor(Qt::white);
    if (m_kind == Kind::Age) {
        m_ageLabel = new ui::Label(QStringLiteral("%1岁").arg(m_age), m_sheet);
        m_ageLabel->setPixelFont(17, true);
        m_ageLabel->setAlignment(Qt::AlignCenter);
        m_ageDatePicker = new ui::DatePicker(m_sheet);
        const QDate today = QDate::currentDate();
        // No date in the future (no negative age), none more than a hundred years back.
        m_ageDatePicker->setDateRange(today.addYears(-100), today);
        // Only the year carries the age: 20 in 2025 selects 1 January 2005. The handler is
        // connected after this, so setting the first date does not pass through it.
        m_ageDatePicker->setDate(QDate(today.year() - int(m_age), 1, 1));
        connect(m_ageDatePicker, &ui::DatePicker::dateChanged, this, [this](const QDate &date) {
            m_age = ageForYear(date.year(), QDate::currentDate().year());
            m_ageLabel->setText(QStringLiteral("%1岁").arg(m_age));
        });
    } else if (m_kind == Kind::Gender) {
        buildHalves(QStringLiteral("男"), QStringLiteral("女"));
    } else {
        buildHalves(QStringLiteral("拍照"), QStringLiteral("从相册选择"));
    }
    root->onLayout = [this, root] {
        const QRectF b = ui::bounds(root);
        const qreal h = m_kind == Kind::Age ? 205 : 110;
        m_sheet->setFrame(QRectF(0, b.height() - h, b.width(), h));
        if (m_kind == Kind::Age) {
            ui::setFrame(m_ageLabel, QRectF(0, 15, b.width(), 30));
            ui::setFrame(m_ageDatePicker, QRectF(20, 50, b.width() - 40, h - 55));
        } else {
            // The halves are found by child order, so the label created first lands on the left:
            // at width 360 they start at 0 and 180. Another label placed directly in the sheet
            // would be laid out as a third half.
            const QList<ui::Label *> halves = m_sheet->findChildren<ui::Label *>(Qt::FindDirectChildrenOnly);
            for (int i = 0; i < halves.size(); ++i)
                ui::setFrame(halves.at(i), QRectF(b.width() / 2 * i, 0, b.width() / 2, h));
        }
    };
    setView(root);
}

void ZVUserInfoEditController::buildHalves(const QString &left, const QString &right) {
    for (const QString &text : {left, right}) {
        auto *label = new ui::Label(text, m_sheet);
        label->setPixelFont(17);
        label->setTextColor(QColor(51, 51, 51));
        label->setAlignment(Qt::AlignCenter);
        // Lets the release reach the sheet itself, so that the filter sees m_sheet as its target
        // and x is measured across the whole sheet.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_sheet->installEventFilter(this);
}

bool ZVUserInfoEditController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == viewIfLoaded()) {
            dismissTap();
            return true;
        }
        // Returning true also stops the release from travelling on to the root, where it would
        // count as a tap outside.
        if (watched == m_sheet && m_kind != Kind::Age) {
            sheetTap(static_cast<QMouseEvent *>(event)->position().x());
            return true;
        }
    }
    return ZVBaseViewController::eventFilter(watched, event);
}

// For gender and avatar sheets the age callback is empty, so this closes them without reporting a
// choice.
void ZVUserInfoEditController::dismissTap() {
    if (m_ageSelectBlock)
        std::exchange(m_ageSelectBlock, {})(m_age);
    dismissViewControllerAnimated(true);
}

void ZVUserInfoEditController::sheetTap(qreal x) {
    // The exact middle belongs to the left: at width 360, x = 180 gives 0 and 181 gives 1.
    const qint64 index = m_sheet && x > ui::bounds(m_sheet).width() / 2 ? 1 : 0;
    IndexBlock block = std::exchange(m_indexBlock, {});
    if (m_kind == Kind::Gender) {
        if (block)
            block(index);
        dismissViewControllerAnimated(true);
        return;
    }
    // The callback is captured by value, since m_indexBlock is already empty when the completion
    // runs.
    dismissViewControllerAnimated(false, [block, index] {
        if (block)
            block(index);
    });
}

void ZVUserInfoEditController::pickAvatar(qint64 source, QWidget *parent, QObject *context,
                                          std::function<void(const QByteArray &, const QImage &)> picked) {
    // The sheet's index is used directly as the enum value, so the order of the halves must agree
    // with ImagePicker::Source.
    const auto kind = ImagePicker::Source(source);
    if (!ImagePicker::isSourceTypeAvailable(kind)) {
        TipManager::showError(QStringLiteral("相机不可用"));
        return;
    }
    ImagePicker::pick(kind, parent, context, [picked](const ImagePicker::Result &result) {
        // Cancelling is not an error: no toast appears and picked is not called.
        if (result.cancelled)
            return;
        if (result.jpeg.isEmpty()) {
            TipManager::showError(QStringLiteral("无法读取这张图片"));
            return;
        }
        qCDebug(lcUserCentre) << "avatar" << result.jpeg.size() / 1024 << "KB";
        picked(result.jpeg, result.image);
    });
}
