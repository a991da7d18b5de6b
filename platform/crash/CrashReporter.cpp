/*
 * Appends a short record to a log when a fatal signal arrives. start() copies the path into a
 * fixed buffer, warms up backtrace and sets up the stack before it installs the handlers, so the
 * handler finds its globals ready. The handler ends by raising the signal again under the default
 * action; stop() restores the actions start() saved.
 */
#include "platform/crash/CrashReporter.h"

#include "platform/foundation/FileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 6> kSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};

bool g_started = false;
char g_path[4096];
QString g_pathText;
// Filled by start() and read by stop(), index for index with kSignals.
struct sigaction g_previous[kSignals.size()];
// The handler's own stack, so a stack overflow can still be reported.
alignas(16) char g_altStack[64 * 1024];

void writeText(int fd, const char *text) {
    size_t len = std::strlen(text);
    // A short write resumes at the first unwritten byte; an error or zero drops the rest, so the
    // loop ends.
    while (len > 0) {
        const ssize_t n = ::write(fd, text, len);
        if (n <= 0)
            return;
        text += n;
        len -= size_t(n);
    }
}

// Decimal without printf (not async-signal-safe).
void writeNumber(int fd, long long value) {
    char buf[24];
    char *p = buf + sizeof buf;
    *--p = '\0';
    const bool negative = value < 0;
    // Negating in unsigned arithmetic covers the smallest long long too. For -6, v becomes 6, the
    // digits fill the buffer backwards and the sign goes in last.
    unsigned long long v =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    writeText(fd, p);
}

void onFatalSignal(int sig, siginfo_t *info, void *) {
    // Appending keeps earlier records. When the open fails the record is skipped, but the signal
    // is still raised below.
    const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "crash: signal ");
        writeNumber(fd, sig);
        writeText(fd, " code ");
        writeNumber(fd, info ? info->si_code : 0);
        writeText(fd, " pid ");
        writeNumber(fd, ::getpid());
        writeText(fd, " time ");
        writeNumber(fd, static_cast<long long>(::time(nullptr)));
        writeText(fd, "\n");
        void *frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "\n");
        ::close(fd);
    }
    // Let the signal do what it would have done without us (core dump, exit status).
    struct sigaction dfl {};
    // The signal stays blocked while its handler runs, so the raised one is delivered on return,
    // when the default action is in place.
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

} // namespace

QString CrashReporter::defaultLogPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash.log");
}

bool CrashReporter::start(const QString &logPath) {
    if (g_started)
        return true;
    const QByteArray encoded = QFile::encodeName(QDir::cleanPath(logPath));
    // The longest path is 4095 bytes, as the terminator copied below must fit too.
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof g_path)
        return false;
    if (!FileUtil::ensurePrivateDir(QFileInfo(logPath).absolutePath()))
        return false;
    std::memcpy(g_path, encoded.constData(), size_t(encoded.size()) + 1);
    g_pathText = logPath;

    // backtrace() loads its unwinder on first use, which may allocate: do it now, not in the handler.
    void *warm[1];
    ::backtrace(warm, 1);

    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &sa, &g_previous[i]);
    g_started = true;
    return true;
}

bool CrashReporter::isStarted() {
    return g_started;
}

QString CrashReporter::logPath() {
    return g_pathText;
}

void CrashReporter::stop() {
    if (!g_started)
        return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    // Lets a later start() install the handlers again, even with another path.
    g_started = false;
}
