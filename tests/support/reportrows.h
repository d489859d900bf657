#pragma once
// A small template laid out over rows of one table t(a, b): what the report layer's tests of
// page breaks and of growing texts lay out.
#include "platform/db.h"
#include "platform/report/report.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tarn::test {

inline report::Document LayOutRows(const QTemporaryDir& dir, const QString& templ, const QList<QStringList>& rows)
{
    const QString data = dir.filePath(QStringLiteral("rows.mdb"));
    QFile::remove(data);
    {
        db::Connection c = db::Connection::create(data);
        c.exec(QStringLiteral("CREATE TABLE t (a TEXT, b TEXT)"));
        c.exec(QStringLiteral("BEGIN"));
        for (const QStringList& r : rows)
            c.exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {r.value(0), r.value(1)});
        c.exec(QStringLiteral("COMMIT"));
    }
    QFile f(dir.filePath(QStringLiteral("rows.rpt")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(templ.toUtf8());
    f.close();
    report::Job job;
    job.templatePath = f.fileName();
    job.dataPath = data;
    Result<report::Document> built = report::Build(job);
    if (!built) {
        QTest::qFail(qPrintable(built.error()), __FILE__, __LINE__);
        return {};
    }
    return std::move(built).value();
}

}  // namespace tarn::test
