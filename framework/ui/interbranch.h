#pragma once
// The branch chooser (InterBranchForm) of the inter-branch login: the branch codes of xCorp,
// the chosen one back in ChosenBranch (empty when cancelled). When the branch table cannot be
// read it offers the placeholder "VANTORO"; a login must then refuse that code, so every
// login checks its branch with BranchExists (framework/branches.h) before it accepts it.

#include "popupform.h"

class QLabel;
class QListWidget;

namespace tarn::ui {

class Shape;

inline const QString kPlaceholderBranch = QStringLiteral("VANTORO");

struct BranchListStyle {
    bool demoOnlyForPowerUser = true;  // false: every code listed for everyone
    bool preselectCurrent = true;      // false: the first entry stays selected

    static BranchListStyle Cashier() { return {}; }
    static BranchListStyle Control() { return {false, false}; }
};

class InterBranchForm : public PopupForm {
    Q_OBJECT
public:
    explicit InterBranchForm(BranchListStyle style = BranchListStyle::Cashier(), QWidget* parent = nullptr);

    void PutBranches();
    void CleanMenus();
    QListWidget* list() const { return bList_; }
    QLabel* connectButton() const { return cButt_; }
    QLabel* menuLabel() const { return menLab_; }

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void swatchClicked() override;
    void formColorChanged(const QColor& c) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void connectBranch(bool checkButton);
    void paintButton(int look);  // 0 resting, 1 hovered, 2 pressed

    BranchListStyle style_;
    QListWidget* bList_ = nullptr;
    QLabel* cButt_ = nullptr;
    QLabel* menLab_ = nullptr;
    Shape* connectBox_ = nullptr;
};

}  // namespace tarn::ui
