// The anchor of the start-up figures: a bare Qt widgets window of the phone's size with one label
// (in Chinese, so its fonts are looked up as the client's are), and nothing else.
//
// Built a second time linked to FFmpeg's libraries as well (bench_anchor_bare_window_ffmpeg): the
// floor of any player that shows its pictures in a Qt window and decodes them with FFmpeg.
//
// With --load-program FOLDER it first loads, on a worker beside its application object, what the
// client loads there before its shell's first frame (app/LaunchLoad.h, the program's libraries from
// FOLDER), and waits for that before showing its label, as the client does before its shell: the
// cost of those loads alone, without the client's own work.
#include "app/LaunchLoad.h"

#include <QApplication>
#include <QLabel>

#ifdef ZORV_BARE_WITH_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#endif

#include <cstring>
#include <string>
#include <thread>

int main(int argc, char **argv) {
    std::string folder;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--load-program") == 0)
            folder = argv[i + 1];
    }
    std::thread load;
    if (!folder.empty()) {
        load = std::thread([folder] {
            std::string error;
            launch::loadProgram(folder, &error);
        });
    }
#ifdef ZORV_BARE_WITH_FFMPEG
    // A call into each, so that the linker keeps them.
    if (avformat_version() == 0 || avcodec_version() == 0 || swscale_version() == 0)
        return 1;
#endif
    QApplication app(argc, argv);
    if (load.joinable())
        load.join();
    QLabel label(QStringLiteral("首页 栏目 直播 我的"));
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle(QStringLiteral("Zorv"));
    label.resize(375, 667);
    label.show();
    return app.exec();
}
