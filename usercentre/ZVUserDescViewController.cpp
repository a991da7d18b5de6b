/*
 * Edits the user's self-description with a live count of the characters left. The text starts from
 * the current user record; each change then passes through textViewDidChange(), which cuts it to
 * the limit and refreshes the counter, except while an input method is composing. Saving sends the
 * text to the service first and writes it to the local record only once the service has accepted
 * it, then leaves the screen.
 */
#include "usercentre/ZVUserDescViewController.h"

#include "app/TipManager.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Label.h"
#include "usercentre/ZVLoginFormViewController.h"

#include <QInputMethodEvent>
#include <QTextCursor>

#include <algorithm>

namespace {
const QColor kBackground(237, 234, 229);
constexpr qreal kTextHeight = 120;
constexpr qreal kTextInset = ZVLoginFormViewController::kEdgeInset;
} // namespace

void ZVComposingTextView::inputMethodEvent(QInputMethodEvent *event) {
    // The flag is set before the base class handles the event, because the base may commit text
    // and emit textChanged during the call, and textViewDidChange() reads the flag then. A commit
    // with no preedit text left therefore counts as finished and gets cut.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

ZVUserDescViewController::ZVUserDescViewController(QObject *parent) : ZVBaseViewController(parent) {
    setObjectName(QStringLiteral("ZVUserDescViewController"));
    setTitle(QStringLiteral("个人介绍"));
    setHidesBottomBarWhenPushed(true);
    navigationItem()->setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(QStringLiteral("保存"), [this] { saveBtnClick(); }));
}

void ZVUserDescViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVSettings"),
                                             QStringLiteral("ZVUserDescViewController"),
                                             [] { return new ZVUserDescViewController; });
}

QString ZVUserDescViewController::cutText(const QString &text) {
    if (text.size() <= kMaxLength)
        return text;
    // With 31 units whose last two form one emoji, unit 29 is a high surrogate, so the cut moves
    // from 30 to 29 and the whole emoji goes.
    qsizetype cut = kMaxLength;
    // Half an emoji would go to the service as a broken character.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

qsizetype ZVUserDescViewController::remainingCount(qsizetype length) {
    return std::max<qsizetype>(0, kMaxLength - length);
}

void ZVUserDescViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->setBackgroundColor(kBackground);
    m_containerScrollView = new ui::ScrollView(root);
    QWidget *content = m_containerScrollView->contentView();
    m_introduceTextView = new ZVComposingTextView(content);
    m_introduceTextView->setFrameShape(QFrame::NoFrame);
    QFont font = m_introduceTextView->font();
    font.setPixelSize(15);
    m_introduceTextView->setFont(font);
    QPalette white = m_introduceTextView->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_introduceTextView->setPalette(white);
    // The text keeps the screens' 15-point edge, as the counter under it does.
    m_introduceTextView->document()->setDocumentMargin(kTextInset);
    m_countLabel = new ui::Label(content);
    m_countLabel->setPixelFont(13);
    m_countLabel->setTextColor(QColor(153, 153, 153));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    root->onLayout = [this, root] {
        const QRectF b = ui::bounds(root);
        // Under the navigation bar.
        m_containerScrollView->setFrame(QRectF(0, 64, b.width(), qMax<qreal>(0, b.height() - 64)));
        // From the top: 15 of space, the text to 135, the counter from 140 to 160, and a content
        // height of 165.
        ui::setFrame(m_introduceTextView, QRectF(0, 15, b.width(), kTextHeight));
        ui::setFrame(m_countLabel, QRectF(kTextInset, 15 + kTextHeight + 5, b.width() - 2 * kTextInset, 20));
        m_containerScrollView->setContentSize(QSizeF(b.width(), 15 + kTextHeight + 30));
    };
    setView(root);
}

void ZVUserDescViewController::viewDidLoad() {
    // The content is only 165 high, usually less than the view, so it would not bounce without
    // this.
    m_containerScrollView->setAlwaysBounceVertical(true);
    const auto all = UserViewModel::sharedInstance().curUserAll();
    // Filling the text before the signal is connected keeps textViewDidChange() out of it: a
    // stored text over the limit is shown whole until the first edit, with the counter at 0. That
    // is also why the counter is set by hand here.
    m_introduceTextView->setPlainText(all && all->user() ? all->user()->detail() : QString());
    updateCount();
    connect(m_introduceTextView, &QPlainTextEdit::textChanged, this,
            &ZVUserDescViewController::textViewDidChange);
}

void ZVUserDescViewController::updateCount() {
    m_countLabel->setText(QString::number(remainingCount(m_introduceTextView->toPlainText().size())));
}

void ZVUserDescViewController::textViewDidChange() {
    // Cutting while an input method composes would break the word being composed.
    if (m_introduceTextView->isComposing())
        return;
    const QString text = m_introduceTextView->toPlainText();
    const QString cut = cutText(text);
    if (cut.size() != text.size()) {
        // setPlainText() puts the caret at the start, so its place is remembered first and held
        // within the shortened text.
        const int caret = std::min<int>(m_introduceTextView->textCursor().position(), int(cut.size()));
        // Without the blocker, setPlainText() would emit textChanged and run this method again
        // from inside itself. The counter is refreshed by hand afterwards.
        QSignalBlocker quiet(m_introduceTextView);
        m_introduceTextView->setPlainText(cut);
        QTextCursor cursor = m_introduceTextView->textCursor();
        cursor.setPosition(caret);
        m_introduceTextView->setTextCursor(cursor);
    }
    updateCount();
}

// The flag lets one request run at a time; it is cleared on success and on failure, so a failed
// save can be tried again. The text is taken at the tap, so what is typed while the request runs
// does not reach the local record.
void ZVUserDescViewController::saveBtnClick() {
    if (m_saving)
        return;
    const QString text = m_introduceTextView->toPlainText();
    m_saving = true;
    QPointer<ZVUserDescViewController> self(this);
    UserViewModel::sharedInstance().updateUserInfo(
        {{QStringLiteral("detail"), text}}, [self, text](const std::optional<ZVError> &error) {
            if (!self)
                return;
            self->m_saving = false;
            if (error) {
                // Only a failed connection gets a toast here; on any error the editor stays open
                // with its text.
                if (error->domain == ZVHTTPAPIManager::kTransportErrorDomain)
                    TipManager::showError(ZVLoginFormViewController::errorText(*error));
                return;
            }
            UserViewModel &users = UserViewModel::sharedInstance();
            if (const auto all = users.curUserAll(); all && all->user()) {
                all->user()->setDetail(text);
                users.storeCurUserAll();
            }
            TipManager::showTip(QStringLiteral("个人介绍修改成功"));
            if (ui::NavigationController *nav = self->navigationController())
                nav->popViewControllerAnimated(true);
        });
}
