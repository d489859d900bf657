#pragma once
// The record panel's receipt / invoice viewer: the document's title, its date and kind, the
// referral (receipts) or company (invoices) line with its chooser, the lines (an item model in
// a table view), the banner down the side (posted, cancelled, unposted) and the totals. It
// shows what it is given and asks the frame for the edits (priceClicked, referralClicked,
// referralApplied); the writes are DocumentStore's.

#include "cashier/core/viewer.h"
#include "cashier/core/documents.h"
#include "cashier/core/totals.h"

#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QTableView;
class QToolButton;

namespace tarn::cashier {

class DocumentLinesModel;

class DocumentViewer : public QWidget {
    Q_OBJECT
public:
    explicit DocumentViewer(QWidget* parent);

    // The heading of a found document.
    void setHeading(const QString& title, const QString& gridCaption, const QString& kindTag, const QString& referral);
    // Its lines, banner and totals.
    void setDocument(std::vector<DocumentLine> lines, bool receipt, bool powerUser, DocBanner banner, const Totals& totals);
    void setReferralCaption(const QString& text);
    void setColor(const QColor& c);
    void relayout();  // after the contents changed: the description column takes the rest

    const std::vector<DocumentLine>& lines() const;
    DocBanner banner() const { return banner_; }
    QString totalsText(int which) const;  // 0 the totals line, 1 gross, 2 discount, 3 net
    QString referralCaption() const;

    // The chooser over the referral line: the entries, the one chosen first.
    void openChooser(const QStringList& entries, int current);
    void closeChooser();
    bool chooserOpen() const;
    // After a refused change: the chooser open again over the document as it is now with the
    // user's choice in it, marked while it differs from what is stored now (the entry `stored`).
    void keepChoice(const QStringList& entries, int chosen, int stored);
    int chosenEntry() const;

    // A price typed for the line whose change was refused, kept in its cell until it is saved,
    // given up or the lines change.
    void keepPrice(const DocumentLine& line, money::Cents typed);
    void dropKeptPrice();
    std::optional<money::Cents> keptPrice(const DocumentLine& line) const;

    void scroll(int key);  // arrows and pages from the search text
    void resetHover();

signals:
    void priceClicked(int row);
    void referralClicked();
    void referralApplied(int entry);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    void layOutColumns(int room);
    QLabel* title_ = nullptr;
    QLabel* gridCaption_ = nullptr;
    QLabel* kindTag_ = nullptr;
    QLabel* referral_ = nullptr;
    QComboBox* chooser_ = nullptr;
    QToolButton* applyButton_ = nullptr;
    DocumentLinesModel* lines_ = nullptr;
    QTableView* grid_ = nullptr;
    QWidget* gridViewport_ = nullptr;
    QLabel* bannerLabel_ = nullptr;
    QLabel* totalsLine_ = nullptr;
    QLabel* gross_ = nullptr;
    QLabel* discount_ = nullptr;
    QLabel* net_ = nullptr;
    DocBanner banner_ = DocBanner::Unposted;
    // The grid's own point size, and the one fitColumns gave it last.
    double ownPointSize_ = 0;
    double fittedPointSize_ = -1;
};

}  // namespace tarn::cashier
