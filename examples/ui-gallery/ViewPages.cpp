// Gallery pages for gestures, clipped and stretched pictures, blur, page dots, the progress overlay,
// the copyable label, the transparent navigation bar and the spring and repeating animations.
#include "GalleryPages.h"

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/BlurView.h"
#include "platform/ui/views/Clipping.h"
#include "platform/ui/views/CopyableLabel.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/ProgressOverlay.h"
#include "platform/ui/views/View.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {

// A colourful picture drawn here, so the gallery needs no files.
QPixmap samplePicture(int w = 300, int h = 200) {
    QPixmap pm(w, h);
    QPainter p(&pm);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(255, 172, 50));
    g.setColorAt(0.5, QColor(230, 60, 120));
    g.setColorAt(1, QColor(40, 90, 220));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    // The shapes are placed by fractions of the size, so they keep their positions at other sizes.
    // At 300 by 200 the disc is centred on (90, 80) with radius 40, and the box is 90 by 60 at
    // (165, 100).
    p.drawEllipse(QPointF(w * 0.3, h * 0.4), h * 0.2, h * 0.2);
    p.setBrush(QColor(20, 20, 20, 180));
    p.drawRect(QRectF(w * 0.55, h * 0.5, w * 0.3, h * 0.3));
    return pm;
}

// Returns the label so that a page can change its text later, as the page-dots and copy pages do.
ui::Label *caption(const QString &text, QWidget *parent, const QRectF &frame) {
    auto *l = new ui::Label(text, parent);
    l->setPixelFont(13);
    l->setTextColor(QColor(90, 90, 90));
    ui::setFrame(l, frame);
    return l;
}

// Makes the root view that the page builders below fill. It starts at 375 by 603 and follows the
// parent's frame when the parent is a ui::View; under any other widget it keeps its first frame.
ui::View *page(QWidget *parent) {
    auto *v = new ui::View(parent);
    v->setBackgroundColor(QColor(242, 242, 242));
    ui::setFrame(v, QRectF(0, 0, 375, 603));
    // The page's screen may start at another size; the page keeps to the screen below the bar.
    if (auto *host = qobject_cast<ui::View *>(parent))
        QObject::connect(host, &ui::View::frameChanged, v, [v, host] {
            // A host 667 tall gives a page of 603, and a host shorter than 64 gives a height of
            // zero instead of a negative one. The page is the connection's context, so resizes
            // stop reaching it once it is destroyed.
            const QRectF b = ui::bounds(host);
            ui::setFrame(v, QRectF(0, 64, b.width(), std::max<qreal>(0, b.height() - 64)));
        });
    return v;
}

QString stateText(ui::GestureState s) {
    // The state's number is the index, so the names must stay in the order of the ui::GestureState
    // values, from 0 to 5.
    static const char *names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return QString::fromLatin1(names[int(s)]);
}

