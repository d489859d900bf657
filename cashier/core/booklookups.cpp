#include "cashier/core/booklookups.h"

#include "cashier/core/books.h"
#include "cashier/core/documents.h"
#include "framework/docno.h"
#include "framework/files.h"
#include "framework/settingkeys.h"
#include "platform/clock.h"
#include "platform/dates.h"

#include <QHash>
#include <optional>

#include "cashier/core/cashierglobals.h"
#include "framework/globals.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/log.h"
#include "platform/readfailure.h"

namespace tarn::cashier {

namespace {
const QString kUnknownCompany = QStringLiteral("UKNOWN COMPANY");
}  // namespace

QString InvoiceWholeDiscountSql(const QString& bookAlias, const QString& storedNoSql)
{
    return QStringLiteral("(SELECT CAST(ROUND(COALESCE(SUM(COALESCE(g.debit, 0) - COALESCE(g.credit, 0)), 0) * 100) AS INTEGER) "
                          "FROM %1.ledger g INDEXED BY ledger_refno WHERE g.refno = %2 AND g.fscode IN ('%3', '%4'))")
        .arg(bookAlias, storedNoSql, acct::RegularDiscount, acct::SeniorDiscount);
}

money::Cents InvoiceWholeDiscount(const QString& bookDb, const DocNo& invoice)
{
    db::Connection book = db::Connection::open(bookDb, true);
    return book.value(QStringLiteral("SELECT ") + InvoiceWholeDiscountSql(QStringLiteral("main"), QStringLiteral("?")),
                      {invoice.stored()})
        .toLongLong();
}

struct ChargeCompanyLookup::Impl {
    std::optional<db::Connection> ownBook, ownChart;
    db::Statement receivable, debitLine, company;
    QString receivableAccount;
    QHash<QString, Company> seen;

    // book, chart: the connections and the names the books and the chart have in them.
    Impl(const db::Connection& books, const QString& book, const db::Connection& charts, const QString& chart)
        : receivable(books, QStringLiteral("SELECT idcode FROM %1.ledger INDEXED BY ledger_refno WHERE refno = ? AND fscode = ? "
                                           "ORDER BY rowid LIMIT 1")
                                .arg(book)),
          debitLine(books, QStringLiteral("SELECT idcode FROM %1.ledger INDEXED BY ledger_refno WHERE refno = ? AND idcode <> '' "
                                          "AND debit > 0 ORDER BY rowid LIMIT 1")
                               .arg(book)),
          company(charts, QStringLiteral("SELECT code, description FROM %1.idcodes WHERE code = ?").arg(chart)),
          receivableAccount(CG().ReceivableAccount)
    {
    }
    Impl(db::Connection&& book, db::Connection&& chart) : Impl(book, QStringLiteral("main"), chart, QStringLiteral("main"))
    {
        // The statements were prepared on these: declared after them, they are finalized first.
        ownBook.emplace(std::move(book));
        ownChart.emplace(std::move(chart));
    }
    // The first row's values in column order, or nothing.
    static std::optional<QStringList> first(db::Statement& q, const QStringList& params, int columns)
    {
        for (int i = 0; i < params.size(); ++i)
            q.bind(i, params[i]);
        std::optional<QStringList> row;
        if (q.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i)
                values << q.text(i);
            row = values;
            q.reset();
        }
        return row;
    }
};

ChargeCompanyLookup::ChargeCompanyLookup()
    : d_(std::make_unique<Impl>(db::Connection::open(G().BookDb, true), db::Connection::open(G().MainAcctDb, true)))
{
}
ChargeCompanyLookup::ChargeCompanyLookup(const db::Connection& attached)
    : d_(std::make_unique<Impl>(attached, QStringLiteral("book"), attached, QStringLiteral("acct")))
{
}
ChargeCompanyLookup::~ChargeCompanyLookup() = default;

