// tarnbench make-data: the server folder of a busy clinic's years. At scale 1: 300,000
// clients, 1,500,000 receipts and 150,000 charge invoices with their journal lines, item-ledger
// rows, client copies and examination records, laid out as the posting engine writes them:
// the baskets are made as the sale screen makes them and their journals are the posting's own
// amounts.
//
// The folder is made by the set-up code; the rows go in with one transaction per file and
// prepared statements, the indexes dropped first and then rebuilt by the schema code.
#include "tarnbench.h"

#include "cashier/core/basket.h"
#include "cashier/core/posting.h"
#include "cashier/core/pricing.h"
#include "framework/docno.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "tools/serversetup.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cstdarg>
#include <tuple>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace tarn::bench {

namespace {

using Cents = long long;

// Formats like printf into a 512-byte stack buffer; the attribute lets GCC and Clang check the
// arguments against the format string.
std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, f);
    // vsnprintf returns the length the full output would have had, so this can be more than fits
    // in the buffer.
    const int n = std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    // The length is clamped to 511, the bytes actually written before the terminator. A
    // 600-character result comes back as its first 511 characters. A negative return, an encoding
    // error, gives an empty string.
    return std::string(buf, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof buf - 1));
}

// Converts whole cents to the currency amount the tables store as a real, e.g. 52500 cents gives
// 525.00.
double money(Cents c)
{
    return double(c) / 100.0;
}

// One billable code of the generated library, kept in memory so that documents can draw lines from
// it. Laboratory items are 'L' with kind 1, radiology items 'R' with kinds 2 to 6, and other
// charges 'O' with kind 0.
struct Item {
    char letter;
    std::string code;  // six digits
    std::string desc;
    std::string type;
    // The account that the line's income is credited to. Every tenth laboratory item has it empty,
    // and document() then posts to "5101".
    std::string fscode;
    // Unit price in cents; the library's OPD rate is this times 1.2.
    Cents price;
    // Also indexes fileNo_, record_ and control_, so kinds 1 to 6 map to the result databases res1
    // to res6.
    int kind;          // examination kind, 0 for other charges
    // As a sale's basket holds it: the letter and six digits, the description and the type.
    QString basketCode, basketDesc, basketType;
};

// The library's discount table, which the sale screen offers.
struct DiscountRow {
    // Stored as the discount code in the library table.
    const char* code;
    const char* description;
    double rate;  // percent
};
// The single choice made for each sale uses row 0 about 60% of the time, row 1 about 30% and row 2
// about 10%. The "ADD" prefix of row 2 turns it into a surcharge.
const DiscountRow kDiscounts[] = {
    {"01", "DISCOUNT SENIOR CITIZEN", 20}, {"02", "DISCOUNT EMPLOYEE", 10}, {"03", "ADD RUSH FEE", 10}};

// The pick(16) calls in people() and document() assume exactly 16 entries in kLast and kFirst, 6
// in kTowns and 7 in kDoctors.
const char* kLast[] = {"DELA CRUZ", "SANTOS", "REYES", "GARCIA", "MENDOZA", "TORRES", "FLORES", "RAMOS", "CASTILLO",
                       "VILLANUEVA", "AQUINO", "NAVARRO", "BAUTISTA", "GONZALES", "LOPEZ", "FERNANDEZ"};
// Surnames with accented capitals, written as escapes; one client in every 97 gets one of these.
const char* kRareLast[] = {"\u00D1U\u00D1EZ", "PE\u00D1A", "MU\u00D1OZ", "IB\u00C1\u00D1EZ", "Z\u00DA\u00D1IGA", "BRIONES"};
const char* kFirst[] = {"JUAN", "MARIA", "JOSE", "ANA", "PEDRO", "ROSA", "MIGUEL", "LUZ", "CARLOS", "ELENA",
                        "RAMON", "GRACE", "ANTONIO", "JOY", "MARK", "CARMEN"};
const char* kTowns[] = {"POBLACION", "SAN ISIDRO", "SAN JOSE", "STA. CRUZ", "BAGONG SILANG", "MALIGAYA"};
const char* kDoctors[] = {"DR. SANTOS", "DR. REYES", "DR. LIM", "DR. TAN", "DR. GO", "ACME MINING", "SELF"};


// Builds every table of the bench folder in a single pass. run() opens the files and prepares the
// inserts. library() and people() then fill the lookups, and document() writes each receipt or
// invoice with all its dependent rows. Finally each file is committed and its indexes are rebuilt.
class Generator {
public:
    // The fixed seed makes every pick repeat from run to run. Each count scales linearly but has a
    // floor, e.g. at scale 0.0001 clients come out as 50 rather than 30.
    Generator(const QString& server, double scale) : server_(server), rng_(20260314)
    {
        clients_ = std::max(50, int(std::lround(300000 * scale)));
        receipts_ = std::max(100, int(std::lround(1500000 * scale)));
        invoices_ = std::max(10, int(std::lround(150000 * scale)));
    }

    void run();

