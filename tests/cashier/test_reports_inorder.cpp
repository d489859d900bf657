// The parallel read that report builders use hands every row over exactly once, in the order
// of one thread reading the parts one after another, holds a bounded number of rows whatever
// the read's length, stops its readers when the consumer stops, and brings a reader's failure
// (or the consumer's) back to the caller once every worker has ended.
#include "cashier/core/inorder.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <stdexcept>

using namespace tarn;
using namespace tarn::cashier::reports;

namespace {

using Row = std::pair<int, int>;  // (part, index within the part)

// Part p emits sizes[p] rows (p, 0), (p, 1), …; a part at `failAt` throws after half its rows.
struct Reader {
    std::vector<int> sizes;
    int failAt = -1;
    std::atomic<qint64> emitted{0};
    std::atomic<int> stoppedEarly{0};
    void operator()(int part, PartEmitter<Row>& put)
    {
        const int n = sizes[size_t(part)];
        for (int i = 0; i < n; ++i) {
            if (part == failAt && i == n / 2)
                throw std::runtime_error("reader failed");
            ++emitted;
            if (!put(Row{part, i})) {
                ++stoppedEarly;
                return;
            }
        }
    }
};

}  // namespace

class TestReportsInOrder : public QObject {
    Q_OBJECT
private slots:
    void rowsComeInPartOrder_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("bound");
        QTest::newRow("no part") << QList<int>{} << 4 << 16;
        QTest::newRow("one part, one thread") << QList<int>{1000} << 1 << 16;
        QTest::newRow("more parts than threads") << QList<int>{3000, 0, 1, 5000, 2, 4000, 0, 700} << 3 << 8;
        QTest::newRow("a queue of one row") << QList<int>{50, 60, 70} << 3 << 1;
        QTest::newRow("empty parts only") << QList<int>{0, 0, 0} << 2 << 4;
        QTest::newRow("more threads than parts") << QList<int>{10000, 10000} << 8 << 64;
    }
    void rowsComeInPartOrder()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(int, threads);
        QFETCH(int, bound);
        Reader reader;
        reader.sizes.assign(sizes.begin(), sizes.end());
        std::vector<Row> got;
        qint64 mostHeld = 0, consumed = 0;
        const bool completed = ReadInOrder<Row>(
            int(sizes.size()), threads, [&](int part, PartEmitter<Row>& put) { reader(part, put); },
            [&](Row& row) {
                ++consumed;
                mostHeld = std::max(mostHeld, reader.emitted.load() - consumed);
                got.push_back(row);
                return true;
            },
            size_t(bound));
        QVERIFY(completed);
        std::vector<Row> expected;
        for (int p = 0; p < sizes.size(); ++p)
            for (int i = 0; i < sizes[p]; ++i)
                expected.emplace_back(p, i);
        QVERIFY(got == expected);
        // A queue of `bound` rows per part being read, a batch in each reader's hand and the
        // consumer's batch: never the whole read.
        QVERIFY2(mostHeld <= qint64(threads + 1) * 2 * std::max(bound, 4), qPrintable(QString::number(mostHeld)));
    }

    // Parts too small to fill their queue are not all read ahead of a slow consumer: a part
    // starts only among the next few from the one being consumed.
    void smallPartsWaitForTheConsumer()
    {
        Reader reader;
        reader.sizes = std::vector<int>(400, 5);
        qint64 mostHeld = 0, consumed = 0;
        std::vector<Row> got;
        const bool completed = ReadInOrder<Row>(
            400, 4, [&](int part, PartEmitter<Row>& put) { reader(part, put); },
            [&](Row& row) {
                if (consumed == 0)  // time enough for the readers to read every part
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ++consumed;
                mostHeld = std::max(mostHeld, reader.emitted.load() - consumed);
                got.push_back(row);
                return true;
            },
            8);
        QVERIFY(completed);
        QCOMPARE(int(got.size()), 400 * 5);
        QVERIFY(got.back() == Row(399, 4));
        QVERIFY2(mostHeld <= (4 + 1) * 2 * 8, qPrintable(QString::number(mostHeld)));
    }

    void consumerStopsTheReaders()
    {
        Reader reader;
        reader.sizes = {100000, 100000, 100000, 100000};
        int seen = 0;
        const bool completed = ReadInOrder<Row>(
            4, 4, [&](int part, PartEmitter<Row>& put) { reader(part, put); }, [&](Row&) { return ++seen < 500; }, 64);
        QVERIFY(!completed);
        QCOMPARE(seen, 500);
        QVERIFY(reader.emitted.load() < 4 * 1000);  // nobody read on to the end of a part
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<bool>("consumerThrows");
        QTest::newRow("first part's reader") << 0 << false;
        QTest::newRow("a later part's reader") << 5 << false;
        QTest::newRow("the consumer") << -1 << true;
    }
    void failuresReachTheCaller()
    {
        QFETCH(int, failAt);
        QFETCH(bool, consumerThrows);
        Reader reader;
        reader.sizes = std::vector<int>(8, 20000);
        reader.failAt = failAt;
        qint64 consumed = 0;
        QString message;
        try {
            ReadInOrder<Row>(
                8, 3, [&](int part, PartEmitter<Row>& put) { reader(part, put); },
                [&](Row&) {
                    if (consumerThrows && ++consumed == 30000)
                        throw std::runtime_error("consumer failed");
                    return true;
                },
                32);
        } catch (const std::runtime_error& e) {
            message = QString::fromLatin1(e.what());
        }
        QCOMPARE(message, consumerThrows ? QStringLiteral("consumer failed") : QStringLiteral("reader failed"));
    }

    void rowidPartsCoverTheRange()
    {
        QTemporaryDir dir;
        db::Connection c = db::Connection::create(dir.filePath(QStringLiteral("t.mdb")));
        c.exec(QStringLiteral("CREATE TABLE ledger (dates TEXT)"));
        c.exec(QStringLiteral("CREATE INDEX ledger_dates ON ledger (dates)"));
        // Rowids 1..1000; the range's rows are not contiguous (a back-dated line at 990).
        c.exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= 1000; ++i) {
            const QString date = i == 990 ? QStringLiteral("2026-03-14") : i < 200 ? QStringLiteral("2026-03-01")
                                          : i < 800 ? QStringLiteral("2026-03-14") : QStringLiteral("2026-03-20");
            c.exec(QStringLiteral("INSERT INTO ledger (rowid, dates) VALUES (?, ?)"), {i, date});
        }
        c.exec(QStringLiteral("COMMIT"));
        const QVariantList range{QStringLiteral("2026-03-14"), QStringLiteral("2026-03-15")};
        const auto spans = RowidParts(c, QStringLiteral("ledger"), range, 7);
        QCOMPARE(int(spans.size()), 7);
        QCOMPARE(spans.front().first, qint64(200));
        QCOMPARE(spans.back().second, qint64(991));
        for (size_t i = 1; i < spans.size(); ++i)
            QCOMPARE(spans[i].first, spans[i - 1].second);
        QVERIFY(RowidParts(c, QStringLiteral("ledger"), {QStringLiteral("2027-01-01"), QStringLiteral("2027-01-02")}, 4).empty());
        QCOMPARE(int(RowidParts(c, QStringLiteral("ledger"), {QStringLiteral("2026-03-20"), QStringLiteral("2026-03-21")}, 500).size()),
                 201);  // no more parts than the span has rowids
    }
};

QTEST_GUILESS_MAIN(TestReportsInOrder)
#include "test_reports_inorder.moc"
