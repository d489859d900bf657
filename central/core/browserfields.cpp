#include "central/core/dbbrowser.h"

#include "framework/helpers.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/money.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace tarn::central {

namespace {

// The largest number a number field of the browser takes: the system's largest amount.
constexpr double kLargestNumber = double(money::kMaxAmount) / 100.0;

// The kind a declared type names, by the words of the clinic's database files (Access's and
// SQLite's): the first rule whose word the type holds.
FieldKind declaredKind(const QString& declared)
{
    const QString t = declared.toUpper();
    const auto has = [&t](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (t.contains(QLatin1String(w)))
                return true;
        return false;
    };
    if (has({"BOOL", "YESNO", "LOGICAL"}) || t == QLatin1String("BIT"))
        return FieldKind::YesNo;
    if (has({"MEMO", "LONGTEXT", "LONGCHAR", "CLOB", "NOTE"}))
        return FieldKind::Memo;
    if (has({"OLE", "LONGBINARY", "IMAGE", "GENERAL"}))
        return FieldKind::Ole;
    if (has({"TINYINT", "BYTE", "INTEGER1"}))
        return FieldKind::Byte;
    if (has({"SMALLINT", "SHORT", "INTEGER2"}))
        return FieldKind::Integer;
    if (has({"CURRENCY", "MONEY"}))
        return FieldKind::Currency;
    if (has({"DATE", "TIME"}))
        return FieldKind::Date;
    if (has({"INT", "LONG", "COUNTER"}))
        return FieldKind::Long;
    if (has({"SINGLE", "FLOAT4"}))
        return FieldKind::Single;
    if (has({"DOUB", "FLOA", "REAL", "NUMERIC", "DEC"}))
        return FieldKind::Double;
    if (has({"BLOB", "BINARY"}))
        return FieldKind::Binary;
    if (has({"CHAR", "TEXT", "STRING"}))
        return FieldKind::Text;
    return FieldKind::Unknown;
}

// The system's own fields whose schema gives them more than their declared type: whole numbers
// that hold 0 or 1 (their comment begins "0/1") are Yes/No fields, texts that hold ISO dates are
// dates. By table and field (lower case); a pair two schemas describe as different kinds is
// neither.
const std::map<std::pair<QString, QString>, FieldKind>& schemaKinds()
{
    static const std::map<std::pair<QString, QString>, FieldKind> kinds = [] {
        std::set<QString> names;
        for (const auto* list : {&schema::ServerFiles(), &schema::OnlineFiles(), &schema::DummyFiles()})
            for (const schema::SchemaFile& f : *list)
                names.insert(f.schema);
        static const QRegularExpression createTable(QStringLiteral(R"re(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?"?(\w+)"?)re"),
                                                    QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression column(QStringLiteral(R"re(^\s+"?(\w+)"?\s+(\w+))re"));
        static const QRegularExpression iso(QStringLiteral("\\bISO\\b"));
        std::map<std::pair<QString, QString>, FieldKind> out;
        std::set<std::pair<QString, QString>> mixed;
        for (const QString& name : names) {
            QString sql;
            try {
                sql = schema::SchemaSql(name);
            } catch (const db::DbError&) {
                continue;
            }
            QString table, comment;
            for (const QString& line : sql.split(QLatin1Char('\n'))) {
                const QString text = line.trimmed();
                if (const QRegularExpressionMatch m = createTable.match(line); m.hasMatch()) {
                    table = m.captured(1).toLower();
                    comment.clear();
                    continue;
                }
                if (text.startsWith(QLatin1String(")"))) {
                    table.clear();
                    continue;
                }
                if (text.startsWith(QLatin1String("--"))) {
                    comment += text.mid(2).trimmed() + QLatin1Char(' ');
                    continue;
                }
                const QRegularExpressionMatch c = column.match(line);
                if (!table.isEmpty() && c.hasMatch()) {
                    const FieldKind declared = declaredKind(c.captured(2));
                    FieldKind kind = declared;
                    if (declared == FieldKind::Long && comment.startsWith(QLatin1String("0/1")))
                        kind = FieldKind::YesNo;
                    else if (declared == FieldKind::Text && iso.match(comment).hasMatch())
                        kind = FieldKind::Date;
                    const std::pair<QString, QString> key{table, c.captured(1).toLower()};
                    // A copy that says nothing of a field (a print copy of a table) leaves it
                    // as the commented original gives it.
                    if (kind == declared && comment.isEmpty())
                        continue;
                    const auto known = out.find(key);
                    if (known == out.end())
                        out[key] = kind;
                    else if (known->second != kind)
                        mixed.insert(key);
                }
                comment.clear();
            }
        }
        for (const auto& key : mixed)
            out.erase(key);
        for (auto i = out.begin(); i != out.end();)
            i = i->second == FieldKind::YesNo || i->second == FieldKind::Date ? std::next(i) : out.erase(i);
        return out;
    }();
    return kinds;
}

// A number as the grid shows it or as it is typed: digits with an optional sign, thousands
// separated by commas, and decimals. Nothing for anything else.
std::optional<double> readNumber(const QString& typed)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d{1,3}(,\d{3})+|\d+)?(\.\d*)?$)"));
    static const QRegularExpression digit(QStringLiteral(R"(\d)"));
    QString t = typed.trimmed();
    if (!number.match(t).hasMatch() || !t.contains(digit))
        return std::nullopt;
    bool ok = false;
    const double v = t.remove(QLatin1Char(',')).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A date as stored (ISO text, with or without its time) or as typed: "mm/dd/yyyy" with or