// A pad with tap (single and double), long press, pan and swipe recognisers and what each said last.
QWidget *gesturesPage(QWidget *parent) {
    auto *root = page(parent);
    auto *pad = new ui::View(QRectF(16, 16, 343, 300), root);
    pad->setBackgroundColor(Qt::white);
    pad->setCornerRadius(8);
    auto *puck = new ui::View(QRectF(146, 125, 50, 50), pad);
    puck->setBackgroundColor(QColor(255, 172, 50));
    puck->setCornerRadius(25);
    // The puck takes no input of its own, so a drag that starts on it still reaches the
    // recognisers on the pad.
    ui::setUserInteractionEnabled(puck, false);
    auto *readout = new ui::Label(root);
    readout->setNumberOfLines(0);
    readout->setPixelFont(14);
    ui::setFrame(readout, QRectF(16, 330, 343, 150));
    caption(QStringLiteral("Tap, double tap, hold, drag or flick in the white pad."), root,
            QRectF(16, 490, 343, 20));

    // One line of the readout. The recogniser belongs to the page's root, not to the entry, and
    // the extra text is filled in for the pan alone.
    struct Entry {
        QString name;
        ui::GestureRecognizer *gr;
        QString last = QStringLiteral("possible");
        QString extra;
    };
    // Shared by the show lambda and the action handlers, which go on using it after this function
    // has returned. The handlers keep an index into it, so the order of the entries must not
    // change afterwards.
    auto entries = std::make_shared<std::vector<Entry>>();
    auto *doubleTap = new ui::TapGestureRecognizer(root);
    doubleTap->setNumberOfTapsRequired(2);
    auto *tap = new ui::TapGestureRecognizer(root);
    // The single tap waits until the double tap has failed; without this the first tap of a double
    // tap would be reported as a single one too.
    tap->requireGestureRecognizerToFail(doubleTap);
    auto *hold = new ui::LongPressGestureRecognizer(root);
    auto *pan = new ui::PanGestureRecognizer(root);
    auto *swipe = new ui::SwipeGestureRecognizer(root);
    swipe->setDirection(ui::SwipeDirectionLeft | ui::SwipeDirectionRight);
    entries->push_back({QStringLiteral("tap"), tap});
    entries->push_back({QStringLiteral("double tap"), doubleTap});
    entries->push_back({QStringLiteral("long press"), hold});
    entries->push_back({QStringLiteral("pan"), pan});
    entries->push_back({QStringLiteral("swipe"), swipe});
    auto show = [entries, readout] {
        QStringList lines;
        for (const Entry &e : *entries)
            lines << QStringLiteral("%1: %2%3").arg(e.name, e.last, e.extra);
        readout->setText(lines.join(QLatin1Char('\n')));
    };
    for (size_t i = 0; i < entries->size(); ++i) {
        ui::GestureRecognizer *gr = (*entries)[i].gr;
        // The recognisers go on the pad, so touches elsewhere on the page don't drive them.
        ui::addGestureRecognizer(pad, gr);
        QObject::connect(gr, &ui::GestureRecognizer::action, root, [entries, i, show, pan, puck, pad] {
            Entry &e = (*entries)[i];
            e.last = stateText(e.gr->state());
            if (e.gr == pan) {
                // Read before the reset below, so this is the movement since the last report, not
                // since the drag began. The readout shows that step, with the speed as the length
                // of the velocity: (300, 400) reads as 500.
                const QPointF t = pan->translationInView(pad);
                const QPointF v = pan->velocityInView(pad);
                e.extra = QStringLiteral("  (%1, %2) at %3 pt/s")
                              .arg(t.x())
                              .arg(t.y())
                              .arg(int(std::hypot(v.x(), v.y())));
                QRectF f = ui::frame(puck);
                f.translate(t);
                ui::setFrame(puck, f);
                // Sets the translation back to zero once the puck has moved by it. Otherwise the
                // next report would include the distance already applied: moves of 5 and then 7
                // would shift the puck by 5 + 12 = 17 instead of 12.
                pan->setTranslation({0, 0}, pad);
            }
            show();
        });
    }
    // Fills the readout before any touch, with each recogniser listed as possible.
    show();
    return root;
}

QWidget *clippingPage(QWidget *parent) {
    auto *root = page(parent);
    const QPixmap picture = samplePicture();
    // A box whose child spills out, plain and with rounded clipping.
    for (int i = 0; i < 2; ++i) {
        auto *box = new ui::View(QRectF(16 + i * 180, 16, 160, 110), root);
        box->setBackgroundColor(Qt::white);
        auto *spill = new ui::ImageView(picture, box);
        spill->setContentMode(ui::ContentMode::AspectFill);
        // The picture reaches 240 by 170 in a box of 160 by 110, so 80 spills out at the right and
        // 60 below.
        ui::setFrame(spill, QRectF(40, 30, 200, 140));
        // The first box needs no call, because Qt already clips child widgets to the parent's
        // rectangle; the second asks for rounded clipping on top of that.
        if (i == 1)
            ui::setClipsToBounds(box, 24);
        caption(i == 0 ? QStringLiteral("clipped to bounds") : QStringLiteral("clipped, radius 24"), root,
                QRectF(16 + i * 180, 130, 160, 20));
    }
    auto *avatar = new ui::ImageView(picture, root);
    avatar->setContentMode(ui::ContentMode::AspectFill);
    // The frame is square, so the circular shape set next is a true circle and not an oval.
    ui::setFrame(avatar, QRectF(16, 170, 88, 88));
    avatar->setCircular(true);
    avatar->setBorder(Qt::white, 2);
    caption(QStringLiteral("round, white border"), root, QRectF(16, 262, 140, 20));
    auto *card = new ui::ImageView(picture, root);
    card->setContentMode(ui::ContentMode::AspectFill);
    ui::setFrame(card, QRectF(170, 170, 189, 120));
    card->setCornerRadius(8);
    card->setBorder(QColor(255, 172, 50), 3);
    caption(QStringLiteral("corner radius 8, border 3"), root, QRectF(170, 294, 189, 20));
    return root;
}

