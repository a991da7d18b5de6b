#pragma once

#include <QLoggingCategory>

// The platform layers' logging category (zorv.platform): lists, views, the chat and push
// connections. Debug lines are off unless QT_LOGGING_RULES turns them on; warnings always show.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// A library the program uses on purpose in a state it complains of may print an expected line
// through Qt's plain qWarning, with no category to turn off: the web engine drawing in software
// without a GL context ("No suitable graphics backend found"), the sound output on a machine
// without a sound server. Keeps exactly that line (surrounding blanks aside) off the console from
// now on; every other message goes on to the handler in place before.
void quietExpectedWarning(const QString &message);