    // After run() returns, receipts_ and invoices_ hold the counts that were actually written,
    // which MakeData prints.
    int clients_, receipts_, invoices_;
    // Counts the rows inserted through the generator, excluding the discount and card rows of the
    // library.
    long long rows_ = 0;

private:
    // n must be positive. Returns 0 to n-1.
    int pick(int n) { return int(rng_() % unsigned(n)); }
    // True for roughly percent out of 100 draws.
    bool chance(int percent) { return pick(100) < percent; }
    void library();
    void people();
    void document(bool invoice, int number, const QDate& day);
    // Looks up an open database by its alias; at() throws for a key that open() never registered.
    RawDb& db(const QString& key) { return *dbs_.at(key); }
    void open(const QString& key, const QString& path, const QString& schema);

    QString server_;
    std::mt19937_64 rng_;
    std::map<QString, std::unique_ptr<RawDb>> dbs_;
    // Kept apart from dbs_ because the connections are closed before the schema code reopens each
    // path to rebuild it.
    std::map<QString, std::pair<QString, QString>> paths_;  // key -> path, schema
    std::vector<Item> lab_, rad_, other_;
    // Account title by account code, read from the fscodes table.
    std::map<std::string, std::string> titles_;
    std::vector<std::pair<std::string, std::string>> companies_;  // code, name
    // The first RECEIVABLES account code other than "1157". The debit of every invoice is posted
    // to it.
    std::string receivable_;
    // Client data needed again for the copies in the result databases.
    std::vector<std::array<std::string, 4>> names_;  // last, first, middle, birthdate
    // Per kind, each client's file number in that kind's result database, 0 while the client has
    // none yet.
    std::array<std::vector<int>, 7> fileNo_;
    // Last file number issued per kind, starting from 0.
    std::array<int, 7> lastFileNo_{};
    // Last examination sequence number per kind. Laboratory runs take theirs from slot 1.
    std::array<long long, 7> lastSeqNo_{};

    // Prepared once in run() and reused for every row. They must be released before their
    // connections commit and close.
    std::unique_ptr<RawStmt> patient_, idcode_, receipt_, invoice_, gl_, cash_, labinv_, radinv_;
    // Only slots 1 to 6 are prepared; slot 0 stays null, because 'O' items never write records.
    std::array<std::unique_ptr<RawStmt>, 7> record_, control_;
};

