#pragma once

#include "platform/ui/views/Label.h"

#include <QPointer>

namespace ui {

class Button;
class LongPressGestureRecognizer;

// A label whose text can be copied: a long press or a right click shows a "复制" bubble above it,
// and a tap on the bubble puts the text on the clipboard. A press anywhere else closes the bubble.
class CopyableLabel : public Label {
    Q_OBJECT
public:
    explicit CopyableLabel(QWidget *parent = nullptr);
    explicit CopyableLabel(const QString &text, QWidget *parent = nullptr);
    ~CopyableLabel() override;

    void showCopyMenu();
    void hideCopyMenu();
    // The bubble while it shows, else null.
    Button *copyButton() const;

signals:
    void copied(const QString &text);

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    LongPressGestureRecognizer *m_longPress;
    QPointer<Button> m_bubble;
};

} // namespace ui
