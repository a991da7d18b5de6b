/*
 * Provides the shared frame of the phone and password forms: a table whose rows are prebuilt
 * cells, a footer below them, and static helpers for styling, checking and linking text fields.
 * Subclasses add rows and ask for the footer, and both calls load the view when needed because the
 * table is created in loadView. The root's layout callback sizes the table and footer, then hands
 * over to layoutFooter. Checks return a bool and handle their own error display, so a caller can
 * simply stop at the first false.
 */
#include "usercentre/ZVLoginFormViewController.h"

#include "app/TipManager.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/ui/ZVViewStyleConfigurator.h"
#include "app/util/ZVInputChecker.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextFieldLine.h"
#include "usercentre/ZVPhoneTextField.h"

#include <QApplication>
#include <QLineEdit>

namespace {

const QColor kBackground(237, 234, 229);
constexpr qreal kCaptionWidth = 70;

// A row that lays out its caption, field and accessory.
class FieldCell : public ui::TableViewCell {
public:
    // Moves the field and the accessory into the cell's content view, so the cell becomes their
    // parent. Both are held as guarded pointers, since they are made by the caller and could be
    // deleted before the cell.
    FieldCell(const QString &caption, QLineEdit *field, QWidget *accessory)
        : m_field(field), m_extra(accessory) {
        setSelectionStyle(SelectionStyle::None);
        setRowHeight(50);
        m_caption = new ui::Label(caption, contentView());
        m_caption->setPixelFont(15);
        m_caption->setTextColor(QColor(51, 51, 51));
        field->setParent(contentView());
        if (accessory)
            accessory->setParent(contentView());
    }

protected:
    // Places the accessory first, because the field takes the width that is left. In a row 375
    // wide with a caption and an accessory 90 wide, the accessory starts at 270, the right limit
    // drops to 260, and the field runs from 90 to 260. With no caption the field starts at the
    // edge inset of 15.
    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        const QRectF b = contentView()->bounds();
        constexpr qreal edge = ZVLoginFormViewController::kEdgeInset;
        ui::setFrame(m_caption, QRectF(edge, 0, caption().isEmpty() ? 0 : kCaptionWidth, b.height()));
        qreal right = b.width() - edge;
        if (m_extra) {
            const QRectF f = ui::frame(m_extra);
            ui::setFrame(m_extra,
                         QRectF(right - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()));
            right -= f.width() + 10;
        }
        const qreal left = caption().isEmpty() ? edge : edge + kCaptionWidth + 5;
        // The clamp keeps the width from going negative when the caption and accessory use up a
        // narrow row.
        if (m_field)
            ui::setFrame(m_field, QRectF(left, 5, qMax<qreal>(0, right - left), b.height() - 10));
    }

private:
    QString caption() const { return m_caption->text(); }

    ui::Label *m_caption = nullptr;
    QPointer<QLineEdit> m_field;
    QPointer<QWidget> m_extra;
};

} // namespace

ZVLoginFormViewController::ZVLoginFormViewController(QObject *parent) : ZVBaseViewController(parent) {}

void ZVLoginFormViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->setBackgroundColor(kBackground);
    auto *table = new ui::TableView(root);
    m_tableView = table;
    table->numberOfSections = [] { return 1; };
    table->numberOfRowsInSection = [this](int) { return int(m_rows.size()); };
    // Rows are permanent cells looked up by index, not recycled ones, so typed text stays with its
    // field. An index outside the list yields a null cell.
    table->cellForRowAtIndexPath = [this](const ui::IndexPath &path) -> ui::TableViewCell * {
        return m_rows.value(path.row);
    };
    table->heightForHeaderInSection = [](int) { return 20; };
    table->didSelectRowAtIndexPath = [this](const ui::IndexPath &path) {
        m_tableView->deselectRowAtIndexPath(path, true);
        didSelectRow(path.row);
    };
    root->onLayout = [this, root] {
        const QRectF b = ui::bounds(root);
        ui::setFrame(m_tableView, b);
        // Room for the navigation bar that overlays the top.
        m_tableView->setContentInsetTop(64);
        // The footer follows the table's width but keeps the height it was created with. Its width
        // is set before layoutFooter so that a subclass sees the final size.
        if (m_footer) {
            ui::setFrame(m_footer, QRectF(0, 0, b.width(), ui::frame(m_footer).height()));
            layoutFooter(b.width());
        }
    };
    setView(root);
}

void ZVLoginFormViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    endEditing();
}

void ZVLoginFormViewController::endEditing() {
    // Uses viewIfLoaded so that ending the editing never creates a view just to search it for
    // focus.
    if (QWidget *root = viewIfLoaded())
        if (QWidget *focused = root->focusWidget())
            focused->clearFocus();
}

ui::TableViewCell *ZVLoginFormViewController::addFieldRow(const QString &caption, QLineEdit *field,
                                                          QWidget *accessory) {
    auto *cell = new FieldCell(caption, field, accessory);
    addRow(cell);
    return cell;
}

