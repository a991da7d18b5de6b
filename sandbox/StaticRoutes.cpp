// "/static/": pictures the stand-in draws itself, so the sample data's rooms, anchors, banners
// and gifts have pictures without anything downloaded, plus three that misbehave.
//
//   /static/<folder>/<name>[@2x|@3x].<jpg|png>   cover 320x180, avatar 120x120, banner 750x300,
//                                                gift 80x80, icon 48x48; other folders 160x160
//   /static/broken.png         a PNG cut off halfway
//   /static/slow.png?ms=N      a picture N ms late (default 3000)
//   /static/not-a-picture.png  an HTML page
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Size in pixels at scale 1; draw() multiplies both sides, so a cover asked for as @3x is 960 by
// 540.
struct Folder {
    const char *name;
    int width;
    int height;
};
constexpr Folder kFolders[] = {
    {"cover", 320, 180}, {"avatar", 120, 120}, {"banner", 750, 300}, {"gift", 80, 80}, {"icon", 48, 48},
};
constexpr Folder kOtherFolder{"", 160, 160};

constexpr int kDefaultSlow_ms = 3000;
constexpr qsizetype kMaxCached = 256; // pictures kept encoded; the cache starts over when full

// Takes the hue from the key's hash, so a picture keeps its colours when it is drawn again after
// the cache was emptied. The shift turns the colour wheel: a hash that leaves 330 with a shift of
// 60 gives 30.
QColor hueOf(const QString &key, int shift, int value) {
    return QColor::fromHsv(int((qHash(key) + uint(shift)) % 360u), 150, value);
}

// Shapes only: the stand-in runs without a display, so it draws no text.
QImage draw(const QString &folder, const QString &name, int scale) {
    const Folder *kind = &kOtherFolder;
    for (const Folder &f : kFolders)
        if (folder == QLatin1String(f.name))
            kind = &f;
    // Neither scale nor file type is part of the key, so all variants of a name share colours and
    // layout.
    const QString key = folder + QLatin1Char('/') + name;
    const QSize size(kind->width * scale, kind->height * scale);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the avatar and gift shapes leave some of them
    // undrawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    const qreal u = std::min(r.width(), r.height()); // the short side
    QLinearGradient background(r.topLeft(), r.bottomRight());
    background.setColorAt(0, hueOf(key, 0, 230));
    background.setColorAt(1, hueOf(key, 60, 120));

    if (folder == QLatin1String("avatar")) {
        p.setBrush(background);
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        p.setBrush(QColor(255, 255, 255, 210));
        p.drawEllipse(QPointF(r.center().x(), u * 0.4), u * 0.18, u * 0.18);
        // The shoulders: in a 120 pixel avatar the ellipse spans 78 to 150 downwards, and the
        // image edge cuts it at 120.
        p.drawEllipse(QPointF(r.center().x(), u * 0.95), u * 0.34, u * 0.3);
    } else if (folder == QLatin1String("gift")) {
        const QColor box = hueOf(key, 0, 220);
        const QRectF body(u * 0.15, u * 0.42, u * 0.7, u * 0.48);
        // The lid ends at 0.44 and the body starts at 0.42; the overlap leaves no gap between
        // them.
        const QRectF lid(u * 0.1, u * 0.28, u * 0.8, u * 0.16);
        p.setPen(Qt::NoPen);
        p.setBrush(box);
        p.drawRect(body);
        p.setBrush(box.lighter(120));
        p.drawRect(lid);
        p.setBrush(QColor(255, 215, 0));
        p.drawRect(QRectF(u * 0.44, lid.top(), u * 0.12, body.bottom() - lid.top()));
        p.drawEllipse(QPointF(u * 0.38, u * 0.22), u * 0.1, u * 0.07);
        p.drawEllipse(QPointF(u * 0.62, u * 0.22), u * 0.1, u * 0.07);
    } else {
        p.fillRect(r, background);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        // Each circle takes four bits of the hash, 0 to 15, for a place from the left edge to the
        // right one; even ones sit on the top edge, odd ones on the bottom.
        for (int i = 0; i < 4; ++i) // a few soft circles, placed by the name
            p.drawEllipse(QPointF(r.width() * ((qHash(key) >> (i * 4)) % 16) / 15.0, r.height() * (i % 2)),
                          u * 0.35, u * 0.35);
        if (folder == QLatin1String("banner")) {
            p.setBrush(QColor(255, 255, 255, 60));
            // Each stripe leans right by the full height, so the first must start that far left of
            // the picture to reach the top left corner. At 750 by 300, x runs from -300 to 660 in
            // steps of 120: nine stripes.
            for (qreal x = -r.height(); x < r.width(); x += u * 0.4)
                p.drawPolygon(QPolygonF({QPointF(x, r.height()), QPointF(x + u * 0.15, r.height()),
                                         QPointF(x + u * 0.15 + r.height(), 0), QPointF(x + r.height(), 0)}));
        } else {
            QPainterPath play; // a play mark in the middle
            const QPointF c = r.center();
            play.moveTo(c + QPointF(-u * 0.12, -u * 0.16));
            play.lineTo(c + QPointF(u * 0.16, 0));
            play.lineTo(c + QPointF(-u * 0.12, u * 0.16));
            play.closeSubpath();
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawPath(play);
        }
    }
    return image;
}

