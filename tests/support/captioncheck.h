#pragma once
// What the caption tests measure: the captions, headings and cells a widget cuts, the two
// front-desk screen sizes and the largest figures and longest names the files hold.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QWidget>
#include <QtTest>

namespace tarn::test {

inline const QSize kScreen(1024, 768);
inline const QSize kWideScreen(1366, 768);

// The rows of a caption test run at both front-desk screen sizes (its column "screen").
inline void BothScreens()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024 x 768") << kScreen;
    QTest::newRow("1366 x 768") << kWideScreen;
}

// The largest figures and the longest names the books hold: a vault past ninety-nine
// million, a seven-digit document number, the longest of the clients' names.
inline const QString kLargestVault = QStringLiteral("P99,999,999.99");
inline const QString kLongestName = QStringLiteral("VILLANUEVA, ANTONIO (VILLANUEVA)");
inline const QString kLongestAccno = QStringLiteral("T190284");
inline const QString kLargestNumber = QStringLiteral("1499996");

// The width a caption's letters take, its mnemonic mark not drawn.
inline int TextWidth(const QWidget* w, const QString& text)
{
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

inline QString Name(const QWidget* w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// The captions under root that the widget showing them cuts, each with the width it needs and
// the width it has.
inline QStringList CutCaptions(QWidget* root);

// The rows of a grid or list in view that their cells cut: each row's text on one line wider
// than its column (wrap: on lines broken at its spaces, or within a word where one is longer
// than the column, taller than its row).
inline QStringList CutCells(QAbstractItemView* view, bool wrap)
{
    QStringList cut;
    const QAbstractItemModel* m = view->model();
    const QRect shown = view->viewport()->rect();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            const QRect cell = view->visualRect(i);
            const QString text = i.data().toString();
            if (text.isEmpty() || !cell.intersects(shown) ||
                (qobject_cast<QTableView*>(view) && static_cast<QTableView*>(view)->isColumnHidden(c)))
                continue;
            const QFontMetrics fm(i.data(Qt::FontRole).isValid() ? i.data(Qt::FontRole).value<QFont>() : view->font());
            const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            const QRect room = cell.adjusted(0, 0, -margin, 0);
            const int need = wrap ? fm.boundingRect(QRect(0, 0, room.width(), 100000), int(Qt::TextWrapAnywhere), text).height()
                                  : view->sizeHintForIndex(i).width();
            const int have = wrap ? room.height() : cell.width();
            if (need > have)
                cut << QStringLiteral("row %1 column %2 \"%3\": %4 > %5").arg(r).arg(c).arg(text).arg(need).arg(have);
        }
    return cut;
}

inline QStringList CutCaptions(QWidget* root)
{
    QStringList cut;
    const auto check = [&cut](const QWidget* w, const QString& text, int need, int have) {
        if (need > have)
            cut << QStringLiteral("%1 \"%2\": %3 > %4").arg(Name(w), text).arg(need).arg(have);
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            // A check box or an option: its mark, the gap and the text, as the style lays them
            // out. A push button: its text and picture inside its frame.
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                check(b, b->text(), b->sizeHint().width(), b->width());
            } else {
                const int margin = 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
                const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
                check(b, b->text(), TextWidth(b, b->text()) + icon + margin, b->width());
            }
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && !l->wordWrap()) {
            for (const QString& line : l->text().split(QLatin1Char('\n')))
                check(l, line, l->buddy() ? TextWidth(l, line) : l->fontMetrics().horizontalAdvance(line),
                      l->contentsRect().width() - 2 * l->margin());
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            // A caption on lines broken at its spaces: each word fits its width, all the lines
            // its height.
            const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            for (const QString& word : l->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                check(l, word, l->fontMetrics().horizontalAdvance(word), room.width());
            const QRect lines =
                l->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), int(Qt::TextWordWrap), l->text());
            check(l, l->text() + QStringLiteral(" (its lines' height)"), lines.height(), room.height());
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable() && !c->currentText().isEmpty()) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            const int need = c->style()
                                 ->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                    QSize(c->fontMetrics().horizontalAdvance(c->currentText()), c->height()), c)
                                 .width();
            check(c, c->currentText(), need, c->width());
        } else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->orientation() == Qt::Horizontal && h->model()) {
            const bool wraps = h->defaultAlignment() & Qt::TextWordWrap;
            for (int s = 0; s < h->count(); ++s) {
                if (h->isSectionHidden(s))
                    continue;
                const QString text = h->model()->headerData(s, Qt::Horizontal).toString();
                if (!wraps) {
                    check(h, text, h->sectionSizeHint(s), h->sectionSize(s));
                    continue;
                }
                // A heading on lines broken at its spaces: each word with the heading's own
                // margins fits its section.
                const int margins = h->sectionSizeHint(s) - h->fontMetrics().horizontalAdvance(text);
                for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    check(h, word, h->fontMetrics().horizontalAdvance(word) + margins, h->sectionSize(s));
            }
        }
    }
    return cut;
}

// The longest names the editors take: a client's last name of 50 letters, first of 48 and
// middle of 41, a physician of 49, an H.M.O. of 121 and of 220, a laboratory item of 50.
inline const QString kLongLast = QStringLiteral("MAGSALAYSAY-VILLAFUERTE DE LOS REYES-MONTEVERDE-ON");
inline const QString kLongFirst = QStringLiteral("MARIA CONCEPCION ESPERANZA GUADALUPE DEL ROSARIO");
inline const QString kLongMiddle = QStringLiteral("DELOS SANTOS-ONG Y BUENAVENTURA DE LA PAZ");
// That client's name as the books write it: "LAST, FIRST (MIDDLE)".
inline const QString kLongClient = kLongLast + QStringLiteral(", ") + kLongFirst + QStringLiteral(" (") + kLongMiddle + QLatin1Char(')');
inline const QString kLongPhysician = QStringLiteral("DR. ROBERTO MAGSALAYSAY-VILLAFUERTE JR., MD, FPCP");
inline const QString kLongCompany =
    QStringLiteral("PHILIPPINE ASSOCIATION OF MUTUAL HEALTH MAINTENANCE ORGANIZATIONS AND COOPERATIVE "
                   "HOSPITAL BENEFIT PLANS OF VISAYAS, INC.");
inline const QString kLongestCompany =
    kLongCompany + QStringLiteral(" - CORPORATE ACCOUNTS FOR EMPLOYEES, DEPENDENTS AND RETIREES OF "
                                  "MAGSALAYSAY-VILLAFUERTE GROUP, BRAN");
inline const QString kLongLabItem = QStringLiteral("COMPLETE BLOOD COUNT WITH PLATELET AND DIFF. COUNT");

}  // namespace tarn::test
