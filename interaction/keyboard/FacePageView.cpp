/*
 * Lays out one page of face buttons, fills them and reports presses. Style and screen width decide
 * the frames, buildGrid makes one button for each frame, and loadPerPageFaceData writes the faces
 * into those buttons. The style has to be set before the faces are loaded, because a rebuilt grid
 * starts with new, blank buttons. A press travels as one QVariantMap, first by signal and then by
 * notification.
 */
#include "interaction/keyboard/FacePageView.h"

#include "interaction/keyboard/FaceThemeModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/Images.h"

#include <QPointer>

const QString FaceButton::kDeleteKey = QStringLiteral("DeleteKey");
const QString FacePageView::kFaceSelectedNotification =
    QStringLiteral("FacePageViewFaceSelectedNotification");
const QString FacePageView::kFaceNameKey = QStringLiteral("FacePageViewFaceName");
const QString FacePageView::kDeleteKeyKey = QStringLiteral("FacePageViewDeleteKey");
const QString FacePageView::kFaceThemeStyleKey = QStringLiteral("FacePageViewFaceThemeStyle");

FacePageView::FacePageView(QWidget *parent) : ui::View(parent) {
    buildGrid();
}

int FacePageView::emojiColumns(int style, qreal screenWidth) {
    // Three rows of these columns must hold a page from FaceThemeView::numbersOfPerPage plus the
    // delete key: at 375, 8 columns give 24 buttons for 23 faces and the key.
    if (screenWidth == 320)
        return 7;
    if (screenWidth == 375)
        return 8;
    if (screenWidth == 414)
        return 9;
    return style == FaceThemeStyleSystemEmoji ? 8 : 7;
}

QList<QRectF> FacePageView::gridFrames(int style, qreal screenWidth) {
    QList<QRectF> frames;
    if (style == FaceThemeStyleGif) {
        // Five equal gaps surround the four columns: at 375 the gap is 27 and the columns start at
        // 27, 114, 201 and 288.
        const qreal gap = (screenWidth - 240) / 5;
        for (int r = 0; r < 2; ++r)
            for (int j = 0; j < 4; ++j)
                frames << QRectF(60 * j + gap * (j + 1), 60 * r + 41.0 / 3 * (r + 1), 60, 60);
        return frames;
    }
    const int n = emojiColumns(style, screenWidth);
    // At 375 with 8 columns the gap is 35 / 8 = 4.375, so the second column starts at 54.375 and
    // the last one ends at 360.625.
    const qreal gap = (screenWidth - 40 * n - 20) / n;
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < n; ++j)
            frames << QRectF(gap * j + 40 * j + 10, 40 * r + 10.25 * (r + 1), 40, 40);
    return frames;
}

void FacePageView::setThemeStyle(int style) {
    m_themeStyle = style;
    // An unknown style is still stored, and loadPerPageFaceData then draws its faces as images
    // with a delete key.
    const bool known = style >= FaceThemeStyleSystemEmoji && style <= FaceThemeStyleGif;
    if (known && style != m_gridStyle)
        buildGrid();
}

void FacePageView::buildGrid() {
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_gridStyle = m_themeStyle;
    for (const QRectF &frame : gridFrames(m_gridStyle, ui::Screen::mainScreen().bounds().width())) {
        auto *button = new FaceButton(this);
        ui::setFrame(button, frame);
        QPointer<FaceButton> guard(button);
        connect(button, &ui::Button::touchUpInside, this, [this, guard] {
            if (guard)
                buttonPressed(guard);
        });
        m_buttons << button;
    }
}

void FacePageView::loadPerPageFaceData(const FaceModels &faces) {
    const int k = int(faces.size());
    const bool emoji = m_themeStyle != FaceThemeStyleGif;
    for (int i = 0; i < m_buttons.size(); ++i) {
        FaceButton *button = m_buttons[i];
        // Buttons are reused from load to load, so whatever the previous page left is cleared
        // first.
        button->setTitle(QString());
        button->setImage(QPixmap());
        button->setFaceTitle(QString());
        if (i < k && faces[i]) {
            if (m_themeStyle == FaceThemeStyleSystemEmoji) {
                button->setTitle(faces[i]->faceIcon());
                button->setPixelFont(25);
            } else {
                button->setImage(ui::imageNamed(faces[i]->faceIcon()));
            }
            button->setFaceTitle(faces[i]->faceTitle());
            button->show();
        } else if (i == k && emoji) {
            // Index k is the first slot after the faces: 20 faces in a 21-button grid put the key
            // at index 20. A page that fills the whole grid gets no key.
            button->setImage(ui::imageNamed(QStringLiteral("Delete_ios7")));
            button->setFaceTitle(FaceButton::kDeleteKey);
            button->show();
        } else {
            button->hide();
        }
    }
}

void FacePageView::buttonPressed(FaceButton *button) {
    const QVariantMap face{{kFaceNameKey, button->faceTitle().isNull() ? QString("") : button->faceTitle()},
                           {kDeleteKeyKey, button->faceTitle() == FaceButton::kDeleteKey},
                           {kFaceThemeStyleKey, m_themeStyle}};
    emit faceSelected(face);
    NotificationCenter::defaultCenter().postValue(kFaceSelectedNotification, face);
}