// JPEG has no alpha channel, hence the conversion to RGB32 first. The format must be spelled "JPG"
// exactly, or the JPEG settings are skipped.
QByteArray encode(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool jpeg = qstrcmp(format, "JPG") == 0;
    (jpeg ? image.convertToFormat(QImage::Format_RGB32) : image).save(&buffer, format, jpeg ? 85 : -1);
    return bytes;
}

class Pictures {
public:
    // The encoded picture and its type for a path under /static/; nothing when it names none.
    std::optional<std::pair<QByteArray, QByteArray>> get(const QString &path) {
        static const QRegularExpression form(
            QStringLiteral("^/static/([A-Za-z0-9_-]+)/([A-Za-z0-9_.-]+?)(?:@([23])x)?\\.(jpe?g|png)$"));
        const QRegularExpressionMatch m = form.match(path);
        if (!m.hasMatch())
            return std::nullopt;
        const bool png = m.captured(4) == QLatin1String("png");
        const QByteArray type = png ? "image/png" : "image/jpeg";
        auto it = m_cache.constFind(path);
        if (it != m_cache.cend())
            return std::make_pair(it.value(), type);
        const int scale = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
        const QByteArray bytes = encode(draw(m.captured(1), m.captured(2), scale), png ? "PNG" : "JPG");
        // Emptied before the insert, so the 257th picture starts a new cache holding just itself.
        if (m_cache.size() >= kMaxCached)
            m_cache.clear();
        m_cache.insert(path, bytes);
        return std::make_pair(bytes, type);
    }

private:
    QHash<QString, QByteArray> m_cache;
};

} // namespace

void installStaticRoutes(SandboxServer &server) {
    auto pictures = std::make_shared<Pictures>();
    QObject *context = &server;
    server.http().routePrefix(
        QStringLiteral("/static/"), [pictures, context](const SandboxRequest &rq, SandboxReply reply) {
            // The three special paths have no folder part, so get() would find nothing for them;
            // they must be handled first.
            if (rq.path == QLatin1String("/static/broken.png")) {
                // Dereferenced unchecked because this fixed path fits the pattern in get().
                const QByteArray whole = pictures->get(QStringLiteral("/static/cover/broken.png"))->first;
                return reply.send(whole.left(whole.size() / 2), "image/png");
            }
            if (rq.path == QLatin1String("/static/not-a-picture.png"))
                return reply.send("<!DOCTYPE html><html><body><p>Not a picture.</p></body></html>\n",
                                  "text/html; charset=utf-8");
            if (rq.path == QLatin1String("/static/slow.png")) {
                bool ok = false;
                const int ms = rq.query.queryItemValue(QStringLiteral("ms")).toInt(&ok);
                const QByteArray png = pictures->get(QStringLiteral("/static/cover/slow.png"))->first;
                // A missing, malformed or negative ms falls back to 3000. With the server as
                // context, the timer's call is dropped if the server is destroyed first.
                QTimer::singleShot(ok && ms >= 0 ? ms : kDefaultSlow_ms, context,
                                   [reply, png]() mutable { reply.send(png, "image/png"); });
                return;
            }
            const auto picture = pictures->get(rq.path);
            if (!picture)
                return reply.send("no such picture\n", "text/plain", 404);
            reply.send(picture->first, picture->second);
        });
}
