#pragma once
// A receipt's or an invoice's number: its kind and its seven digits. The books know it in
// four forms, and this is the one place that writes or reads them:
//
//  form        receipt        invoice        where
//  stored      OR0000123      AR0000123      book.mdb (orno, arno, ledger refno), examination records
//  digits      0000123        0000123        the item ledgers' refno, beside their ref
//  ref         OR             CH             the item ledgers' ref column
//  shown       OR# 0000123    CH# 0000123    the messages that name a document
//  joined      OR#0000123     CH#0000123     the notices of a refused or locked receipt
//  SQL         'OR' || x      'AR' || x      report SQL that joins a ledger's digits (x) to the books
//
// A value always holds seven digits: only the parsers make one from text, and they say why
// a text is no document number.

#include "platform/result.h"

#include <QString>

namespace tarn {

enum class DocKind { Receipt, Invoice };

class DocNo {
public:
    static constexpr int kDigits = 7;
    static constexpr qint64 kLargest = 9999999;

    // number from 0 to kLargest; a number outside is clamped into it (callers check first).
    DocNo(DocKind kind, qint64 number);
    static DocNo Receipt(qint64 number) { return {DocKind::Receipt, number}; }
    static DocNo Invoice(qint64 number) { return {DocKind::Invoice, number}; }

    // "OR0000123" / "AR0000123"; the prefix in any case (the book's columns compare without case).
    static Result<DocNo> FromStored(const QString& text);
    // "OR# 0000123" / "CH# 0000123".
    static Result<DocNo> FromShown(const QString& text);
    // Exactly seven digits.
    static Result<DocNo> FromDigits(DocKind kind, const QString& text);
    // What a person types: one to seven digits, blanks around them allowed ("652" is 0000652).
    static Result<DocNo> FromTyped(DocKind kind, const QString& text);

    DocKind kind() const { return kind_; }
    bool isReceipt() const { return kind_ == DocKind::Receipt; }
    qint64 number() const { return number_; }

    QString stored() const;
    QString digits() const;
    QString ref() const { return RefOf(kind_); }
    QString shown() const;
    QString shownJoined() const;

    // The stored form as an SQL expression, from an SQL expression of the digits:
    // StoredSql(DocKind::Invoice, "l.refno") is "'AR' || l.refno". The prefix is the kind's
    // own literal; values the statement compares with stay bound parameters.
    static QString StoredSql(DocKind kind, const QString& digitsSql);

    // "OR" / "AR": what the stored form begins with.
    static QString PrefixOf(DocKind kind);
    // "OR" / "CH": the item ledgers' ref of the kind.
    static QString RefOf(DocKind kind);

    friend bool operator==(const DocNo&, const DocNo&) = default;

private:
    DocKind kind_;
    qint64 number_;
};

}  // namespace tarn