// Opens one database for bulk loading. It turns off the rollback journal and syncing and sets a 64
// MiB page cache (the negative size is in KiB). It then drops every index and trigger and leaves a
// transaction open, which run() commits at the end.
void Generator::open(const QString& key, const QString& path, const QString& schema)
{
    auto d = std::make_unique<RawDb>(path);
    d->exec("PRAGMA journal_mode=OFF");
    d->exec("PRAGMA synchronous=OFF");
    d->exec("PRAGMA cache_size=-65536");
    // Indexes are built once at the end, from sorted data, by the schema code.
    std::vector<std::string> names;
    {
        sqlite3_stmt* st = nullptr;
        // Only indexes with SQL text are listed. Indexes created automatically for UNIQUE or
        // PRIMARY KEY constraints have none and cannot be dropped.
        sqlite3_prepare_v2(d->handle(), "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", -1, &st,
                           nullptr);
        // The names are collected first and dropped afterwards, so the schema never changes while
        // this query is still stepping.
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (const std::string& n : names)
        d->exec("DROP INDEX \"" + n + "\"");
    // So are the search keys: their triggers go, and the schema code fills the keys and the
    // full-text indexes in one pass when it puts them back.
    names.clear();
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d->handle(), "SELECT name FROM sqlite_master WHERE type='trigger'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (const std::string& n : names)
        d->exec("DROP TRIGGER \"" + n + "\"");
    // Every insert into this file goes into one transaction, committed in run().
    d->exec("BEGIN");
    dbs_[key] = std::move(d);
    paths_[key] = {path, schema};
}

// Fills the library file with 120 laboratory, 60 radiology and 40 other items. Each item gets a
// code row and two rate rows. The file also gets 50 charge-to accounts, the discount table and two
// card types. It requires idcode_ to be prepared already, since every company also becomes an
// account identifier.
void Generator::library()
{
    RawDb& lib = db("lib");
    RawStmt code(lib, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES (?,?,?,0,1,?)");
    RawStmt rcode(lib, "INSERT INTO xRadioCode (code, description, typedesc, phic, active, fscode) VALUES (?,?,?,0,1,?)");
    RawStmt ocode(lib, "INSERT INTO xOtherCode (code, description, typedesc, phic, active, fscode) VALUES (?,?,?,0,1,?)");
    RawStmt lrate(lib, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES (?,?,?,?)");
    RawStmt rrate(lib, "INSERT INTO xRadioRate (code, roomcode, roomdesc, rates) VALUES (?,?,?,?)");
    RawStmt orate(lib, "INSERT INTO xOtherRate (code, roomcode, roomdesc, rates) VALUES (?,?,?,?)");

    const char* labTypes[] = {"HEMATOLOGY", "URINALYSIS", "CLINICAL CHEMISTRY", "SEROLOGY",
                              "PARASITOLOGY", "MICROBIOLOGY", "IMMUNOLOGY", "HISTOPATHOLOGY"};
    // Codes run from 100001 to 100120. Item 1, for example, is "URINALYSIS TEST 002", priced at
    // 10000 + (37 % 20) * 2500 = 52500 cents.
    for (int i = 0; i < 120; ++i) {
        const std::string type = labTypes[i % 8];
        lab_.push_back({'L',
                        fmt("%06d", 100001 + i),
                        type + fmt(" TEST %03d", i + 1),
                        type,
                        i % 10 == 0 ? "" : "5101",
                        Cents(10000 + (i * 37 % 20) * 2500),
                        1,
                        {},
                        {},
                        {}});
    }
    struct RadType {
        const char* name;
        const char* fscode;
        int count;
        int kind;
    };
    // The counts add up to 60 radiology items with codes 200001 to 200060. CT-SCAN and ECG share
    // kind 5, so both write to res5.
    const RadType radTypes[] = {{"X-RAY", "5103", 25, 2},  {"ULTRASOUND", "5104", 15, 3}, {"2D ECHO", "5105", 5, 4},
                                {"CT-SCAN", "5107", 5, 5}, {"ECG", "5106", 5, 5},         {"MAMMOGRAM", "5108", 5, 6}};
    int r = 0;
    for (const RadType& t : radTypes)
        for (int i = 0; i < t.count; ++i, ++r)
            rad_.push_back({'R',
                            fmt("%06d", 200001 + r),
                            std::string(t.name) + fmt(" PROCEDURE %02d", i + 1),
                            t.name,
                            t.fscode,
                            Cents(40000 + (r * 53 % 30) * 5000),
                            t.kind,
                            {},
                            {},
                            {}});
    const char* otherTypes[] = {"CONSULTATION", "CERTIFICATES", "SUPPLIES", "PROCEDURES"};
    const char* otherCodes[] = {"5109", "5111", "5113", "5114"};
    // Codes run from 300001 to 300040, cycling through the four types. Item 1, for example, is
    // priced at 5000 + (29 % 16) * 2500 = 37500 cents.
    for (int i = 0; i < 40; ++i)
        other_.push_back({'O',
                          fmt("%06d", 300001 + i),
                          std::string(otherTypes[i % 4]) + fmt(" ITEM %02d", i + 1),
                          otherTypes[i % 4],
                          otherCodes[i % 4],
                          Cents(5000 + (i * 29 % 16) * 2500),
                          0,
                          {},
                          {},
                          {}});

    // Each item gets two rates: the cash room "200" at its price and the OPD room "98" at 1.2
    // times that, so 52500 cents becomes 525.00 and 630.00.
    auto add = [&](RawStmt& c, RawStmt& rate, const Item& it) {
        c.text(1, it.code).text(2, it.desc).text(3, it.type).text(4, it.fscode).run();
        rate.text(1, it.code).text(2, "200").text(3, "CASH").real(4, money(it.price)).run();
        rate.text(1, it.code).text(2, "98").text(3, "OPD").real(4, money(it.price * 12 / 10)).run();
        rows_ += 3;
    };
    // Converts the Qt strings once here rather than for every basket line document() builds. The
    // basket code is the letter followed by the six digits, e.g. "L100002".
    for (std::vector<Item>* items : {&lab_, &rad_, &other_})
        for (Item& it : *items) {
            it.basketCode = QString(QLatin1Char(it.letter)) + QString::fromStdString(it.code);
            it.basketDesc = QString::fromStdString(it.desc);
            it.basketType = QString::fromStdString(it.type);
        }
    for (const Item& it : lab_)
        add(code, lrate, it);
    for (const Item& it : rad_)
        add(rcode, rrate, it);
    for (const Item& it : other_)
        add(ocode, orate, it);

    RawStmt company(lib, "INSERT INTO xChargeTo (code, description, code2, description2, hidden) VALUES (?,?,?,?,0)");
    // Codes run from C000100 to C000149. Odd indexes are insurers (group "02"), even ones
    // companies (group "01").
    for (int i = 0; i < 50; ++i) {
        const std::string code = fmt("C%06d", 100 + i);
        const std::string name = fmt(i % 2 ? "INSURANCE %02d" : "COMPANY %02d", i + 1);
        company.text(1, code).text(2, name).text(3, i % 2 ? "02" : "01").text(4, i % 2 ? "INSURANCE" : "COMPANY").run();
        idcode_->text(1, code).text(2, name).run();
        companies_.push_back({code, name});
        rows_ += 2;
    }
    RawStmt discount(lib, "INSERT INTO xDiscount (code, description, discount) VALUES (?,?,?)");
    for (const DiscountRow& d : kDiscounts)
        discount.text(1, d.code).text(2, d.description).real(3, d.rate).run();
    lib.exec("INSERT INTO xCards (cardtype, cardname) VALUES ('VISA', 'BDO'), ('MASTERCARD', 'BPI')");
}

// Writes the clients to the main file and each one's account identifier to the accounting file. It
// also keeps the name fields in names_ and sizes each kind's file-number table to the client
// count.
void Generator::people()
{
    for (int k = 0; k < 7; ++k)
        fileNo_[k].assign(size_t(clients_), 0);
    names_.reserve(size_t(clients_));
    for (int i = 0; i < clients_; ++i) {
        // Every tenth client gets an 'H' account number and the rest a 'T', e.g. client 0 is
        // "H000000" and client 1 is "T000001". document() repeats this formula and has to agree
        // with it.
        const std::string accno = fmt(i % 10 == 0 ? "H%06d" : "T%06d", i);
        std::string last = kLast[pick(16)];
        // Some rarer surnames, with the letters that plain A-Z searches missed, and one rare one.
        if (i % 97 == 5)
            last = kRareLast[size_t(i / 97) % std::size(kRareLast)];
        // Comes after the rare-surname rule, so a client matching both gets this name.
        if (i % 4999 == 7)
            last = "XIMENO";
        const std::string first = kFirst[pick(16)];
        const std::string middle = chance(20) ? "." : std::string(kLast[pick(16)]);
        // A birth date up to 29,000 days, about 79 years, after the base date.
        const QDate birth = QDate(1940, 1, 1).addDays(pick(29000));
        const std::string birthText = birth.toString(Qt::ISODate).toStdString();
        names_.push_back({last, first, middle, birthText});
        patient_->text(1, accno).text(2, last).text(3, first).text(4, middle).text(5, birthText)
            .text(6, chance(50) ? "SINGLE" : "MARRIED").text(7, chance(50) ? "MALE" : "FEMALE")
            .text(8, fmt("%d", 1 + pick(500))).text(9, kTowns[pick(6)]).text(10, "TOWN").text(11, "PROVINCE")
            .text(12, "1000").text(13, fmt("0917%07d", pick(9999999))).text(14, kDoctors[pick(7)])
            .text(15, "IDPics/" + accno + ".jpg").text(16, "0000000").text(17, "cashier1").run();
        // The identifier's description is "LAST, FIRST (MIDDLE)", the same display name document()
        // builds for payors and invoices.
        idcode_->text(1, accno).text(2, last + ", " + first + " (" + middle + ")").run();
        rows_ += 2;
    }
}

// Formats seconds since midnight on a 12-hour clock. 46800 gives "01:00:00 PM", 43200 gives
// "12:00:00 PM", and anything under 3600 reads as 12 AM.
std::string time12(int secs)
{
    const int h = secs / 3600, m = secs / 60 % 60, s = secs % 60;
    return fmt("%02d:%02d:%02d %s", h % 12 == 0 ? 12 : h % 12, m, s, h < 12 ? "AM" : "PM");
}

// Writes one sale for a random client. That is the receipt or invoice header, then the item ledger
// rows per line or per unit, and for each laboratory or radiology unit an examination record, plus
// a control row the first time the client has that kind. The journal lines follow, with amounts
// taken from the posting functions, so the journal always matches the basket.
void Generator::document(bool invoice, int number, const QDate& day)
{
    const int client = pick(clients_);
    const std::string accno = fmt(client % 10 == 0 ? "H%06d" : "T%06d", client);
    const auto& nm = names_[size_t(client)];
    const std::string name = nm[0] + ", " + nm[1] + " (" + nm[2] + ")";
    const DocNo no(invoice ? DocKind::Invoice : DocKind::Receipt, number);
    const std::string digits = no.digits().toStdString();
    const std::string docNo = no.stored().toStdString();
    const std::string ref = no.ref().toStdString();
    const std::string date = day.toString(Qt::ISODate).toStdString();
    // The sale time falls between 07:00:00 and 18:59:59. stamp holds it on a 24-hour clock and T
    // on a 12-hour one.
    const int secs = 7 * 3600 + pick(12 * 3600);
    const std::string stamp = date + fmt(" %02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
    const std::string T = time12(secs);
    const std::string user = fmt("cashier%d", 1 + pick(5));
    const std::string encoder = user + " - " + accno;
    const std::string doctor = kDoctors[pick(7)];
    const std::string agent = chance(30) ? std::string("AGENT ") + kFirst[pick(16)] : std::string();

    // The basket as the sale screen leaves it: a discount is one of the discount table's rows,
    // its amount that row's rate of the line (an item discount) or of the sale after its item
    // discounts (the gross discount, the same on every line), as the screen computes them; a
    // row whose description starts with "ADD" is a surcharge. One choice for the whole sale,
    // which also decides the discount account (the first row is the senior citizen's).
    const DiscountRow& choice = kDiscounts[pick(100) < 60 ? 0 : pick(100) < 75 ? 1 : 2];
    const bool surcharge = QString::fromLatin1(choice.description).startsWith(QLatin1String("ADD"));
    std::vector<const Item*> items;
    std::vector<cashier::BasketLine> lines;
    const int count = 1 + (chance(40) ? 0 : chance(50) ? 1 : chance(66) ? 2 : 3);
    for (int i = 0; i < count; ++i) {
        const int k = pick(100);
        // Lines come from the laboratory 45% of the time, radiology 25% and other items 30%.
        const Item* it = k < 45 ? &lab_[size_t(pick(int(lab_.size())))]
                        : k < 70 ? &rad_[size_t(pick(int(rad_.size())))]
                                 : &other_[size_t(pick(int(other_.size())))];
        // Radiology lines have quantity 2 one time in ten; other lines have quantity 2 or 3 one
        // time in seven or so (15%).
        const int qty = it->letter == 'R' ? (chance(90) ? 1 : 2) : chance(85) ? 1 : 2 + pick(2);
        cashier::BasketLine l;
        // Numbered in draw order. The sort for receipts keeps these numbers.
        l.rowid = i + 1;
        l.code = it->basketCode;
        l.description = it->basketDesc;
        l.genericdesc = it->basketType;
        l.qty = qty;
        l.units = cashier::kUnitsProc;
        l.price = it->price;
        // About one line in eight gets an item discount, computed on that line's gross at the
        // sale's chosen rate.
        l.discount = chance(12) ? cashier::DiscountAmount(l.lineGross(), choice.rate, surcharge) : 0;
        lines.push_back(l);
        items.push_back(it);
    }
    // The gross discount is computed on the basket total, and every line carries the same value in
    // overdisc.
    const Cents grossDiscount = chance(5) ? cashier::DiscountAmount(cashier::TotalsOf(lines).gross, choice.rate, surcharge) : 0;
    for (cashier::BasketLine& l : lines)
        l.overdisc = grossDiscount;
    // lines and items are permuted together, so index i still pairs a basket line with its Item.
    // This has to happen before the journal is computed, because amounts.income is indexed by the
    // final line order.
    if (!invoice) {  // a receipt reads its basket by type and description
        std::vector<size_t> order(lines.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // The stable sort keeps the draw order for lines with the same type and description.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return std::tie(items[a]->type, items[a]->desc) < std::tie(items[b]->type, items[b]->desc);
        });
        std::vector<cashier::BasketLine> sortedLines;
        std::vector<const Item*> sortedItems;
        for (size_t i : order) {
            sortedLines.push_back(lines[i]);
            sortedItems.push_back(items[i]);
        }
        lines.swap(sortedLines);
        items.swap(sortedItems);
    }
    // The journal's amounts are the posting's own.
    const cashier::JournalAmounts amounts =
        invoice ? cashier::ChargeJournal(lines, grossDiscount) : cashier::ReceiptJournal(lines, grossDiscount);
    // The choice is compared by address, not by value, to tell the first discount row from the
    // others.
    const std::string discountAccount = &choice == &kDiscounts[0] ? "4103" : "4102";

    std::string payAccount;
    if (invoice) {
        // The invoice header has a fixed case number and source; its explanation names the client.
        invoice_->text(1, docNo).text(2, stamp).text(3, "WALK-IN").text(4, "0000001")
            .text(5, "CLINICAL CHARGES of " + name + " - " + accno).text(6, user).run();
    } else {
        // Cash to 1101; a card, or a check dated on the day of the sale, to 1102.
        const int pay = pick(100);
        // Payment is cash 80% of the time, card 12% and check 8%. Only cash goes to "1101".
        payAccount = pay < 80 ? "1101" : "1102";
        receipt_->text(1, docNo).text(2, stamp).text(3, name + " - " + accno)
            .text(4, pay < 80 ? "CASH PAYMENT" : pay < 92 ? "CREDIT CARD PAYMENT" : "CHECK PAYMENT").text(5, user);
        if (pay >= 80 && pay < 92)
            receipt_->text(6, fmt("4111%012d", pick(999999999))).text(7, "VISA - BDO").null(8).null(9).null(10);
        else if (pay >= 92)
            receipt_->null(6).null(7).text(8, fmt("%08d", pick(99999999)))
                .text(9, day.toString(QStringLiteral("MMMM d, yyyy")).toStdString()).text(10, "METROBANK");
        else
            receipt_->null(6).null(7).null(8).null(9).null(10);
        receipt_->run();
    }
    ++rows_;

    // Writes one general-ledger row and puts the amount in either the debit or the credit column.
    // An account missing from fscodes still gets a row, under a placeholder title.
    auto journal = [&](const std::string& fscode, const std::string& suffix, Cents amount, bool debit,
                       const std::string& idcode) {
        auto t = titles_.find(fscode);
        const std::string title = (t == titles_.end() ? std::string("UNKNOWN ACCOUNT TITLE") : t->second) + suffix;
        gl_->text(1, docNo).text(2, date).text(3, idcode).text(4, fscode).text(5, title);
        if (debit)
            gl_->real(6, money(amount)).real(7, 0);
        else
            gl_->real(6, 0).real(7, money(amount));
        gl_->run();
        ++rows_;
    };

    // Points at the type of the last laboratory unit written, so consecutive laboratory units of
    // the same type share one sequence number.
    const std::string* labGroup = nullptr;
    long long seq = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const cashier::BasketLine& l = lines[i];
        const Item& it = *items[i];
        const int qty = int(l.qty);
        const Cents full = l.lineGross();
        // The posting's income for this line, taken from amounts by position.
        const Cents income = amounts.income[i];
        const std::string fscode = it.fscode.empty() ? "5101" : it.fscode;
        // Other charges get one cashier-ledger row for the whole line with its real quantity and
        // amount, and no examination record. Both receipts and invoices write these rows; only the
        // remark differs.
        if (it.letter == 'O') {
            RawStmt& s = *cash_;
            s.text(1, ref)
                .text(2, digits)
                .text(3, stamp)
                .text(4, std::string("O") + it.code)
                .text(5, it.desc)
                .real(6, qty)
                .text(7, it.type)
                .real(8, money(it.price))
                .real(9, money(l.discount))
                .real(10, money(l.amount()))
                .text(11, invoice ? "MISCELLANEOUS CHARGES" : "CASHIER INCOME")
                .text(12, encoder)
                .text(13, T)
                .real(14, money(grossDiscount))
                .integer(15, 1)
                .run();
            ++rows_;
            journal(fscode, " (" + it.desc + ")", income, false, std::string());
            continue;
        }
        // A unit row per laboratory or radiology unit, and its examination record.
        const int kind = it.kind;
        // A reference, so the number issued below stays with the client for their later documents
        // of this kind.
        int& fileNo = fileNo_[size_t(kind)][size_t(client)];
        if (fileNo == 0) {
            fileNo = ++lastFileNo_[size_t(kind)];
            // The age column is a fixed year minus the birth year, parsed from the first four
            // characters of the ISO date.
            control_[size_t(kind)]->integer(1, fileNo).text(2, accno).text(3, nm[0]).text(4, nm[1]).text(5, nm[2])
                .text(6, nm[3]).text(7, doctor).text(8, user).text(9, fmt("%d", 2026 - std::stoi(nm[3].substr(0, 4))))
                .run();
            ++rows_;
        }
        // Splits the line's item discount across its units. The loop reads one share per unit,
        // starting at index 0.
        const std::vector<Cents> shares = cashier::UnitShares(l.discount, qty);
        // An invoice's examination records carry the line's price, a receipt's what it credits.
        const Cents examAmount = invoice ? full : income;
        for (int u = 1; u <= qty; ++u) {
            const Cents share = shares[size_t(u - 1)];
            // Invoice units go to the laboratory or radiology invoice ledger and receipt units to
            // the cashier ledger. In both, each row has quantity 1 and the unit's index as its
            // transaction number. A 52500-cent unit with a 5250-cent share, for example, is stored
            // as 525.00, 52.50 and 472.50.
            if (invoice) {
                RawStmt& s = it.letter == 'L' ? *labinv_ : *radinv_;
                s.text(1, ref)
                    .text(2, digits)
                    .text(3, date)
                    .text(4, it.code)
                    .text(5, it.desc + " (" + it.type + ")")
                    .real(6, 1)
                    .text(7, it.letter == 'L' ? "PROC" : it.type)
                    .real(8, money(it.price))
                    .real(9, money(share))
                    .real(10, money(it.price - share))
                    .text(11, it.letter == 'L' ? "LABORATORY CHARGES" : "RADIOLOGY CHARGES")
                    .text(12, encoder)
                    .text(13, T)
                    .integer(14, u)
                    .run();
            } else {
                cash_->text(1, ref).text(2, digits).text(3, stamp).text(4, std::string(1, it.letter) + it.code)
                    .text(5, it.desc).real(6, 1).text(7, it.type).real(8, money(it.price)).real(9, money(share))
                    .real(10, money(it.price - share)).text(11, "CASHIER INCOME").text(12, encoder).text(13, T)
                    .real(14, money(grossDiscount)).integer(15, u).run();
            }
            ++rows_;
            if (it.letter == 'L') {
                // Receipts sort by type, so units of the same laboratory type are adjacent and get
                // one number. On an unsorted invoice, a type that reappears after another type
                // gets a new number.
                if (!labGroup || *labGroup != it.type) {
                    labGroup = &it.type;
                    seq = ++lastSeqNo_[1];
                }
            } else {
                // Each radiology unit takes the next number from its own kind's counter. It also
                // breaks any laboratory run, so a later laboratory unit starts a new group.
                labGroup = nullptr;
                seq = ++lastSeqNo_[size_t(kind)];
            }
            RawStmt& rec = *record_[size_t(kind)];
            rec.integer(1, fileNo)
                .integer(2, seq)
                .text(3, docNo)
                .text(4, date)
                .text(5, T)
                .text(6, it.code)
                .text(7, it.letter == 'L' ? it.desc + fmt(" (Take %d)", u) : it.desc)
                .integer(8, day.year())
                .real(9, money(examAmount))
                .text(10, doctor)
                .text(11, invoice ? "" : docNo)
                .text(12, invoice ? docNo : "")
                .text(13, date)
                .real(14, money(examAmount))
                .text(15, agent)
                .run();
            ++rows_;
        }
        // Credits the line's income. On a receipt the item description goes after the title, while
        // on an invoice the title stays bare.
        journal(fscode, invoice ? std::string() : " (" + it.desc + ")", income, false, std::string());
    }
    // A discount is debited and a surcharge credited. Both go to the account chosen for the sale,
    // and only when the posting produces a nonzero amount.
    if (amounts.discountDebit > 0)
        journal(discountAccount, std::string(), amounts.discountDebit, true, std::string());
    if (amounts.discountCredit > 0)
        journal(discountAccount, std::string(), amounts.discountCredit, false, std::string());
    // The settlement is debited to the payment account on a receipt. On an invoice it goes to the
    // receivable, against a company 60% of the time and otherwise against the client.
    if (!invoice) {
        journal(payAccount, std::string(), amounts.settlement, true, std::string());
    } else if (chance(60)) {
        // Charged to a company: its code on the receivable line, its name after the title.
        const auto& [code, companyName] = companies_[size_t(pick(int(companies_.size())))];
        journal(receivable_, " - " + companyName, amounts.settlement, true, code);
    } else {
        journal(receivable_, std::string(), amounts.settlement, true, accno);
    }
}

// Opens all thirteen files, prepares the inserts and writes the library, the clients and the
// documents. It then releases the statements and, one file at a time, commits, closes and rebuilds
// the indexes.
void Generator::run()
{
    // Each file under the alias the posting attaches it by ("res1" the laboratory … "res6").
    using files::Db;
    for (const Db file : {Db::Library, Db::MainAcct, Db::MainData, Db::Book, Db::CashierLedger, Db::LabInv, Db::RadInv,
                          Db::LabRes, Db::XrayRes, Db::UltRes, Db::EchoRes, Db::CtRes, Db::MamRes})
        open(files::Alias(file), files::PathIn(server_, file), files::Of(file).schema);

    {
        sqlite3_stmt* st = nullptr;
        // Must run before any document is written: journal titles and the receivable account come
        // from here.
        sqlite3_prepare_v2(db("acct").handle(), "SELECT code, description, group3 FROM fscodes", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string code = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            titles_[code] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const unsigned char* g3 = sqlite3_column_text(st, 2);
            // The group column can be NULL, so it is checked before being compared.
            if (g3 && std::string(reinterpret_cast<const char*>(g3)) == "RECEIVABLES" && code != "1157" &&
                receivable_.empty())
                receivable_ = code;
        }
        sqlite3_finalize(st);
    }

    // Every statement is prepared before library() and people() run, since both use idcode_ and
    // patient_.
    patient_ = std::make_unique<RawStmt>(
        db("main"), "INSERT INTO Patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, streetno, "
                    "barangay, muncity, province, zipno, cellno, landline, picpath, opdindex, encoder) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    idcode_ = std::make_unique<RawStmt>(db("acct"), "INSERT INTO idcodes (code, description) VALUES (?,?)");
    receipt_ = std::make_unique<RawStmt>(
        db("book"), "INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder, creditno, creditcard, "
                    "checkno, checkdate, checkbank) VALUES (?,?,?,?,?,?,?,?,?,?)");
    invoice_ = std::make_unique<RawStmt>(
        db("book"), "INSERT INTO arvoucher (arno, ardate, caseno, source, explanation, encoder) VALUES (?,?,?,?,?,?)");
    gl_ = std::make_unique<RawStmt>(db("book"), "INSERT INTO ledger (refno, dates, idcode, fscode, description, debit, "
                                                "credit, posted) VALUES (?,?,?,?,?,?,?,1)");
    // The cashier ledger's version has an overdisc column. The invoice ledgers' version does not,
    // and has one placeholder fewer.
    const char* itemSql = "INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, "
                          "amount, expirydate, remarks, posted, cancelled, encoder, times, overdisc, transno) "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,'2000-12-31',?,1,0,?,?,?,?)";
    const char* invSql = "INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, "
                         "amount, expirydate, remarks, posted, cancelled, encoder, times, transno) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,'2000-12-31',?,1,0,?,?,?)";
    cash_ = std::make_unique<RawStmt>(db("cash"), itemSql);
    labinv_ = std::make_unique<RawStmt>(db("labinv"), invSql);
    radinv_ = std::make_unique<RawStmt>(db("radinv"), invSql);
    // Result database r gets its own record and control statements in slot r, matching Item::kind.
    for (int r = 1; r <= 6; ++r) {
        RawDb& d = db(QStringLiteral("res%1").arg(r));
        record_[size_t(r)] = std::make_unique<RawStmt>(
            d, "INSERT INTO xRecords (fileno, seqno, caseno, datetaken, timetaken, medlabcode, medlabdesc, years, doctor, "
               "designation, chargeamount, referredby, orno, csno, orcsdate, oramount, statfee, vat, paid, diagnosis) "
               "VALUES (?,?,?,?,?,?,?,?,'','',?,?,?,?,?,?,0,0,1,?)");
        control_[size_t(r)] = std::make_unique<RawStmt>(
            d, "INSERT INTO xControls (fileno, accno, lastname, firstname, middlename, birthdate, civilstatus, sex, "
               "streetno, barangay, muncity, province, zipno, cellno, landline, encoder, age) "
               "VALUES (?,?,?,?,?,?,'SINGLE','MALE','1','POBLACION','TOWN','PROVINCE','1000','0917',?,?,?)");
    }

    QElapsedTimer t;
    t.start();
    library();
    people();
    std::printf("library and %d clients: %.1f s\n", clients_, t.elapsed() / 1000.0);
    std::fflush(stdout);

    // Receipts and invoices interleaved over the years, oldest first. The automatic receipt
    // series ends at 99,999: the first 50,000 receipts are automatic, the later ones manual
    // numbers from 200,000 on, which leaves the automatic series room for new sales.
    const QDate first(2019, 1, 2), last(2026, 3, 13);
    // i * days / total spreads the documents evenly, oldest first. Consecutive documents can share
    // a day.
    const long long days = first.daysTo(last);
    const long long total = receipts_ + invoices_;
    int r = 0, a = 0;
    for (long long i = 0; i < total; ++i) {
        const QDate day = first.addDays(i * days / total);
        // Each document is an invoice with probability about invoices_/total, or certainly once
        // the receipts are used up. Once the invoices are used up, every remaining document is a
        // receipt, so the loop ends with exactly the configured counts.
        const bool invoice = a < invoices_ && (r >= receipts_ || pick(int(total)) < invoices_);
        if (invoice)
            document(true, ++a, day);
        else {
            // Receipt 0 gets number 1, receipt 49,999 gets 50,000, and receipt 50,000 gets
            // 200,000.
            document(false, r < 50000 ? r + 1 : 200000 + (r - 50000), day);
            ++r;
        }
        // Reports progress every 200,000 documents.
        if ((i + 1) % 200000 == 0) {
            std::printf("  %lld documents, %lld rows: %.1f s\n", i + 1, rows_, t.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    }
    receipts_ = r;
    invoices_ = a;
    std::printf("%d receipts, %d invoices, %lld rows written: %.1f s\n", r, a, rows_, t.elapsed() / 1000.0);
    std::fflush(stdout);

    // Releases every prepared statement so that none outlives its connection when the files commit
    // and close below.
    patient_.reset();
    idcode_.reset();
    receipt_.reset();
    invoice_.reset();
    gl_.reset();
    cash_.reset();
    labinv_.reset();
    radinv_.reset();
    for (auto& s : record_)
        s.reset();
    for (auto& s : control_)
        s.reset();
    for (auto& [key, d] : dbs_) {
        // Committed and closed before EnsureFile reopens the path, so the rebuild sees all the
        // rows.
        d->exec("COMMIT");
        d.reset();
        const auto& [path, schema] = paths_[key];
        const qint64 start = t.elapsed();
        const double cpu = CpuSeconds();
        schema::EnsureFile(path, schema);  // builds the indexes again
        std::printf("  %s indexed: %.1f s (this file %.1f s, cpu %.1f s)\n", qPrintable(QFileInfo(path).fileName()),
                    t.elapsed() / 1000.0, (t.elapsed() - start) / 1000.0, CpuSeconds() - cpu);
        std::fflush(stdout);
    }
}

}  // namespace

// Creates a new server folder and a bench database inside it, then prints totals. It throws
// BenchError if the new folder cannot be opened as a server.
int MakeData(const QString& dirIn, double scale)
{
    const QString dir = WithSlash(dirIn);
    QElapsedTimer t;
    t.start();
    // The administrator of a bench folder gets a random password nobody needs to know (as long
    // as the password editor allows).
    QString password;
    // Fifteen lowercase letters drawn from the system generator, not from the generator's seeded
    // one.
    for (int i = 0; i < 15; ++i)
        password += QChar(u'a' + QRandomGenerator::system()->bounded(26));
    setup::InitServer({dir, QStringLiteral("MAIN"), QStringLiteral("Bench Clinic"), QStringLiteral("admin"), password,
                       QStringLiteral("Bench Administrator")});
    // The server has to be usable before the demo users are added and the generator writes into
    // its files.
    if (!UseServer(dir))
        throw BenchError("the new server folder does not answer");
    // The demo's users, so that a person can log in on the bench folder (cashier / demo123).
    setup::AddDemoUsers(dir);
    Generator g(dir, scale);
    g.run();
    std::printf("make-data: scale %g, %d clients, %d receipts, %d invoices, %lld rows in %.1f s (cpu %.1f s)\n", scale,
                g.clients_, g.receipts_, g.invoices_, g.rows_, t.elapsed() / 1000.0, CpuSeconds());
    return 0;
}

}  // namespace tarn::bench
