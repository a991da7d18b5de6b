/*
 * Registers the composed line's fields on top of ZVModel's and turns a style number into a colour.
 * The QColor stays out of the field table; its hex text is the registered form.
 */
#include "app/im/ZVCustomMessageModel.h"

#include <array>

ZV_RECORD_CLASS(ZVCustomMessageModel, &ZVModel::staticRecordClass(),
                zvField(&ZVCustomMessageModel::m_cotnent, "cotnent"),
                zvField(&ZVCustomMessageModel::m_isAtAnchor, "isAtAnchor"),
                zvField(&ZVCustomMessageModel::m_messageColorStr, "messageColorStr"),
                zvField(&ZVCustomMessageModel::m_itemID, "itemID"),
                zvField(&ZVCustomMessageModel::m_colorStyle, "colorStyle"))

void ZVCustomMessageModel::mapColorWithStyle(qint64 style) {
    struct Style {
        QColor color;
        const char *text;
    };
    // Each row gives one colour twice and both halves must agree: 139, 24, 230 is 8b, 18, e6.
    static const std::array<Style, 5> styles = {{
        {QColor(255, 0, 0), "ff0000"},
        {QColor(0, 0, 255), "0000ff"},
        {QColor(0, 129, 0), "008100"},
        {QColor(255, 127, 0), "ff7f00"},
        {QColor(139, 24, 230), "8b18e6"},
    }};
    // Styles count from 1, the array from 0: style 4 reads entry 3, "ff7f00".
    if (style < 1 || style > qint64(styles.size()))
        return;
    const Style &s = styles[size_t(style - 1)];
    m_messageColor = s.color;
    m_messageColorStr = QString::fromLatin1(s.text);
}
