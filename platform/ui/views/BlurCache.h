#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace ui {

// None blurs without a tint.
enum class BlurStyle { Dark, Light, ExtraLight, None };

// What size a blur comes at: the size asked for, or the size it is made at (a quarter of that on
// each side for radii of 8 pixels and more, the same for smaller ones), for a view that draws it
// scaled up itself: a blur loses nothing to that and keeps a sixteenth of the bytes.
enum class BlurSize { AsAsked, AsMade };

// Blurred copies of pictures, made on worker threads and kept per picture, size, radius and style
// within a budget in bytes (least recently used out first). The main thread only looks the result
// up and hands the work out; one job runs per key however many views ask for it.
class BlurCache : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const QImage &blurred)>;

    static BlurCache &shared();
    explicit BlurCache(QObject *parent = nullptr);
    ~BlurCache() override;

    // The finished blur when it is cached; otherwise a null image, and `done` runs on the main thread
    // with the result once it is made, unless the context dies first. `size` is in pixels.
    QImage blurred(const QImage &source, const QSize &size, qreal radius, BlurStyle style, QObject *context,
                   Completion done, BlurSize resultSize = BlurSize::AsAsked);

    void setBudgetBytes(qint64 bytes);
    qint64 budgetBytes() const { return m_cache.maxCost(); }
    qint64 costBytes() const { return m_cache.totalCost(); }
    int count() const { return int(m_cache.count()); }
    int jobsRun() const { return m_jobs; }
    // Waits for the running jobs and delivers their results (tests and benchmarks).
    void waitForJobs();

    // The blur itself, on any thread: `source` filled into `size` (aspect fill), blurred by `radius`
    // pixels and tinted for the style.
    static QImage blur(const QImage &source, const QSize &size, qreal radius, BlurStyle style,
                       BlurSize resultSize = BlurSize::AsAsked);

private:
    struct Waiter {
        QPointer<QObject> context;
        Completion done;
    };
    void finished(const QString &key, const QImage &image);

    QCache<QString, QImage> m_cache;
    QHash<QString, std::vector<Waiter>> m_pending;
    std::unique_ptr<QThreadPool> m_pool;
    int m_jobs = 0;
};

} // namespace ui
