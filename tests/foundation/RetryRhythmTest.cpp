/*
 * Checks the retry spacing of every connection and the life of one run of attempts. schedule()
 * counts an attempt and returns the delay before it, failed() and succeeded() report how it went,
 * and takeNotice() says yes once per outage. A manual clock stands in for waiting, so scheduled
 * attempts run only when a test advances it.
 */
#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

// Every connection's spacing, read from the one table: the seconds before attempts 1..7 of a run.
TEST(ConnectionRhythms, EveryConnectionsSpacingIsTheTables) {
    struct Row {
        Connection connection;
        std::vector<double> spacings;
        double heldSeconds;
    };
    const std::vector<Row> rows{
        {Connection::Stream, {0, 1, 2, 4, 8, 10, 10}, 15},
        {Connection::RoomInformation, {1, 2, 4, 8, 10, 10, 10}, 0},
        {Connection::Chat, {1, 2, 4, 8, 10, 10, 10}, 15},
        {Connection::Heartbeat, {1, 2, 4, 8, 10, 10, 10}, 15},
        {Connection::Push, {1, 2, 4, 8, 10, 10, 10}, 15},
        {Connection::Pictures, {10, 20, 40, 80, 160, 320, 600}, 0},
        {Connection::ScreenContent, {1, 2, 4, 8, 10, 10, 10}, 0},
    };
    // A connection added to the table without a row here fails the test instead of going
    // unchecked.
    ASSERT_EQ(rows.size(), connection_rhythms::all().size());
    for (const Row &row : rows) {
        const ConnectionRhythm &rhythm = connection_rhythms::of(row.connection);
        SCOPED_TRACE(rhythm.name);
        EXPECT_EQ(rhythm.connection, row.connection);
        // Attempts count from 1 and the vector from 0: attempt 3 of the stream is spacings[2], 2
        // seconds.
        for (int attempt = 1; attempt <= int(row.spacings.size()); ++attempt)
            EXPECT_DOUBLE_EQ(rhythm.spacing(attempt), row.spacings[attempt - 1]) << "attempt " << attempt;
        EXPECT_DOUBLE_EQ(rhythm.heldSeconds, row.heldSeconds);
    }
}

// The shape every way back shares: a connection that comes up and drops again before it held
// stays in its run (spaced, no second notice); one that held starts a new outage.
TEST(RetryRhythm, ARunStartsOverOnlyOnceTheConnectionHeld) {
    ManualClock clock;
    QObject owner;
    RetryRhythm rhythm(&owner, Connection::Chat);
    int tries = 0;
    auto attempt = [&] { ++tries; };

    EXPECT_TRUE(rhythm.takeNotice());
    EXPECT_DOUBLE_EQ(rhythm.schedule(attempt), 1);
    EXPECT_EQ(rhythm.phase(), RetryRhythm::Phase::Waiting);
    clock.advance(1);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(rhythm.phase(), RetryRhythm::Phase::InFlight);
    rhythm.failed();
    EXPECT_FALSE(rhythm.takeNotice()) << "one notice per outage";
    EXPECT_DOUBLE_EQ(rhythm.schedule(attempt), 2);
    clock.advance(2);
    rhythm.succeeded();
    EXPECT_EQ(rhythm.phase(), RetryRhythm::Phase::Up);
    // Chat must hold for 15 seconds. After 5 the run goes on, so the next spacing is 4 and not 1
    // again.
    clock.advance(5); // up for less than it must hold
    rhythm.failed();
    EXPECT_FALSE(rhythm.takeNotice());
    EXPECT_DOUBLE_EQ(rhythm.schedule(attempt), 4) << "a connection that keeps dropping is spaced";
    clock.advance(4);
    rhythm.succeeded();
    // Holding for exactly the 15 seconds is enough: the count returns to 0 with no further call.
    clock.advance(15);
    EXPECT_EQ(rhythm.attempts(), 0);
    rhythm.failed();
    EXPECT_TRUE(rhythm.takeNotice()) << "a loss after the connection held is a new outage";
    EXPECT_DOUBLE_EQ(rhythm.schedule(attempt), 1);
    // The attempts after 1, 2 and 4 seconds ran; the last one scheduled did not, as the clock
    // stands still after it.
    EXPECT_EQ(tries, 3);
}

TEST(RetryRhythm, AnAttemptMadeNowReplacesThePendingOneAndRestartForgetsTheRun) {
    ManualClock clock;
    QObject owner;
    RetryRhythm rhythm(&owner, Connection::Stream);
    int tries = 0;
    EXPECT_DOUBLE_EQ(rhythm.schedule([&] { ++tries; }), 0);
    // The first attempt is due after 0 seconds but waits for the clock, so it is still pending
    // when this second one takes its place.
    EXPECT_DOUBLE_EQ(rhythm.schedule([&] { ++tries; }), 1);
    EXPECT_TRUE(rhythm.isPending());
    rhythm.begin();
    EXPECT_FALSE(rhythm.isPending());
    EXPECT_TRUE(rhythm.isInFlight());
    // begin() counts as an attempt too: two scheduled and one made now. Neither scheduled call
    // runs in the 5 seconds that follow.
    EXPECT_EQ(rhythm.attempts(), 3);
    clock.advance(5);
    EXPECT_EQ(tries, 0);
    // Uses up the outage's notice, so that the one given after restart() proves the run was
    // forgotten.
    rhythm.takeNotice();
    rhythm.restart();
    EXPECT_EQ(rhythm.attempts(), 0);
    EXPECT_TRUE(rhythm.takeNotice());
    EXPECT_EQ(rhythm.phase(), RetryRhythm::Phase::Idle);
}
