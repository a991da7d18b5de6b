#pragma once

#include <QLabel>
#include <QSizeF>

#include <memory>

namespace ui {

// A label that always shows its text as plain text: the text may come from the server or from other
// viewers and must never be read as markup. numberOfLines 1 keeps one line cut at the edges; 0 wraps.
// It draws what Qt's label draws, pixel for pixel, but keeps its laid-out text between paints: the
// text is laid out (and cut to "…") again only when its text, font or width changes.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);
    ~Label() override;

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

    // How many times the label laid its text out to paint it (tests and benchmarks read it).
    int textLayoutCount() const { return m_textLayouts; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    class KeptText;
    bool drawsKeptText() const;

    int m_lines = 1;
    bool m_truncatesTail = false;
    int m_textLayouts = 0;
    mutable std::unique_ptr<KeptText> m_kept; // made at the first paint
};

} // namespace ui
