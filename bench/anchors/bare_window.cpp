// The anchor of the start-up figures: a bare Qt widgets window of the phone's size with one label
// (in Chinese, so its fonts are looked up as the client's are), and nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("首页 栏目 直播 我的"));
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle(QStringLiteral("Zorv"));
    label.resize(375, 667);
    label.show();
    return app.exec();
}
