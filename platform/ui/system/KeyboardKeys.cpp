/*
 * Works out the keyboard's keys from its state and the panel size, and estimates when an input
 * event was made. keysFor() keeps nothing between calls, so drawing and hit testing get the same
 * list for the same state and size, in panel coordinates on four equal rows. madeAt() does keep a
 * history, the recent gaps between handling and stamp, and expects events in the order they are
 * handled. Its result is on the clock that pressTakesReplacedKeys() needs for both of its times.
 */
#include "platform/ui/system/KeyboardKeys.h"

#include <algorithm>

namespace ui {

namespace {

const QString kShift = QStringLiteral("⇧");
const QString kDelete = QStringLiteral("⌫");
const QString kSpace = QStringLiteral("空格");

Key charKey(QChar c, bool upper, const QRectF &rect) {
    const QChar typed = upper ? c.toUpper() : c;
    // The code ignores shift: q and Q both give Qt::Key_Q, 16 past Qt::Key_A. Digits and ASCII
    // marks keep their character value, which is Qt's key code for them.
    int code = c.unicode();
    if (c.isLetter() && c.unicode() < 128)
        code = Qt::Key_A + (c.toLower().unicode() - 'a');
    return {QString(typed), code, QString(typed), rect};
}

Key pageKey(const QString &caption, SystemKeyboard::Layout page, const QRectF &rect) {
    return {caption, Qt::Key_unknown, {}, rect, Key::Kind::Page, page};
}

} // namespace

std::vector<Key> keysFor(const KeyboardState &state, qreal width, qreal height) {
    using Layout = SystemKeyboard::Layout;
    std::vector<Key> keys;
    const qreal rowH = height / 4;
    const Key returnKey{state.returnCaption, Qt::Key_Return, QStringLiteral("\r"), {}, Key::Kind::Return};
    if (state.layout == Layout::NumberPad) {
        const qreal keyW = width / 3;
        auto at = [&](int row, int col) { return QRectF(col * keyW, row * rowH, keyW, rowH); };
        // The digit 6 gives row 5 / 3 = 1 and column 5 % 3 = 2, the right end of the second row.
        for (int n = 1; n <= 9; ++n)
            keys.push_back(charKey(QChar('0' + n), false, at((n - 1) / 3, (n - 1) % 3)));
        // The corner holds one key, so the dot wins when both hints are set.
        if (state.hints & Qt::ImhFormattedNumbersOnly) {
            keys.push_back(charKey(QChar('.'), false, at(3, 0)));
        } else if (state.hints & Qt::ImhDialableCharactersOnly) {
            keys.push_back(charKey(QChar('+'), false, at(3, 0)));
        } else {
            // The free corner carries the return key, so a code or phone field moves on as any other.
            Key r = returnKey;
            r.rect = at(3, 0);
            keys.push_back(r);
        }
        keys.push_back(charKey(QChar('0'), false, at(3, 1)));
        keys.push_back({kDelete, Qt::Key_Backspace, {}, at(3, 2), Key::Kind::Delete});
        return keys;
    }
    const qreal keyW = width / 10;
    auto charRow = [&](const QString &chars, int row, qreal left, qreal keyWidth) {
        qreal x = left;
        for (QChar c : chars) {
            keys.push_back(charKey(c, state.shifted, QRectF(x, row * rowH, keyWidth, rowH)));
            x += keyWidth;
        }
    };
    auto centred = [&](const QString &chars, int row) {
        // On a panel 375 wide, nine letters of 37.5 each start at (375 - 337.5) / 2 = 18.75.
        charRow(chars, row, (width - keyW * chars.size()) / 2, keyW);
    };
    const QRectF deleteRect(width - keyW * 1.5, 2 * rowH, keyW * 1.5, rowH);
    const QRectF pageRect(0, 2 * rowH, keyW * 1.5, rowH);
    if (state.layout == Layout::Letters) {
        centred(QStringLiteral("qwertyuiop"), 0);
        centred(QStringLiteral("asdfghjkl"), 1);
        centred(QStringLiteral("zxcvbnm"), 2);
        keys.push_back({kShift, Qt::Key_Shift, {}, pageRect, Key::Kind::Shift});
        keys.push_back({kDelete, Qt::Key_Backspace, {}, deleteRect, Key::Kind::Delete});
        keys.push_back(pageKey(QStringLiteral("123"), Layout::Digits, QRectF(0, 3 * rowH, keyW * 1.5, rowH)));
        keys.push_back(charKey(QChar(','), false, QRectF(keyW * 1.5, 3 * rowH, keyW, rowH)));
        keys.push_back(
            {kSpace, Qt::Key_Space, QStringLiteral(" "), QRectF(keyW * 2.5, 3 * rowH, keyW * 4.5, rowH)});
        keys.push_back(charKey(QChar('.'), false, QRectF(keyW * 7, 3 * rowH, keyW, rowH)));
    } else {
        const bool digits = state.layout == Layout::Digits;
        centred(digits ? QStringLiteral("1234567890") : QStringLiteral("[]{}#%^*+="), 0);
        centred(digits ? QStringLiteral("-/:;()$&@\"") : QStringLiteral("_\\|~<>€£¥•"), 1);
        keys.push_back(digits ? pageKey(QStringLiteral("#+="), Layout::Symbols, pageRect)
                              : pageKey(QStringLiteral("123"), Layout::Digits, pageRect));
        // Five marks share the seven key widths between the page key and delete: 1.4 widths each,
        // from 1.5 to 8.5.
        charRow(QStringLiteral(".,?!'"), 2, keyW * 1.5, keyW * 7 / 5);
        keys.push_back({kDelete, Qt::Key_Backspace, {}, deleteRect, Key::Kind::Delete});
        keys.push_back(
            pageKey(QStringLiteral("ABC"), Layout::Letters, QRectF(0, 3 * rowH, keyW * 2.5, rowH)));
        keys.push_back(
            {kSpace, Qt::Key_Space, QStringLiteral(" "), QRectF(keyW * 2.5, 3 * rowH, keyW * 5.5, rowH)});
    }
    Key r = returnKey;
    // The bottom row of either branch ends at 8 key widths, which leaves 2 for return.
    r.rect = QRectF(keyW * 8, 3 * rowH, keyW * 2, rowH);
    keys.push_back(r);
    return keys;
}

double InputEventTimes::madeAt(quint64 stampMs, double handledAt) {
    const double gap = handledAt - double(stampMs) / 1000;
    // Our clock going back is another clock as well (a test's).
    if (!m_seen.empty() && handledAt < m_seen.back().handledAt)
        m_seen.clear();
    // Entries lie in handling order, so the oldest is in front. Making room before the push below
    // keeps the history at kKept entries or fewer.
    while (!m_seen.empty() &&
           (handledAt - m_seen.front().handledAt > kLearnSeconds || m_seen.size() >= kKept))
        m_seen.pop_front();
    double least = gap;
    for (const Seen &seen : m_seen)
        least = std::min(least, seen.gap);
    if (gap - least > kLongestWaitSeconds) {
        m_seen.clear();
        least = gap;
    }
    m_seen.push_back({handledAt, gap});
    // After a gap of 4.0, an event handled at 6.5 with a gap of 4.5 waited 0.5 and was made at
    // 6.0. The smallest gap counts as no wait, so the first event after a reset gives `handledAt`
    // itself.
    return handledAt - (gap - least);
}

bool pressTakesReplacedKeys(double madeAt, double shownAt) {
    // Stamps are whole milliseconds: a microsecond of rounding is not a press too early.
    return madeAt - shownAt >= SystemKeyboard::kKeysSettleSeconds - 1e-6;
}

} // namespace ui