ChargeCompanyLookup::Company ChargeCompanyLookup::find(const QString& reference)
{
    const QString key = reference.toUpper();
    if (auto it = d_->seen.constFind(key); it != d_->seen.constEnd())
        return *it;
    Company found{QString(), kUnknownCompany};
    // The receivable line names the company; without one, the first debit line with an id.
    // A line whose id is not among the subsidiary ids ends the search.
    auto line = Impl::first(d_->receivable, {reference, d_->receivableAccount}, 1);
    if (!line)
        line = Impl::first(d_->debitLine, {reference}, 1);
    if (line) {
        if (auto co = Impl::first(d_->company, {line->at(0)}, 2))
            found = Company{co->at(0), co->at(1)};
    }
    d_->seen.insert(key, found);
    return found;
}

ChargeCompanyLookup::Company ChargeCompanyLookup::findInvoice(const QString& digits)
{
    const Result<DocNo> no = DocNo::FromDigits(DocKind::Invoice, digits);
    if (!no)
        return {QString(), kUnknownCompany};
    return find(no->stored());
}

QString GetChargeCompany(const QString& reference)
{
    CashierGlobals& cg = CG();
    cg.ReferralCode.clear();
    cg.ReferralName.clear();
    const ChargeCompanyLookup::Company co = ChargeCompanyLookup().find(reference);
    cg.ReferralCode = co.code;
    cg.ReferralName = co.code.isEmpty() ? QString() : co.name;
    return co.name;
}

QString GetAccountText(const QString& accountCode, const QString& idCode)
{
    return DocumentStore().accountText(accountCode, idCode);
}

QDate CutOffDate()
{
    const QString text = keys::VaultCutDate.get();
    QDate cut;
    if (auto d = dates::ParseShortDate(text))
        cut = *d;
    else
        cut = dates::ParseAny(text);
    return cut.isValid() ? cut : QDate(clock::Today().year(), 1, 1);
}

void CopyCashLines(ScratchTx& tx, const QDate& start, const QDate& end)
{
    tx.exec(QStringLiteral("INSERT INTO {s}.transacts (refno, dates, idcode, fscode, description, debit, credit, posted, particulars) "
                           "SELECT refno, dates, idcode, fscode, description, debit, credit, posted, particulars FROM book.ledger "
                           "WHERE posted = 1 AND dates >= ? AND dates < ? AND fscode IN ('1101', '1102', '1103') ORDER BY dates, rowid"),
            {dates::Iso(start), dates::Iso(end.addDays(1))});
}

money::Cents GetVaultCash(const QDate& upTo)
{
    if (!upTo.isValid())
        return 0;
    const QDate cut = CutOffDate();
    // The local ledger table gets the day's cash lines in the same write that reads the
    // balance: the copy and the figure come from one reading of the books.
    ScratchTx tx(files::Path(files::Db::Temp1), {{QStringLiteral("book"), G().BookDb}});
    tx.exec(QStringLiteral("DELETE FROM {s}.transacts"));
    CopyCashLines(tx, upTo, upTo);
    money::Cents cash = 0;
    if (upTo >= cut) {
        // The ledger's triggers keep the day figures: a year is a few hundred rows, not every line.
        const auto rows = tx.rows(QStringLiteral("SELECT COALESCE(SUM(cents), 0) AS c FROM book.cashday WHERE day >= ? AND day < ?"),
                                  {dates::Iso(cut), dates::Iso(upTo.addDays(1))});
        if (!rows.empty())
            cash = rows.front().integer(QStringLiteral("c"));
    }
    tx.commit();
    return cash;
}

Result<QString> ReadVaultCashText()
{
    // Read again each time the main screen comes back: a book another workstation holds (writing
    // it out, compacting it) is said as a figure that cannot be read now, not waited for with the
    // screen still.
    constexpr int kVaultWaitMs = 1000;
    const db::SaveWaits brief({}, kVaultWaitMs);
    try {
        return QStringLiteral("P") + money::Format(GetVaultCash(clock::Today()));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "vault cash not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

QString VaultCashText()
{
    // Never P0.00 for a balance that could not be read.
    return ReadVaultCashText().valueOr(QStringLiteral("(cannot be read)"));
}

}  // namespace tarn::cashier