// without "hh:mm:ss AM/PM", "yyyy-mm-dd" with or without "hh:mm:ss", "mmmm d, yyyy". The whole
// text must be the date.
std::optional<QDateTime> readDate(const QString& text, bool* withTime = nullptr)
{
    const QString t = text.trimmed().simplified();
    const QLocale c = QLocale::c();
    const struct {
        const char* form;
        bool time;
    } forms[] = {{"yyyy-MM-dd HH:mm:ss", true}, {"yyyy-MM-ddTHH:mm:ss", true}, {"yyyy-MM-dd HH:mm", true}, {"yyyy-MM-dd", false},
                 {"M/d/yyyy h:mm:ss AP", true}, {"M/d/yyyy h:mm AP", true},      {"M/d/yyyy H:mm:ss", true},
                 {"M/d/yyyy H:mm", true},       {"M/d/yyyy", false},             {"MMMM d, yyyy", false}};
    for (const auto& f : forms) {
        const QDateTime d = c.toDateTime(t, QString::fromLatin1(f.form));
        if (d.isValid()) {
            if (withTime)
                *withTime = f.time;
            return d;
        }
    }
    return std::nullopt;
}

// What a field of the kind holds, for the refusal.
QString kindHolds(FieldKind kind)
{
    switch (kind) {
    case FieldKind::YesNo: return QStringLiteral("Yes or No");
    case FieldKind::Byte: return QStringLiteral("whole numbers from 0 to 255");
    case FieldKind::Integer: return QStringLiteral("whole numbers from -32,768 to 32,767");
    case FieldKind::Long:
        return QStringLiteral("whole numbers from -2,147,483,648 to 2,147,483,647");
    case FieldKind::Date: return QStringLiteral("dates (mm/dd/yyyy)");
    default: return QStringLiteral("numbers");
    }
}

}  // namespace

FieldKind BrowserFieldKind(const QString& table, const QString& field, const QString& declared)
{
    const FieldKind kind = declaredKind(declared);
    if (kind != FieldKind::Long && kind != FieldKind::Text)
        return kind;
    const auto known = schemaKinds().find({table.toLower(), field.toLower()});
    return known == schemaKinds().end() ? kind : known->second;
}

QString FieldKindWord(FieldKind kind)
{
    switch (kind) {
    case FieldKind::YesNo: return QStringLiteral("Boolean");
    case FieldKind::Byte: return QStringLiteral("Byte");
    case FieldKind::Integer: return QStringLiteral("Integer");
    case FieldKind::Long: return QStringLiteral("Long");
    case FieldKind::Currency: return QStringLiteral("Currency");
    case FieldKind::Single: return QStringLiteral("Single");
    case FieldKind::Double: return QStringLiteral("Double");
    case FieldKind::Date: return QStringLiteral("Date");
    case FieldKind::Binary: return QStringLiteral("Binary");
    case FieldKind::Text: return QStringLiteral("Text");
    case FieldKind::Ole: return QStringLiteral("OLE Object");
    case FieldKind::Memo: return QStringLiteral("Memo");
    case FieldKind::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

bool IsNumberKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Byte:
    case FieldKind::Integer:
    case FieldKind::Long:
    case FieldKind::Currency:
    case FieldKind::Single:
    case FieldKind::Double: return true;
    default: return false;
    }
}

