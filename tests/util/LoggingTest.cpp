// Debug lines stay off unless the logging rules turn their subsystem's category on.
#include "app/router/ZVJumpItem.h"
#include "app/router/ZVRouter.h"
#include "app/util/ZVLogging.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Must point at a live list whenever capture() can run, since the handler writes through it
// without a test for null.
QStringList *captured = nullptr;
void capture(QtMsgType, const QMessageLogContext &context, const QString &message) {
    *captured << QString::fromLatin1(context.category) + ": " + message;
}
} // namespace

TEST(Logging, DebugLinesShowOnlyWhenTheirSubsystemsRuleTurnsThemOn) {
    // Rules from this environment variable take precedence over those given to setFilterRules, so
    // both the default checks and the cases below would depend on the machine.
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        GTEST_SKIP() << "QT_LOGGING_RULES is set";
    for (const QLoggingCategory *category :
         {&lcApp(), &lcPlayer(), &lcRoom(), &lcInteraction(), &lcDiscovery(), &lcUserCentre()}) {
        EXPECT_FALSE(category->isDebugEnabled()) << category->categoryName();
        EXPECT_TRUE(category->isInfoEnabled()) << category->categoryName();
        EXPECT_TRUE(category->isWarningEnabled()) << category->categoryName();
    }
    // A web jump to an address that is no web page writes a debug line; it shows only when asked for.
    ZVJumpItem item;
    item.setJump_type(ZVJumpType::kWebPage);
    item.setJump_id(QStringLiteral("file:///etc/passwd"));
    const struct {
        const char *rules;
        bool shown;
    } cases[] = {{"", false},
                 {"zorv.app.debug=true", true},
                 {"zorv.*.debug=true", true},
                 {"zorv.room.debug=true", false}};
    for (const auto &c : cases) {
        QStringList lines;
        captured = &lines;
        // The rules are in force before the message is written. The last case turns on zorv.room,
        // which must leave zorv.app silent.
        QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        EXPECT_EQ(ZVRouter::targetForItem(item).screen, ZVRouteTarget::Screen::None);
        qInstallMessageHandler(previous);
        // capture() puts the category in front of the message, so this filter checks which
        // category wrote the line as well as its text.
        EXPECT_EQ(lines.filter("zorv.app: router: refused").size(), c.shown ? 1 : 0) << c.rules;
    }
    // Filter rules hold for the whole process, so the last case's rule is dropped here before
    // other tests run.
    QLoggingCategory::setFilterRules({});
}
