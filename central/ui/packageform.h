#pragma once
// The package maker's window: the package's lines, the procedure search, the price of a line
// and the save (packagemaker.h holds the data).

#include "central/core/packagemaker.h"

#include "framework/ui/popupform.h"

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tarn::central {
class TextGridModel;
}

namespace tarn::central::library {

class PackageForm : public ui::PopupForm {
    Q_OBJECT
public:
    // package: the package's row as the library's list showed it.
    PackageForm(const QString& packCode, const QString& packName, db::AsShown package, QWidget* parent = nullptr);

    // The commands of the buttons (0 quit, 1 search, 2 void, 3 void all, 5 price, 6 save).
    void openSearch();
    void addHighlighted();
    void closeSearch();
    void voidLine();
    void voidAll();
    void changePrice();
    void saveDetails();

    QTableView* lines() const { return lines_; }
    QTableView* found() const { return found_; }
    QLineEdit* searchText() const { return searchText_; }
    QString netText() const;
    bool searchOpen() const;
    PackageMaker& maker() { return maker_; }
    void refresh(qint64 current = 0);

protected:
    bool previewKey(QKeyEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;  // keys on the window itself
    bool eventFilter(QObject* watched, QEvent* event) override;
    void firstActivated() override;

private:
    // The package changed at another workstation since it was opened (found by the save, or
    // before its question): the list shows its components as they are now with the keeper's
    // changes kept over them, marked; a gone package's lines are offered to copy.
    void keepLines(const QString& refusal);
    void runSearch();
    void putPrice();
    void enableButtons(int opts);
    qint64 currentId() const;

    PackageMaker maker_;
    std::vector<PackSearchRow> results_;
    std::vector<PackLine> shown_;
    TextGridModel* lineRows_ = nullptr;
    QTableView* lines_ = nullptr;
    QLabel* countsLine_ = nullptr;
    QLabel* grossLab_ = nullptr;
    QLabel* discLab_ = nullptr;
    QLabel* netLab_ = nullptr;
    std::array<QPushButton*, 7> buttons_{};
    QFrame* searchPanel_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    TextGridModel* foundRows_ = nullptr;
    QTableView* found_ = nullptr;
    QLabel* priceLab_ = nullptr;
    QPushButton* addButton_ = nullptr;
};

}  // namespace tarn::central::library