QString BrowserShownValue(FieldKind kind, const QVariant& stored)
{
    if (stored.isNull())
        return {};
    const bool number = stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong;
    // A number past what the system's amounts hold (another program wrote it) shows whole; a
    // whole number digit for digit (past 2^53 a double would change its last digits).
    if (IsNumberKind(kind) && stored.typeId() == QMetaType::LongLong && std::abs(stored.toDouble()) > kLargestNumber)
        return QLocale(QLocale::English).toString(stored.toLongLong()) + QStringLiteral(".00");
    if (IsNumberKind(kind) && number && std::abs(stored.toDouble()) > kLargestNumber)
        return QLocale(QLocale::English).toString(stored.toDouble(), 'f', 2);
    if (IsNumberKind(kind) && number)
        return money::Format(stored.toDouble());
    if (kind == FieldKind::YesNo && number)
        return stored.toDouble() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (kind == FieldKind::Date && stored.typeId() == QMetaType::QString)
        if (const std::optional<QDateTime> d = readDate(stored.toString()))
            return QLocale::c().toString(*d, QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
    return stored.toString();
}

Result<QVariant> BrowserStoredValue(FieldKind kind, const QString& field, const QString& typed, const QVariant& replaced)
{
    const QString text = CleanText(typed);
    const auto refused = [&] {
        return Fail(QStringLiteral("Sorry, %1 holds %2: \"%3\" cannot be stored in it.\nNothing was changed.")
                        .arg(field, kindHolds(kind), text.trimmed()));
    };
    switch (kind) {
    case FieldKind::YesNo: {
        const QString t = text.trimmed().toLower();
        if (t.isEmpty() || t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("0"))
            return QVariant(qlonglong(0));
        if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1"))
            return QVariant(qlonglong(1));
        return refused();
    }
    case FieldKind::Byte:
    case FieldKind::Integer:
    case FieldKind::Long:
    case FieldKind::Currency:
    case FieldKind::Single:
    case FieldKind::Double: {
        if (text.trimmed().isEmpty())
            return QVariant();  // a number field may be empty
        const std::optional<double> v = readNumber(text);
        if (!v)
            return refused();
        if (!IsNumberKind(kind) || kind == FieldKind::Currency || kind == FieldKind::Single || kind == FieldKind::Double) {
            // The system's amounts end at kMaxAmount, and so does what the grid and the
            // editors can show of a number.
            if (std::abs(*v) > kLargestNumber)
                return Fail(
                    QStringLiteral("Sorry, %1 holds numbers from -99,999,999.99 to 99,999,999.99: \"%2\" cannot be stored "
                                   "in it.\nNothing was changed.")
                        .arg(field, text.trimmed()));
            return QVariant(*v);
        }
        // A Long of the clinic's files is 32 bits wide.
        const double lowest = kind == FieldKind::Byte ? 0 : kind == FieldKind::Integer ? -32768 : -2147483648.0;
        const double highest = kind == FieldKind::Byte ? 255 : kind == FieldKind::Integer ? 32767 : 2147483647.0;
        if (std::trunc(*v) != *v || *v < lowest || *v > highest)
            return refused();
        return QVariant(qlonglong(*v));
    }
    case FieldKind::Date: {
        if (text.trimmed().isEmpty())
            return QVariant();
        bool typedTime = false;
        const std::optional<QDateTime> d = readDate(text, &typedTime);
        if (!d)
            return refused();
        // The form of the value replaced is kept: a field of days stays one of days.
        bool withTime = typedTime;
        if (!replaced.isNull() && replaced.typeId() == QMetaType::QString && !replaced.toString().trimmed().isEmpty())
            readDate(replaced.toString(), &withTime);
        return QVariant(QLocale::c().toString(*d, withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd")));
    }
    default: return QVariant(text);
    }
}

}  // namespace tarn::central
