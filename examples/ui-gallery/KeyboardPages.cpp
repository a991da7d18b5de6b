// Gallery pages for the chat keyboards and the family's unplaced parts: the portrait keyboard at
// rest, typing, with its phrase picker and a colour, grown to four lines and asking to log in; the
// landscape keyboard at rest and open; the face panel, the more panel, the hold-to-talk button in
// both looks and the simple barrage view.
#include "GalleryPages.h"

#include "interaction/hotbarrage/ColorButton.h"
#include "interaction/hotbarrage/HotBarrageFooterView.h"
#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "interaction/keyboard/ChatKeyBoard.h"
#include "interaction/keyboard/ChatToolBar.h"
#include "interaction/keyboard/FacePanel.h"
#include "interaction/keyboard/FaceThemeModel.h"
#include "interaction/keyboard/KSBarrageView.h"
#include "interaction/keyboard/LandscapeChatKeyBoard.h"
#include "interaction/keyboard/MorePanel.h"
#include "interaction/keyboard/RFRecordButton.h"

#include "app/session/UserViewModel.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QApplication>
#include <QTimer>

namespace {

// Places the chat keyboards and their panels on 375 by 603 pages and brings each into the state
// its picture needs. The two keyboard helpers set the login first, then build the page, load
// sample phrases and show the keyboard; pages that need more act on it 100 ms later through its
// toolbar and phrase view. The other pages put a panel, button or barrage view straight on the
// background with sample data. The login lives in a shared UserViewModel and outlasts a page, so
// every keyboard page sets it again.
const QRectF kPage(0, 0, 375, 603);

ui::View *roomPage(QWidget *parent, const QColor &colour = QColor(34, 34, 40)) {
    auto *v = new ui::View(parent);
    v->setBackgroundColor(colour);
    ui::setFrame(v, kPage);
    return v;
}

// Changes the login for the whole process: null clears the current user, otherwise a minimal
// record is stored whose nested user has only an id.
void logIn(bool in) {
    if (!in) {
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        return;
    }
    auto user = std::make_shared<UserItem>();
    user->setId(QStringLiteral("gallery"));
    auto record = std::make_shared<UserAllItem>();
    record->setUser(user);
    UserViewModel::sharedInstance().setCurUserAll(record);
}

HotBarrageView::Hotwords samplePhrases() {
    HotBarrageView::Hotwords list;
    // One phrase carries literal bold tags and says it is not bold, so the picture shows whether
    // phrases are drawn as plain text.
    for (const char *text : {"主播666", "太秀了", "前排围观", "这波操作可以", "主播加油", "来了来了",
                             "学到了", "稳住，我们能赢", "下次一定", "上分上分", "这也太强了吧", "弹幕护体",
                             "<b>不是粗体</b>", "节奏带起来", "好家伙", "打得漂亮"}) {
        auto word = std::make_shared<ZVHotword>();
        word->setWord(QString::fromUtf8(text));
        list << word;
    }
    return list;
}

// A portrait keyboard resting on the page's bottom edge, then `then` once the page shows.
QWidget *portraitKeyboard(QWidget *parent, bool loggedIn, std::function<void(ChatKeyBoard *)> then) {
    // Set before the keyboard exists, so that it is built and shown under the right login state.
    logIn(loggedIn);
    ui::View *page = roomPage(parent);
    auto *keyboard = ChatKeyBoard::keyBoardWithParentViewBounds(kPage, page);
    keyboard->hotBarrageView()->loadHotwords(samplePhrases());
    keyboard->show();
    // An empty function is skipped, since calling one throws std::bad_function_call. The lambda
    // holds a copy of then because it runs after this call returns, and with keyboard as context
    // Qt drops the call if the keyboard is destroyed first.
    if (then)
        QTimer::singleShot(100, keyboard, [keyboard, then] { then(keyboard); });
    return page;
}

QWidget *landscapeKeyboard(QWidget *parent, bool open) {
    logIn(true);
    ui::View *page = roomPage(parent, QColor(10, 10, 14));
    // The top sits at 603 - 49 = 554, so just the first 49 points of the 234 show at first and the
    // rest lies below the page's edge.
    auto *keyboard = new LandscapeChatKeyBoard(QRectF(0, kPage.height() - 49, 375, 234), page);
    // Both buttons are handed over before they are read back below, which is also why the casts to
    // ui::Button hold.
    keyboard->setBtnLeft(new ui::Button);
    keyboard->setBtnRight(new ui::Button);
    auto *left = static_cast<ui::Button *>(keyboard->btnLeft());
    left->setImage(ui::imageNamed(QStringLiteral("room_fullscreen_play")));
    auto *right = static_cast<ui::Button *>(keyboard->btnRight());
    right->setImage(ui::imageNamed(QStringLiteral("room_fullscreen_danmu")));
    keyboard->hotBarrageView()->loadHotwords(samplePhrases());
    keyboard->show();
    if (open)
        QTimer::singleShot(100, keyboard, [keyboard] {
            keyboard->chatToolBar()->toolbarBtnClick(keyboard->chatToolBar()->faceBtn());
        });
    return page;
}

const gallery::Register rest("keyboard-rest", "Chat keyboard",
                             [](QWidget *parent) { return portraitKeyboard(parent, true, {}); });

// Qt gives keyboard focus only inside the active window, so the window is activated before
// keyboardUp() is called.
const gallery::Register typing("keyboard-typing", "Typing", [](QWidget *parent) {
    return portraitKeyboard(parent, true, [](ChatKeyBoard *keyboard) {
        QApplication::setActiveWindow(keyboard->window());
        keyboard->keyboardUp();
        keyboard->chatToolBar()->setTextViewContent(QStringLiteral("今晚上分[微笑]"));
    });
});

// The face button is clicked first to open the phrases, then a colour is chosen. The enum value
// serves as a list index, so the order of colorBtnLists() has to follow the enum.
const gallery::Register picker("keyboard-picker", "Phrases", [](QWidget *parent) {
    return portraitKeyboard(parent, true, [](ChatKeyBoard *keyboard) {
        keyboard->chatToolBar()->toolbarBtnClick(keyboard->chatToolBar()->faceBtn());
        keyboard->hotBarrageView()
            ->hotBarrageFooterView()
            ->colorBtnLists()
            .at(BarrageColorStyleBlue)
            ->click();
    });
});

// Three line breaks make the four lines, set in one go instead of being typed.
const gallery::Register lines("keyboard-lines", "Four lines", [](QWidget *parent) {
    return portraitKeyboard(parent, true, [](ChatKeyBoard *keyboard) {
        keyboard->chatToolBar()->setTextViewContent(
            QStringLiteral("第一行：今天的比赛真好看\n第二行：主播加油\n第三行：前排围观\n第四行：冲冲冲"));
    });
});

// Clicks the same button as the phrase page, but with no user set, so the two pages differ only in
// login and the colour choice.
const gallery::Register login("keyboard-login", "Logged out", [](QWidget *parent) {
    return portraitKeyboard(parent, false, [](ChatKeyBoard *keyboard) {
        keyboard->chatToolBar()->toolbarBtnClick(keyboard->chatToolBar()->faceBtn());
    });
});

const gallery::Register landRest("keyboard-landscape", "Full-screen bar",
                                 [](QWidget *parent) { return landscapeKeyboard(parent, false); });

const gallery::Register landOpen("keyboard-landscape-open", "Full-screen bar open",
                                 [](QWidget *parent) { return landscapeKeyboard(parent, true); });

const gallery::Register faces("keyboard-faces", "Face panel", [](QWidget *parent) {
    ui::View *page = roomPage(parent, Qt::white);
    auto *panel = new FacePanel(QRectF(0, kPage.height() - 226, 375, 226), page);
    // The list can come back empty, hence the check before first(), which must not be called on an
    // empty list. The extra theme is appended either way, with no faces in that case.
    FaceThemeModels themes = FaceThemeModel::themesFromFaceList();
    auto animated = std::make_shared<FaceThemeModel>();
    animated->setThemeStyle(FaceThemeStyleGif);
    animated->setThemeDecribe(QStringLiteral("动"));
    // Borrows still faces for the animated theme; mid(0, 8) copes with fewer than eight.
    if (!themes.isEmpty())
        animated->setFaceModels(themes.first()->faceModels().mid(0, 8));
    themes << animated;
    panel->loadFaceThemeItems(themes);
    panel->show();
    return page;
});

const gallery::Register more("keyboard-more", "More panel", [](QWidget *parent) {
    ui::View *page = roomPage(parent, Qt::white);
    auto *panel = new MorePanel(QRectF(0, kPage.height() - 216, 375, 216), page);
    MoreItems items;
    // Three rounds of the same three entries give nine items to lay out.
    for (int i = 0; i < 3; ++i) {
        items << MoreItem::moreItemWithPicName(QStringLiteral("sharemore_location"), QString(),
                                               QStringLiteral("位置"))
              << MoreItem::moreItemWithPicName(QStringLiteral("sharemore_pic"), QString(),
                                               QStringLiteral("图片"))
              << MoreItem::moreItemWithPicName(QStringLiteral("sharemore_video"), QString(),
                                               QStringLiteral("拍照"));
    }
    panel->loadMoreItems(items);
    panel->show();
    return page;
});

const gallery::Register talk("keyboard-talk", "Hold to talk", [](QWidget *parent) {
    ui::View *page = roomPage(parent, Qt::white);
    auto *normal = new RFRecordButton(page);
    ui::setFrame(normal, QRectF(40, 120, 295, 36));
    normal->show();
    auto *recording = new RFRecordButton(page);
    // Puts the second button into its recording look directly, with no press needed, so both looks
    // stand in one picture.
    recording->setButtonStateWithRecording();
    ui::setFrame(recording, QRectF(40, 200, 295, 36));
    recording->show();
    return page;
});

const gallery::Register barrage("keyboard-barrage", "Simple barrage", [](QWidget *parent) {
    ui::View *page = roomPage(parent);
    auto *view = new KSBarrageView(QRectF(0, 40, 375, 200), page);
    // Six messages, one for each postView() call below. The one with italic tags says it is not
    // italic, as a check on plain text.
    for (const char *text : {"主播666", "前方高能", "这波操作可以", "<i>不是斜体</i>", "冲冲冲", "下次一定"})
        view->shotMessage(QString::fromUtf8(text));
    view->show();
    // Posts a few at once so that a picture shows them in flight.
    for (int i = 0; i < 6; ++i)
        view->postView();
    // Started only after the first posts, so the view does not begin empty.
    view->start();
    return page;
});

} // namespace
