// zorv-ui-gallery: every piece of the UI toolkit on one phone screen.
//   zorv-ui-gallery                       a list of pages; tap one to open it
//   zorv-ui-gallery --page NAME           opens that page
//   --screenshot FILE                     with --page: saves the window after half a second, then quits
//   --list                                prints the page names
#include "GalleryPages.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/View.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// Builds a small window of toolkit pages over a navigation controller. The page list is first
// sorted in place, and then either its names are printed or the window opens with an index of
// buttons at the bottom of the stack. A tapped button and the --page option both push the same
// kind of controller, which keeps its own copy of the page and calls the page's make function only
// when its view is loaded. With a screenshot asked for, a timer ends the event loop and sets the
// exit code.
class PageController : public ui::ViewController {
public:
    explicit PageController(const gallery::Page &page) : m_page(page) { setTitle(page.title); }

protected:
    void loadView() override {
        // Made at the screen's size, so that the page's content follows later sizes.
        auto *root = new ui::View(QRectF(QPointF(), ui::Screen::portraitSize()));
        root->setBackgroundColor(Qt::white);
        QWidget *content = m_page.make(root);
        ui::addSubview(root, content);
        ui::setFrame(content, QRectF(0, 64, 375, 667 - 64));
        ui::setAutoresizingMask(content, ui::FlexibleSize);
        setView(root);
    }

private:
    gallery::Page m_page;
};

class IndexController : public ui::ViewController {
public:
    IndexController() { setTitle(QStringLiteral("Gallery")); }

protected:
    void loadView() override {
        auto *root = new ui::View;
        root->setBackgroundColor(Qt::white);
        // Rows step by 44, a 36-point button and an 8-point gap, so they start at 74, 118, 162 and
        // so on.
        qreal y = 74;
        for (const gallery::Page &page : gallery::pages()) {
            auto *button = new QPushButton(page.title, root);
            button->setFocusPolicy(Qt::NoFocus);
            ui::setFrame(button, QRectF(16, y, 343, 36));
            y += 44;
            // The page is captured by value, since the loop's reference is gone by the time of a
            // click.
            QObject::connect(button, &QPushButton::clicked, this, [this, page] {
                navigationController()->pushViewController(new PageController(page), true);
            });
        }
        setView(root);
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorv-ui-gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption pageOpt("page", "Open the page NAME.", "name");
    QCommandLineOption shotOpt("screenshot", "With --page: save the window to FILE, then quit.", "file");
    QCommandLineOption listOpt("list", "Print the page names.");
    parser.addOptions({pageOpt, shotOpt, listOpt});
    parser.process(app);

    // Sorting comes before the index is built and before the search for --page, so the buttons and
    // --list share one order and the iterator found later stays valid.
    std::sort(gallery::pages().begin(), gallery::pages().end(),
              [](const gallery::Page &a, const gallery::Page &b) { return a.name < b.name; });
    if (parser.isSet(listOpt)) {
        for (const gallery::Page &page : gallery::pages())
            std::printf("%s\n", qPrintable(page.name));
        return 0;
    }

    auto *nav = new ui::NavigationController(new IndexController);
    ui::Window window;
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    ui::Screen::mainScreen().show();

    if (parser.isSet(pageOpt)) {
        const QString name = parser.value(pageOpt);
        auto it = std::find_if(gallery::pages().begin(), gallery::pages().end(),
                               [&](const gallery::Page &p) { return p.name == name; });
        if (it == gallery::pages().end()) {
            std::fprintf(stderr, "zorv-ui-gallery: no page named %s (--list names them)\n", qPrintable(name));
            return 2;
        }
        nav->pushViewController(new PageController(*it), false);
        // Read only inside the --page branch, so --screenshot alone leaves the window open.
        if (parser.isSet(shotOpt)) {
            const QString file = parser.value(shotOpt);
            // The page's shotDelay is in seconds, so 0.5 becomes 500 ms. The timer can fire only
            // once exec() runs below.
            QTimer::singleShot(int(it->shotDelay * 1000), &app, [file, &app] {
                const bool ok = ui::Screen::mainScreen().grab().save(file);
                // A failed save ends the program with 1, while an unknown page name gives 2.
                app.exit(ok ? 0 : 1);
            });
        }
    }
    return app.exec();
}
