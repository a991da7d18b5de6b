// libvdpau prints its own complaint on standard error when the driver it picks is missing, so
// hardware decoding asks for VDPAU only when that driver, not just any, is installed.
#include "platform/media/FFmpegLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets an environment variable until the end of the scope, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_before = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_before)
            qputenv(m_name, *m_before);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_before;
};

} // namespace

TEST(FFmpegLog, VdpauIsAskedForOnlyWhenTheDriverLibvdpauPicksIsInstalled) {
    QTemporaryDir drivers;
    ASSERT_TRUE(drivers.isValid());
    const ScopedEnv path("VDPAU_DRIVER_PATH", QFile::encodeName(drivers.path()));
    auto install = [&](const char *file) {
        QFile f(QDir(drivers.path()).filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // Another driver is there: not the one this process would load.
    install("libvdpau_radeonsi.so.1");
    const struct {
        const char *driver;
        bool installed;
    } cases[] = {{"zorvtest", false}, {"radeonsi", true}};
    for (const auto &c : cases) {
        const ScopedEnv driver("VDPAU_DRIVER", c.driver);
        EXPECT_EQ(media::vdpauDriverInstalled(), c.installed) << c.driver;
    }
    install("libvdpau_zorvtest.so.1");
    const ScopedEnv driver("VDPAU_DRIVER", "zorvtest");
    EXPECT_TRUE(media::vdpauDriverInstalled());
}
