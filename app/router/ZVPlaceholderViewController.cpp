/*
 * Builds a white screen whose centred grey label shows the subject text; the constructor only
 * stores that text, and the label is made when the view loads.
 */
#include "app/router/ZVPlaceholderViewController.h"

#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

ZVPlaceholderViewController::ZVPlaceholderViewController(const QString &screenName, const QString &title,
                                                         const QString &subject)
    : m_subject(subject) {
    setObjectName(screenName);
    setTitle(title);
}

void ZVPlaceholderViewController::viewDidLoad() {
    // The colour is set only when the root view is a ui::View; the label is added either way.
    if (auto *v = qobject_cast<ui::View *>(view()))
        v->setBackgroundColor(Qt::white);
    auto *label = new ui::Label(view());
    label->setTextFormat(Qt::PlainText); // the subject may come from outside (a launch address)
    label->setText(m_subject);
    label->setTextColor(QColor(153, 153, 153));
    label->setPixelFont(14);
    label->setAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    ui::setFrame(label, {20, 64, 335, 200});
}
