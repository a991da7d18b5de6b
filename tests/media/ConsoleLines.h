/*
 * Catches chosen log lines for a test by swapping in a Qt message handler while an object lives.
 * Lines without a needle go on to the handler that was there before. A message handler is a plain
 * function, so it reaches the object through static state, which has room for one object at a
 * time. One mutex guards that state and the caught lines.
 */
#pragma once

#include <QMessageLogContext>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <utility>

namespace mediatest {

// The console's lines that hold any of `needles`, each as "category: text", while the object
// lives (FFmpeg logs from the player's threads).
class ConsoleLines {
public:
    explicit ConsoleLines(QStringList needles) : m_needles(std::move(needles)) {
        std::lock_guard lock(s_mutex);
        s_current = this;
        s_previous = qInstallMessageHandler(&ConsoleLines::handle);
    }
    ~ConsoleLines() {
        std::lock_guard lock(s_mutex);
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }
    ConsoleLines(const ConsoleLines &) = delete;
    ConsoleLines &operator=(const ConsoleLines &) = delete;

    QStringList lines() const {
        // Returns a copy made under the lock, as another thread may be adding a line.
        std::lock_guard lock(s_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        std::lock_guard lock(s_mutex);
        // Needles are sought in the text alone, not in the category.
        const bool wanted = s_current && std::any_of(s_current->m_needles.begin(), s_current->m_needles.end(),
                                                     [&](const QString &n) { return text.contains(n); });
        if (wanted)
            s_current->m_lines << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
        else if (s_previous)
            s_previous(type, context, text);
    }

    static inline std::mutex s_mutex;
    static inline ConsoleLines *s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QStringList m_needles;
    QStringList m_lines;
};

} // namespace mediatest
