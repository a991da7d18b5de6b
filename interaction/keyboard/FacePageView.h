#pragma once

#include "interaction/keyboard/FaceButton.h"
#include "interaction/keyboard/FaceModel.h"

#include "platform/ui/views/View.h"

#include <QVariantMap>

// One page of faces: a grid of buttons for its style (emoji: 7 to 9 columns of 40-point buttons
// in 3 rows with the delete key after the last face; animated: 2 rows of 4 60-point buttons),
// refilled for each page. A pressed face is reported by the page itself to the panel that holds
// it, and announced as "FacePageViewFaceSelectedNotification" for anyone else.
class FacePageView : public ui::View {
    Q_OBJECT
public:
    static const QString kFaceSelectedNotification; // "FacePageViewFaceSelectedNotification"
    static const QString kFaceNameKey;              // "FacePageViewFaceName"
    static const QString kDeleteKeyKey;             // "FacePageViewDeleteKey"
    static const QString kFaceThemeStyleKey;        // "FacePageViewFaceThemeStyle"

    explicit FacePageView(QWidget *parent = nullptr);

    int themeStyle() const { return m_themeStyle; }
    // A different known style rebuilds the grid; an unknown one keeps the grid it has.
    void setThemeStyle(int style);
    void loadPerPageFaceData(const FaceModels &faces);
    const QList<FaceButton *> &buttons() const { return m_buttons; }

    // Columns of an emoji grid on a screen `screenWidth` wide.
    static int emojiColumns(int style, qreal screenWidth);
    // Where button `index` of a grid of `style` stands on a screen `screenWidth` wide.
    static QList<QRectF> gridFrames(int style, qreal screenWidth);

signals:
    void faceSelected(const QVariantMap &face);

private:
    void buildGrid();
    void buttonPressed(FaceButton *button);

    int m_themeStyle = 0;
    int m_gridStyle = -1;
    QList<FaceButton *> m_buttons;
};
