// What the two stores share: the connection pool and statement parameters, and transactions that roll back
// unless committed, on SQLite and (with PV_TEST_PG_URL) on PostgreSQL.
#include "server/storage/ConnectionPool.h"
#include "server/storage/PostgresConnection.h"
#include "server/storage/SqliteConnection.h"
#include "tests/server/TestServer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>

namespace pv::server::test
{
namespace
{
using namespace std::chrono_literals;

// Each connection made by the pool carries its own number from 1 upwards, so a test can tell which
// one it was lent, and 0 can stand for none yet.
struct Numbered
{
    int number = 0;
};

TEST(ConnectionPoolTest, EachConnectionHasOneUserAtATimeAndComesBackWhateverHappens)
{
    ConnectionPool<Numbered> pool;
    int opened = 0;
    pool.Fill(2, [&opened] { return std::make_unique<Numbered>(Numbered{++opened}); });
    ASSERT_EQ(opened, 2);

    std::optional<ConnectionPool<Numbered>::Lease> first(pool.Lend());
    // With both connections out the pool is empty. This lease stays alive to the end of the test,
    // so from here on a single connection moves between the other users.
    const auto second = pool.Lend();
    EXPECT_NE((*first)->number, second->number);

    // A third user waits until a connection comes back, and then gets that one.
    std::atomic<int> third = 0;
    // The lease is a temporary that ends with the statement, so the connection is back in the pool
    // by the time join returns. The later Lend calls rely on that, since second is still held.
    std::thread waiter([&] { third = pool.Lend()->number; });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(third, 0) << "lent while both were out";
    // The number is read before reset, because afterwards the lease is gone and there is nothing
    // left to ask.
    const int returned = (*first)->number;
    first.reset();
    waiter.join();
    EXPECT_EQ(third, returned);

    // A lease left by an exception returns its connection too: both can be lent again at once.
    try
    {
        const auto lease = pool.Lend();
        throw std::runtime_error("statement failed");
    }
    catch (const std::runtime_error&)
    {
    }
    const auto again = pool.Lend();
    EXPECT_NE(again->number, second->number);
    EXPECT_EQ(opened, 2) << "the pool never opens more than it was filled with";

    // Asking for 0 connections still has to yield one; otherwise this Lend would have nothing to
    // hand out.
    ConnectionPool<Numbered> atLeastOne;
    atLeastOne.Fill(0, [] { return std::make_unique<Numbered>(Numbered{7}); });
    EXPECT_EQ(atLeastOne.Lend()->number, 7);
}

/// Values a parameter must carry through unchanged; texts that would change a statement pasted into it.
struct Stored
{
    std::int64_t number;
    std::string text;
};
// Each text occurs once, because the tests find a row again by its text alone. The numbers cover
// both ends of the 64-bit range, and the empty text must stay a text: stored as NULL it would not
// match the comparison in the WHERE clause.
const std::vector<Stored> kValues = {
    {std::numeric_limits<std::int64_t>::max(), "it's"},
    {std::numeric_limits<std::int64_t>::min(), "x'); DROP TABLE t; --"},
    {0, "$1 ?1 ? :a @a"},
    {-1, ""},
    {42, "\xED\x95\x9C\xEA\xB8\x80 \"quoted\" \\"},
};

TEST(StoreParametersTest, SqliteKeepsEveryValueAValue)
{
    const TempDir dir;
    SqliteConnection c((dir.Path() / "p.db").string(), false, false);
    c.ExecScript("CREATE TABLE t(n INTEGER, s TEXT, flag INTEGER)");
    for (const Stored& v : kValues)
        c.Exec("INSERT INTO t VALUES(?, ?, ?)", {v.number, v.text, v.number > 0});
    for (const Stored& v : kValues)
    {
        // The text goes in as a parameter on the way back too, so both the insert and the
        // comparison have to leave quotes and placeholder characters alone.
        auto row = c.Query("SELECT n, flag FROM t WHERE s = ?1", {v.text});
        ASSERT_TRUE(row.Step()) << v.text;
        EXPECT_EQ(row.Int(0), v.number);
        EXPECT_EQ(row.Int(1), v.number > 0 ? 1 : 0);
        EXPECT_FALSE(row.Step()) << "one row for " << v.text;
    }
    // The count shows that the table still exists and holds one row per value, so no text was run
    // as a statement.
    auto count = c.Query("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), static_cast<std::int64_t>(kValues.size()));
}

TEST(StoreParametersTest, PostgresKeepsEveryValueAValue)
{
    if (!PostgresSchema::BaseUri())
        GTEST_SKIP() << "PV_TEST_PG_URL is not set";
    // Declared before the connection, so that it is destroyed after it: the connection closes
    // first, then the schema is dropped with its table.
    const PostgresSchema schema;
    PostgresConnection c(schema.Uri());
    c.ExecScript("CREATE TABLE t(n BIGINT, s TEXT, flag SMALLINT)");
    for (const Stored& v : kValues)
        c.Exec("INSERT INTO t VALUES($1, $2, $3)", {v.number, v.text, v.number > 0});
    for (const Stored& v : kValues)
    {
        const auto r = c.Exec("SELECT n, flag FROM t WHERE s = $1", {v.text});
        ASSERT_EQ(r.Rows(), 1) << v.text;
        EXPECT_EQ(r.Int(0, 0), v.number);
        // Reads through the row object, while the line above names row and column directly; both
        // ways must give the same result. The bool went into a SMALLINT and comes back as 1 or 0.
        EXPECT_EQ(r.At(0).Int(1), v.number > 0 ? 1 : 0);
    }
    EXPECT_EQ(c.Exec("SELECT COUNT(*) FROM t").Int(0, 0), static_cast<std::int64_t>(kValues.size()));
}

/// Inserts 1 in a transaction left without Commit (as by a failure half-way), then 2 in a committed one;
/// returns the sum of what stays.
template <class Connection>
std::int64_t SumAfterOneLeftAndOneCommitted(Connection& c, const char* insert,
                                            const std::function<std::int64_t()>& sum)
{
    {
        // Leaving this block destroys the transaction without Commit, which must undo the insert.
        // The values tell the outcomes apart: 2 is right, 3 means the first insert stayed, and 1
        // means the wrong one did.
        Transaction<Connection> left(c);
        c.Exec(insert, {1});
    }
    {
        Transaction<Connection> committed(c);
        c.Exec(insert, {2});
        committed.Commit();
    }
    return sum();
}

TEST(StoreTransactionTest, OnlyACommittedTransactionStays)
{
    const TempDir dir;
    SqliteConnection sqlite((dir.Path() / "t.db").string(), false, false);
    sqlite.ExecScript("CREATE TABLE t(n INTEGER)");
    EXPECT_EQ(SumAfterOneLeftAndOneCommitted(sqlite, "INSERT INTO t VALUES(?)",
                                             [&]
                                             {
                                                 auto s = sqlite.Query("SELECT SUM(n) FROM t");
                                                 // SUM without GROUP BY gives one row even for an
                                                 // empty table, so -1 appears only if the query
                                                 // returns no row at all.
                                                 return s.Step() ? s.Int(0) : -1;
                                             }),
              2);

    // The SQLite half has already run here, so a test reported as skipped has still checked
    // SQLite.
    if (!PostgresSchema::BaseUri())
        GTEST_SKIP() << "PV_TEST_PG_URL is not set";
    const PostgresSchema schema;
    PostgresConnection postgres(schema.Uri());
    postgres.ExecScript("CREATE TABLE t(n BIGINT)");
    EXPECT_EQ(SumAfterOneLeftAndOneCommitted(postgres, "INSERT INTO t VALUES($1)",
                                             [&] { return postgres.Exec("SELECT SUM(n) FROM t").Int(0, 0); }),
              2);
}

} // namespace
} // namespace pv::server::test
