// An anchor of the first-picture figures: a program that links FFmpeg's libraries (and with them
// the hundred-odd libraries they need) and does nothing else: what loading them costs from exec.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdio>

int main() {
    std::printf("ffmpeg libraries loaded (libavformat %u, libavcodec %u, libswscale %u)\n",
                avformat_version(), avcodec_version(), swscale_version());
    return 0;
}