QWidget *blurPage(QWidget *parent) {
    auto *root = page(parent);
    const QPixmap picture = samplePicture(375, 245);
    auto *sharp = new ui::ImageView(picture, root);
    ui::setFrame(sharp, QRectF(0, 0, 375, 180));
    sharp->setContentMode(ui::ContentMode::AspectFill);
    // Styles and names are read by the same index, so keep the two arrays in step.
    const ui::BlurStyle styles[] = {ui::BlurStyle::Dark, ui::BlurStyle::Light};
    const char *names[] = {"dark", "light"};
    for (int i = 0; i < 2; ++i) {
        auto *blur = new ui::BlurView(styles[i], root);
        ui::setFrame(blur, QRectF(0, 190 + i * 200, 375, 180));
        // The sharp picture ends at 180 and the first blur starts at 190, so nothing lies behind
        // these views to blur; the picture is handed to them instead.
        blur->setImage(picture);
        auto *l = new ui::Label(QString::fromLatin1(names[i]), blur);
        l->setPixelFont(20, true);
        // White text on the dark style and black on the light one keeps the name readable.
        l->setTextColor(i == 0 ? Qt::white : Qt::black);
        l->setAlignment(Qt::AlignCenter);
        ui::setFrame(l, QRectF(0, 70, 375, 40));
    }
    return root;
}

QWidget *pageDotsPage(QWidget *parent) {
    auto *root = page(parent);
    auto *strip = new ui::ImageView(samplePicture(375, 200), root);
    ui::setFrame(strip, QRectF(0, 0, 375, 200));
    // A child of the picture, so the dots are drawn over it; 163 + 37 puts them against its bottom
    // edge at 200.
    auto *dots = new ui::PageControl(strip);
    dots->setNumberOfPages(5);
    // Pages count from zero, so this marks the third of the five dots.
    dots->setCurrentPage(2);
    ui::setFrame(dots, QRectF(0, 163, 375, 37));
    auto *dark = new ui::PageControl(root);
    dark->setNumberOfPages(3);
    dark->setPageIndicatorTintColor(QColor(200, 200, 200));
    dark->setCurrentPageIndicatorTintColor(QColor(255, 172, 50));
    ui::setFrame(dark, QRectF(0, 220, 375, 37));
    auto *label =
        caption(QStringLiteral("page 1 of 3 (tap beside the dots)"), root, QRectF(16, 262, 343, 20));
    // The signal's page counts from zero and the text from one. The total of 3 is written into the
    // text, so it has to change along with setNumberOfPages.
    QObject::connect(dark, &ui::PageControl::valueChanged, label, [label](int p) {
        label->setText(QStringLiteral("page %1 of 3 (tap beside the dots)").arg(p + 1));
    });
    return root;
}

QWidget *stretchPage(QWidget *parent) {
    auto *root = page(parent);
    // A 40 x 40 speech-bubble picture with 14-point rounded corners.
    QPixmap bubble(40, 40);
    // A new pixmap's contents are undefined, so it is cleared first; the areas outside the rounded
    // corners then stay see-through.
    bubble.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the image views.
        QPainter p(&bubble);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(230, 120, 20), 2));
        p.setBrush(QColor(255, 220, 170));
        // Inset by 1 because half of the 2-wide pen falls outside the rectangle; the outline then
        // just touches the pixmap's edges without being cut.
        p.drawRoundedRect(QRectF(1, 1, 38, 38), 14, 14);
    }
    auto *plain = new ui::ImageView(bubble, root);
    ui::setFrame(plain, QRectF(16, 30, 343, 60));
    caption(QStringLiteral("scaled"), root, QRectF(16, 94, 343, 20));
    auto *stretched = new ui::ImageView(bubble, root);
    ui::setFrame(stretched, QRectF(16, 130, 343, 60));
    // The corners start at 1 and have a radius of 14, so insets of 15 cover them whole. The middle
    // 10 by 10 of the picture is what stretches, here to 313 by 30, while the corners keep their
    // shape.
    stretched->setCapInsets(QMargins(15, 15, 15, 15));
    caption(QStringLiteral("stretched with cap insets 15"), root, QRectF(16, 194, 343, 20));
    auto *tall = new ui::ImageView(bubble, root);
    ui::setFrame(tall, QRectF(16, 230, 120, 160));
    // The same insets at another shape: in 120 by 160 the middle becomes 90 by 130.
    tall->setCapInsets(QMargins(15, 15, 15, 15));
    auto *text = new ui::Label(QStringLiteral("一段聊天文字"), tall);
    text->setAlignment(Qt::AlignCenter);
    ui::setFrame(text, QRectF(0, 0, 120, 160));
    return root;
}

