// Random bytes from an unauthenticated heartbeat host, cut into random pieces as the socket
// might deliver them: the reader must never crash, never hold more than one head and one
// bounded body, and stop for good on an over-long reply.
#include "player/heartbeat/ZorvheartPacket.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64; // the first byte picks how the stream is cut
    QByteArrayView stream(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    zorvheart::ReplyReader reader;
    while (!stream.isEmpty() && !reader.stopped()) {
        QByteArrayView part = stream.first(std::min(piece, stream.size()));
        stream = stream.sliced(part.size());
        while (!part.isEmpty()) {
            qsizetype used = 0;
            const auto event = reader.take(part, &used);
            if (reader.bufferedBytes() > zorvheart::kMaxReplyBodyLength)
                std::abort();
            if (event == zorvheart::ReplyReader::Event::Oversized)
                break;
            if (used <= 0)
                std::abort(); // a reader that takes nothing while running would spin the socket loop
            part = part.sliced(used);
        }
    }
    return 0;
}
