#include "platform/ui/views/TextFieldLine.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace ui {

namespace {

// How far below where the field puts it a label would put the text's baseline, in whole pixels.
int baselineShortfall(const QLineEdit *field) {
    const QString text = field->text();
    if (text.isEmpty())
        return 0; // the placeholder is drawn as a label draws it
    const QFont font = field->font();
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QFontMetrics fm(font);
    const int height = field->height();
    // The label centres the line and puts the baseline at the line's ascent; the field centres the
    // text's box and puts the baseline at the font's ascent.
    const qreal byLabel = (height - line.height()) / 2 + line.ascent();
    const int boxHeight = std::max(fm.boundingRect(text).height(), fm.height());
    const int byField = (height - boxHeight + 1) / 2 + fm.ascent();
    // In whole pixels as the two land on the screen (measured against labels of 12 to 20 pixels
    // in boxes of 34 and 40).
    return std::max(0, qCeil(byLabel - byField - 0.25));
}

class LineCentring : public QObject {
public:
    explicit LineCentring(QLineEdit *field) : QObject(field), m_field(field) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this] { apply(); });
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_field && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            apply();
        return false;
    }

private:
    void apply() {
        if (!m_field)
            return;
        // Moved down whole: the box it is centred in keeps its height.
        const int shift = baselineShortfall(m_field);
        QMargins margins = m_field->textMargins();
        if (margins.top() == shift && margins.bottom() == -shift)
            return;
        margins.setTop(shift);
        margins.setBottom(-shift);
        m_field->setTextMargins(margins);
    }

    QPointer<QLineEdit> m_field;
};

} // namespace

void keepTextLineCentred(QLineEdit *field) {
    static const char *const kCentred = "_ui_textLineCentred";
    if (!field || field->property(kCentred).toBool())
        return;
    field->setProperty(kCentred, true);
    new LineCentring(field);
}

} // namespace ui