QWidget *progressPage(QWidget *parent) {
    auto *root = page(parent);
    auto *picture = new ui::ImageView(samplePicture(375, 300), root);
    ui::setFrame(picture, QRectF(0, 0, 375, 300));
    caption(QStringLiteral("The overlay covers the page while a request runs."), root,
            QRectF(16, 320, 343, 20));
    auto *overlay = ui::ProgressOverlay::on(root);
    overlay->setText(QStringLiteral("加载中"));
    // Waits for the event loop, so the overlay is shown after this function has returned the page
    // to its caller. The overlay is the timer's context, so nothing runs if it has gone by then.
    QTimer::singleShot(0, overlay, [overlay] { overlay->showProgress(); });
    return root;
}

QWidget *copyPage(QWidget *parent) {
    auto *root = page(parent);
    caption(QStringLiteral("Hold or right-click the room number to copy it."), root, QRectF(16, 40, 343, 20));
    auto *label = new ui::CopyableLabel(QStringLiteral("房间号: 10086"), root);
    label->setPixelFont(17);
    ui::setFrame(label, QRectF(110, 140, 155, 30));
    label->setAlignment(Qt::AlignCenter);
    // Empty until the label reports a copy, then shows the text that was copied.
    auto *copied = caption(QString(), root, QRectF(16, 200, 343, 20));
    QObject::connect(label, &ui::CopyableLabel::copied, copied,
                     [copied](const QString &t) { copied->setText(QStringLiteral("copied: ") + t); });
    // Opens the copy menu without a gesture shortly after the page is built. If the label is
    // destroyed sooner, its timer call is dropped.
    QTimer::singleShot(100, label, [label] { label->showCopyMenu(); });
    return root;
}

// The status strip above a bar, painting the top of the bar's backdrop as the navigation controller does.
class StatusStrip : public ui::View {
public:
    using ui::View::View;
    // Not owned, and set by the page after both views exist. While it is null the strip paints
    // plain white.
    ui::NavigationBar *bar = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // White goes down first because the bar's picture may be partly transparent. The backdrop
        // is then painted for the height of strip and bar together; the widget shows just the top
        // part, so the picture runs on from the strip into the bar.
        p.fillRect(rect(), Qt::white);
        if (bar)
            bar->paintBackdrop(p, QRectF(0, 0, width(), height() + ui::NavigationBar::kHeight));
    }
};

QWidget *transparentBarPage(QWidget *parent) {
    auto *root = page(parent);
    const QPixmap picture = samplePicture(375, 64);
    // One bar for each strength of the background picture: absent, half and full.
    const qreal alphas[] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        auto *backdrop = new ui::View(QRectF(0, 20 + i * 110, 375, 64), root);
        backdrop->setBackgroundColor(Qt::white);
        auto *strip = new StatusStrip(QRectF(0, 0, 375, 20), backdrop);
        auto *bar = new ui::NavigationBar(backdrop);
        strip->bar = bar;
        ui::setFrame(bar, QRectF(0, 20, 375, ui::NavigationBar::kHeight));
        bar->setTransparent(true);
        bar->setBackgroundImage(picture);
        bar->setBackgroundImageAlpha(alphas[i]);
        auto *item = new ui::NavigationItem;
        // The item is created without a parent, so this makes the bar its owner.
        item->setParent(bar);
        item->setTitle(QStringLiteral("主播"));
        item->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(QStringLiteral("返回")));
        bar->setItems({item});
        // The last bar alone moves its left button with the edge spacing, so it can be compared
        // with the two above.
        if (i == 2)
            bar->setLeftFixedSpace(ui::NavigationBar::kEdgeFixedSpace);
        caption(i == 2 ? QStringLiteral("picture alpha 1, left fixed space -15")
                       : QStringLiteral("transparent, picture alpha %1").arg(alphas[i]),
                root, QRectF(16, 86 + i * 110, 343, 20));
    }
    return root;
}

