// Image loader: what a list costs when it scrolls over pictures it has shown before (memory hits),
// after the memory was cleared (disk hits, decoded off the main thread), and the decode itself.
#include "BenchSupport.h"
#include "platform/image/ImageLoader.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

QByteArray cover(int i) {
    QImage img(345, 194, QImage::Format_RGB32); // a list cell's picture
    img.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 85);
    return bytes;
}

// Puts pictures straight into the loader's disk layer, as earlier downloads would have.
struct Fixture {
    QTemporaryDir dir;
    ImageLoader loader{dir.path() + QStringLiteral("/images")};
    QList<QUrl> urls;
    explicit Fixture(int count) {
        QDir().mkpath(loader.diskDirectory());
        for (int i = 0; i < count; ++i) {
            const QUrl url(QStringLiteral("http://127.0.0.1:9/cover/%1.jpg").arg(i));
            urls << url;
            QFile f(loader.diskDirectory() + QLatin1Char('/') +
                    QString::fromLatin1(
                        QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex()));
            f.open(QIODevice::WriteOnly);
            f.write(cover(i));
        }
    }
    void scroll() {
        int pending = int(urls.size());
        for (const QUrl &u : urls)
            loader.loadImage(u, &loader, [&pending](const QPixmap &) { --pending; });
        while (pending > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

void BM_ScrollFromMemory(benchmark::State &state) {
    Fixture f(40);
    f.scroll(); // first pass fills the memory cache
    const int decodes = f.loader.decodeCount();
    for (auto _ : state)
        f.scroll();
    state.counters["decodes_after_first_pass"] = f.loader.decodeCount() - decodes;
    state.SetItemsProcessed(state.iterations() * f.urls.size());
}
BENCHMARK(BM_ScrollFromMemory)->Unit(benchmark::kMicrosecond);

void BM_ScrollFromDisk(benchmark::State &state) {
    Fixture f(40);
    for (auto _ : state) {
        f.loader.clearMemory();
        f.scroll();
    }
    state.SetItemsProcessed(state.iterations() * f.urls.size());
}
BENCHMARK(BM_ScrollFromDisk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
