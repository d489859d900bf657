/*
 * Sorts a sale line into an examination kind and maps each kind to its client-copy number, its
 * posting number and its result database. The reverse lookups search kResultOrder, so they can
 * only yield its six kinds or None.
 */
#include "examkinds.h"

namespace tarn::exams {

Exam OfRadiologyType(const QString& type)
{
    // Trimmed and upper-cased first, so " x-ray" is Xray; CT-SCAN and ECG both give CtEcg.
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("X-RAY"))
        return Exam::Xray;
    if (t == QLatin1String("ULTRASOUND"))
        return Exam::Ultrasound;
    if (t == QLatin1String("2D ECHO"))
        return Exam::Echo;
    if (t == QLatin1String("CT-SCAN") || t == QLatin1String("ECG"))
        return Exam::CtEcg;
    if (t == QLatin1String("MAMMOGRAM"))
        return Exam::Mammogram;
    return Exam::OtherRadiology;
}

Exam OfLine(const QString& code, const QString& type)
{
    // An empty code gives a null QChar and so None; any first letter but L or R, O included, is
    // None too.
    const QChar letter = code.isEmpty() ? QChar() : code.at(0).toUpper();
    if (letter == QLatin1Char('L'))
        return Exam::Laboratory;
    if (letter == QLatin1Char('R'))
        return OfRadiologyType(type);
    return Exam::None;
}

int ClientCopyKind(Exam e)
{
    switch (e) {
    case Exam::Xray: return 1;
    case Exam::Ultrasound: return 2;
    case Exam::Echo: return 3;
    case Exam::Laboratory: return 4;
    case Exam::CtEcg: return 5;
    case Exam::Mammogram: return 6;
    case Exam::OtherRadiology:
    case Exam::None: return 0;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

int PostingKind(Exam e)
{
    switch (e) {
    case Exam::Laboratory: return 1;
    case Exam::Xray: return 2;
    case Exam::Ultrasound: return 3;
    case Exam::Echo: return 4;
    case Exam::CtEcg: return 5;
    case Exam::Mammogram:
    case Exam::OtherRadiology: return 6;
    case Exam::None: return 0;
    }
    return 0;
}

Exam OfClientCopyKind(int kind)
{
    // OtherRadiology is not in kResultOrder, so 6 gives Mammogram, while 0 and any unknown number
    // give None.
    for (Exam e : kResultOrder) {
        if (ClientCopyKind(e) == kind)
            return e;
    }
    return Exam::None;
}

Exam OfPostingKind(int kind)
{
    for (Exam e : kResultOrder) {
        if (PostingKind(e) == kind)
            return e;
    }
    return Exam::None;
}

std::optional<files::Db> ResultDb(Exam e)
{
    switch (e) {
    case Exam::Laboratory: return files::Db::LabRes;
    case Exam::Xray: return files::Db::XrayRes;
    case Exam::Ultrasound: return files::Db::UltRes;
    case Exam::Echo: return files::Db::EchoRes;
    case Exam::CtEcg: return files::Db::CtRes;
    case Exam::Mammogram:
    case Exam::OtherRadiology: return files::Db::MamRes;
    case Exam::None: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tarn::exams
