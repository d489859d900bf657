#pragma once
// The slip print data: one document copied into the local temp3 scratch tables ordummy (the
// header, its check and card columns reused for the client's data) and ordetails (one row
// per printed line, with the examination file and sequence numbers of each laboratory and
// radiology unit). The slip template "ordum" prints what these two tables hold.
//
// A fill reads the server files first and then replaces both tables in one write, so a slip
// never shows a mix of two documents; a failure leaves the previous contents and is reported
// instead of printing a stale slip.

#include "framework/docno.h"
#include "platform/result.h"

#include <QDate>
#include <QString>

namespace tarn::cashier {

// True when the document exists (otherwise both tables are left empty); a failure says why.
using PrintFill = Result<bool>;

// An official receipt.
PrintFill PutReceiptPrint(const DocNo& receipt);

// A laboratory (kind 2) or radiology (kind 3) charge invoice written by the result
// programs; caseNo is the invoice's case number, under which its examination records are
// filed.
PrintFill PutChargePrint(const DocNo& invoice, int kind, const QString& caseNo);

// A clinical (or any other) charge invoice. The two screens that print one differ: the main
// screen counts the age to today and gives every unit of a code the first examination
// record's numbers; the sale screen counts the age to its sale date and gives each unit its
// own record.
enum class ChargeSlipCopy { MainScreen, SaleScreen };
PrintFill PutDummyCHPOS(const DocNo& invoice, ChargeSlipCopy copy, const QDate& saleDate = {});

}  // namespace tarn::cashier
