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

    // One-line labels cut a text too long for them at the edge; with this on they end it in "…"
    // instead, as the phone's tail truncation. Off by default.
    void setTruncatesTail(bool on);
    bool truncatesTail() const { return m_truncatesTail; }
    // The text as drawn now: the whole text, or its elided form while it is too long to fit.
    QString displayedText() const;

    // The size the text needs within `size` (a width of 0 or less means unlimited).
    QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit(); // one line at its natural size, or wrapped within the current width

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int m_lines = 1;
    bool m_truncatesTail = false;
};

} // namespace ui