void ZVLoginFormViewController::addRow(ui::TableViewCell *cell) {
    // Loads the view first, because m_tableView is null until loadView has run. The same holds in
    // footer().
    view();
    m_rows << cell;
    m_tableView->reloadData();
}

// The first call fixes the height; later calls return the same widget and ignore the argument. The
// width of 375 is a placeholder until the root is laid out.
QWidget *ZVLoginFormViewController::footer(qreal height) {
    view();
    if (!m_footer) {
        auto *footer = new ui::View;
        ui::setFrame(footer, QRectF(0, 0, 375, height));
        m_footer = footer;
        m_tableView->setTableFooterView(footer);
    }
    return m_footer;
}

void ZVLoginFormViewController::addCloseBtn() {
    QPointer<ZVLoginFormViewController> self(this);
    navigationItem()->setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::imageNamed(QStringLiteral("Title_close")), [self] {
            if (self)
                self->closeClick();
        }));
}

void ZVLoginFormViewController::closeClick() {
    dismissViewControllerAnimated(true);
}

// Always returns false, so a check can be written as "condition || refuse(...)": the toast and the
// focus change happen only when the condition fails.
bool ZVLoginFormViewController::refuse(QWidget *field, const QString &message) {
    TipManager::showError(message);
    if (field)
        field->setFocus();
    return false;
}

bool ZVLoginFormViewController::evaluatePhone(ZVPhoneTextField *field, const QString &message) {
    return ZVInputChecker::evaluatePhoneNum(field->phoneNumString()) || refuse(field, message);
}

bool ZVLoginFormViewController::evaluateCheckCode(QLineEdit *field) {
    return field->text().size() > 3 || refuse(field, QStringLiteral("验证码为4位"));
}

bool ZVLoginFormViewController::evaluatePass(QLineEdit *field) {
    // Counts characters only: five are refused and six pass.
    return field->text().size() > 5 || refuse(field, QStringLiteral("密码太短！"));
}

ui::Button *ZVLoginFormViewController::mainButton(const QString &title, QWidget *parent) {
    auto *button = new ui::Button(parent);
    button->setTitle(title);
    button->setPixelFont(17);
    button->setCornerRadius(4);
    ZVViewStyleConfigurator::configBtn(button);
    return button;
}

ui::Button *ZVLoginFormViewController::textButton(const QString &title, QWidget *parent) {
    auto *button = new ui::Button(parent);
    button->setTitle(title);
    button->setPixelFont(14);
    button->setTitleColor(QColor(246, 146, 0));
    return button;
}

void ZVLoginFormViewController::configureField(QLineEdit *field, const QString &placeholder) {
    field->setPlaceholderText(placeholder);
    field->setFont(ui::systemFont(15));
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // A name in Chinese stays level with its row's caption.
    ui::keepTextLineCentred(field);
}

void ZVLoginFormViewController::configureCodeField(QLineEdit *field, const QString &placeholder) {
    configureField(field, placeholder);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // Caps the input at four, while evaluateCheckCode wants more than three, so a field set up
    // here passes with exactly four characters.
    field->setMaxLength(4);
}

// Each field keeps a list of the fields after it and walks that list when return is pressed. With
// phone, code and password, return in phone goes to code, or to password if code is disabled, and
// runs the action if both are disabled. Call it once per set of fields, because each call adds
// connections to the earlier ones.
void ZVLoginFormViewController::chainReturnKeys(const QList<QLineEdit *> &fields,
                                                std::function<void()> action) {
    for (int i = 0; i < fields.size(); ++i) {
        QLineEdit *field = fields.at(i);
        QList<QPointer<QLineEdit>> after;
        for (int j = i + 1; j < fields.size(); ++j)
            after << fields.at(j);
        // The key's label is chosen here from the field's position alone; fields disabled later do
        // not change it.
        ui::setReturnKeyType(field, after.isEmpty() ? ui::ReturnKeyType::Done : ui::ReturnKeyType::Next);
        QObject::connect(field, &QLineEdit::returnPressed, field, [after, action] {
            for (const QPointer<QLineEdit> &next : after)
                if (next && next->isEnabled()) {
                    next->setFocus();
                    return;
                }
            if (action)
                action();
        });
    }
}

std::function<void()> ZVLoginFormViewController::caretLater(QLineEdit *field) {
    QPointer<QWidget> before = QApplication::focusWidget();
    // Remembered separately because the guarded pointer also turns null when its widget is
    // deleted. Without this flag a deleted widget would look like "nothing had focus", and the
    // caret could move when it should not.
    const bool none = before.isNull();
    QPointer<QLineEdit> target(field);
    return [target, before, none] {
        QWidget *now = QApplication::focusWidget();
        const bool unmoved = none ? now == nullptr : (before && now == before);
        if (target && unmoved)
            target->setFocus();
    };
}

QString ZVLoginFormViewController::errorText(const ZVError &error) {
    return ZVHTTPAPIManager::messageForUser(error);
}
