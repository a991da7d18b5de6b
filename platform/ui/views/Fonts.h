#pragma once

#include <QFont>

namespace ui {

// "System font of size N": N points, and one point is one logical pixel.
QFont systemFont(qreal size);
QFont boldSystemFont(qreal size);

} // namespace ui
