#pragma once
// What the result program's tests share: a sandbox with the program's state reset, the
// offline copy of the branch data made on demand, and examination rows written as the
// cashier's posting writes them.

#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/os.h"
#include "results/core/search.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "platform/report/report.h"
#include "support/testkit.h"

#include <QFile>
#include <QTest>
#include <vector>

namespace tarn::test {

// The offline copy's files (DataServ/BRANCH).
inline QString OfflineLab()
{
    return QStringLiteral("DataServ/BRANCH/tarnlabres.mdb");
}

// The laboratory's search on the sandbox's work day, with its medical technologist and pathologist.
inline results::SearchContext LabSearchContext()
{
    results::SearchContext c;
    c.laboratory = true;
    c.resultKind = results::KindLab;
    c.workDate = QDate(2026, 3, 14);
    c.medtechName = QStringLiteral("ANA REYES, RMT");
    c.pathologistName = QStringLiteral("DR. LIM");
    return c;
}

struct ResultsSandbox : Sandbox {
    explicit ResultsSandbox(int startArg = 2)
    {
        results::ResetResultState();
        results::RS().StartArg = startArg;
        results::RS().WorkDate = QDate(2026, 3, 14);
        writeBranchTxt(branch());
    }

    void writeBranchTxt(const QByteArray& content) const
    {
        QFile f(workstation() + QStringLiteral("branch.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
    }
    void writeBranchTxt(const QString& content) const { writeBranchTxt(content.toUtf8()); }

    // Another workstation removes the examination of the row and adds file 8's `exam` in its
    // place: `takes` "row id and number" (SQLite gives the new row the removed one's row id; the
    // sequence is 41), "row id" (as sequence 42) or "number" (sequence 41, added before the
    // removal, so under another row id).
    void replaceExamination(const QString& rel, qint64 rowid, const QString& takes, const QString& exam,
                            const QString& result = QString()) const
    {
        const QString remove = QStringLiteral("DELETE FROM xRecords WHERE rowid = ?");
        if (takes != QLatin1String("number"))
            exec(rel, remove, {rowid});
        addExam(rel, 8, takes == QLatin1String("row id") ? 42 : 41, 2026, exam, {}, result);
        if (takes == QLatin1String("number"))
            exec(rel, remove, {rowid});
    }
    // The cases of replaceExamination.
    static void replacementCases()
    {
        QTest::addColumn<QString>("takes");
        QTest::newRow("its row id and its number") << "row id and number";
        QTest::newRow("its row id") << "row id";
        QTest::newRow("its number") << "number";
    }

    void makeOfflineCopy() const { schema::EnsureOnline(server()); }
    void removeLocalLab() const { QFile::remove(path(kLabRes)); }

    void addClient(const QString& rel, qint64 fileNo, const QString& last, const QString& first, const QString& sex,
                   const QString& birth = QStringLiteral("1990-05-20"), const QString& province = QStringLiteral("RIZAL"),
                   const QString& age = QStringLiteral("35")) const
    {
        exec(rel,
             QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename, birthdate, civilstatus, "
                            "sex, streetno, barangay, muncity, province, age) VALUES (?, ?, ?, ?, 'CRUZ', ?, 'SINGLE', ?, "
                            "'12 MABINI ST.', 'SAN ROQUE', 'ANTIPOLO', ?, ?)"),
             {fileNo, QStringLiteral("H%1").arg(fileNo, 6, 10, QLatin1Char('0')), last, first, birth, sex, province, age});
    }

    void addExam(const QString& rel, qint64 fileNo, qint64 seqNo, int year, const QString& desc,
                 const QString& diagnosis = QString(), const QString& result = QString(),
                 const QString& caseNo = QStringLiteral("OR0000012")) const
    {
        exec(rel,
             QStringLiteral("INSERT INTO xRecords (fileno, seqno, years, caseno, datetaken, timetaken, medlabcode, medlabdesc, "
                            "doctor, designation, chargeamount, referredby, orno, csno, orcsdate, oramount, paid, diagnosis, "
                            "result) VALUES (?, ?, ?, ?, ?, '09:15:00 AM', '000001', ?, '', '', 250, 'DR. SANTOS', ?, '', ?, "
                            "250, 1, ?, ?)"),
             {fileNo, seqNo, year, caseNo, QStringLiteral("%1-03-10").arg(year), desc, caseNo,
              QStringLiteral("%1-03-10").arg(year), diagnosis, result.isEmpty() ? QVariant() : QVariant(result)});
    }
};

// What the preview and the printer were given while it lives: where, the window title, the
// print button and the page text.
struct ReportRecorder {
    struct Shown {
        QString where;  // "printer" or "preview"
        QString title;
        bool printButton = true;
        QString text;
    };
    std::vector<Shown> shown;
    ReportRecorder()
    {
        for (auto d : {report::Destination::Printer, report::Destination::Preview})
            report::SetPresenter(d, [this, d](const report::Document& doc, const report::Job& j) {
                shown.push_back({d == report::Destination::Printer ? QStringLiteral("printer") : QStringLiteral("preview"),
                                 j.title, j.printButton, report::ToPlainText(doc)});
                return report::Outcome{};
            });
    }
    ~ReportRecorder()
    {
        report::ClearPresenter(report::Destination::Printer);
        report::ClearPresenter(report::Destination::Preview);
    }
};

}  // namespace tarn::test
