#pragma once

#include <QLabel>
#include <QSizeF>

namespace ui {

// A label that always shows its text as plain text: the text may come from the server or from other
// viewers and must never be read as markup. numberOfLines 1 keeps one line cut at the edges; 0 wraps.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    void setTextColor(const QColor &c);
    QColor textColor() const;
    void setPixelFont(qreal size, bool bold = false);
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_lines; }
    void setTextAlignment(Qt::Alignment a) { setAlignment(a); }
    void setBackgroundColor(const QColor &c);

    // The size the text needs within `size` (a width of 0 or less means unlimited).
    QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit(); // one line at its natural size, or wrapped within the current width

private:
    int m_lines = 1;
};

} // namespace ui
