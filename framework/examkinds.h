#pragma once
// The one enumeration of examination kinds. A laboratory or radiology line of a sale is one
// of these by its item letter and, for radiology, its type (genericdesc, upper-cased); each
// kind has its result database, its client-copy number (the result kind PutClientControls and
// the result program count by) and its posting number (the kind of an examination record).
//
//  kind             item  type                client copy  posting  result database
//  Laboratory       L     any                      4          1     tarnlabres.mdb
//  Xray             R     X-RAY                    1          2     tarnxrayres.mdb
//  Ultrasound       R     ULTRASOUND               2          3     tarnultres.mdb
//  Echo             R     2D ECHO                  3          4     tarn2dres.mdb
//  CtEcg            R     CT-SCAN, ECG             5          5     tarnctres.mdb
//  Mammogram        R     MAMMOGRAM                6          6     tarnmamres.mdb
//  OtherRadiology   R     any other type         none         6     tarnmamres.mdb
//  None             O     (other charges)        none       none    none
//
// A radiology unit of a type nobody listed still gets its examination record (in the
// mammogram file, where the result program looks for it) but no client copy.

#include "framework/files.h"

#include <QString>
#include <optional>

namespace tarn::exams {

enum class Exam { None, Laboratory, Xray, Ultrasound, Echo, CtEcg, Mammogram, OtherRadiology };

// The kind of a sale line by its code (L, R or O + six digits) and its type.
Exam OfLine(const QString& code, const QString& type);
// The kind of a radiology type alone ("X-RAY" … "MAMMOGRAM", any case; others OtherRadiology).
Exam OfRadiologyType(const QString& type);

// PutClientControls / result-program numbering: 1 X-ray, 2 ultrasound, 3 2D echo,
// 4 laboratory, 5 ECG/CT scan, 6 mammogram; 0 when the kind makes no client copy.
int ClientCopyKind(Exam e);
// Examination-record numbering: 1 laboratory, 2 X-ray, 3 ultrasound, 4 2D echo, 5 CT/ECG,
// 6 mammogram and other radiology; 0 for other charges.
int PostingKind(Exam e);
// The kind a number names (the other radiology types share 6 with the mammogram).
Exam OfClientCopyKind(int kind);
Exam OfPostingKind(int kind);

// The result database, none for other charges (its path is exams::ResultDbPath, in
// framework/globals.h).
std::optional<files::Db> ResultDb(Exam e);

// The six result databases in posting order (laboratory first), the order every search
// through the results goes.
inline constexpr Exam kResultOrder[] = {Exam::Laboratory, Exam::Xray, Exam::Ultrasound,
                                        Exam::Echo, Exam::CtEcg, Exam::Mammogram};

}  // namespace tarn::exams