QWidget *animationsPage(QWidget *parent) {
    auto *root = page(parent);
    struct Row {
        QString title;
        ui::AnimationOptions options;
        double seconds;
    };
    // Repeats without reversing, so the ball starts again from the left after each spring.
    ui::AnimationOptions spring;
    spring.springDamping = 0.35;
    spring.initialSpringVelocity = 2;
    spring.repeatCount = ui::kRepeatForever;
    ui::AnimationOptions reversing;
    reversing.curve = ui::Curve::EaseInOut;
    reversing.repeatCount = ui::kRepeatForever;
    // Each run goes back the way it came, so the movement has no jump. The fading view at the
    // bottom uses these options too.
    reversing.autoreverses = true;
    ui::AnimationOptions linear;
    linear.curve = ui::Curve::Linear;
    linear.repeatCount = ui::kRepeatForever;
    // The loop below walks this table and the colours together with a fixed bound of 3, so a new
    // row needs a colour and a higher bound.
    const Row rows[] = {{QStringLiteral("spring, damping 0.35, velocity 2"), spring, 1.2},
                        {QStringLiteral("auto-reversing, endless"), reversing, 1.0},
                        {QStringLiteral("repeating, linear"), linear, 1.5}};
    const QColor colours[] = {QColor(255, 172, 50), QColor(230, 60, 120), QColor(40, 90, 220)};
    for (int i = 0; i < 3; ++i) {
        caption(rows[i].title, root, QRectF(16, 20 + i * 110, 343, 20));
        auto *track = new ui::View(QRectF(16, 50 + i * 110, 343, 50), root);
        track->setBackgroundColor(Qt::white);
        track->setCornerRadius(25);
        auto *ball = new ui::View(QRectF(0, 0, 50, 50), track);
        ball->setBackgroundColor(colours[i]);
        ball->setCornerRadius(25);
        // Copied out of the local table because the timer lambda runs after this function has
        // returned and the table is gone.
        const ui::AnimationOptions options = rows[i].options;
        const double seconds = rows[i].seconds;
        QTimer::singleShot(0, ball, [ball, options, seconds] {
            // The track is 343 wide and the ball 50, so 293 puts the ball against the right end.
            ui::Animator::animate(seconds, {ui::Change::frameTo(ball, QRectF(293, 0, 50, 50))}, {}, options);
        });
    }
    auto *pulse = new ui::View(QRectF(162, 400, 50, 50), root);
    pulse->setBackgroundColor(QColor(255, 172, 50));
    pulse->setCornerRadius(25);
    caption(QStringLiteral("endless fade, stops when its view goes"), root, QRectF(16, 460, 343, 20));
    // The view is the timer's context, and the options are captured by value for the same reason
    // as above. The fade takes 0.8 seconds in each direction.
    QTimer::singleShot(0, pulse, [pulse, reversing] {
        ui::Animator::animate(0.8, {ui::Change::alphaTo(pulse, 0.2)}, {}, reversing);
    });
    return root;
}

// Each entry gives a page's key, its title and the function that builds it. A new page in this
// file needs its builder above and an entry here.
const gallery::Register registrations[] = {
    {QStringLiteral("gestures"), QStringLiteral("Gestures"), gesturesPage},
    {QStringLiteral("clipping"), QStringLiteral("Clipping"), clippingPage},
    {QStringLiteral("blur"), QStringLiteral("Blur"), blurPage},
    {QStringLiteral("pagedots"), QStringLiteral("Page dots"), pageDotsPage},
    {QStringLiteral("stretch"), QStringLiteral("Stretchable"), stretchPage},
    {QStringLiteral("progress"), QStringLiteral("Progress overlay"), progressPage},
    {QStringLiteral("copylabel"), QStringLiteral("Copyable label"), copyPage},
    {QStringLiteral("transparentbar"), QStringLiteral("Transparent bar"), transparentBarPage},
    {QStringLiteral("animations"), QStringLiteral("Animations"), animationsPage},
};

} // namespace
