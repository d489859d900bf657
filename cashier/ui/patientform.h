#pragma once
// PatientForm: the chooser in front of a sale. With ChargeMode empty it lists the recorded
// clients (copied to the workstation's pos.mdb, clients with clinic orders marked); with
// ChargeMode "1ORDERCHARGE1" it lists the companies and insurers a charge may go to. It
// answers through the cashier's hand-over globals only and closes after every choice.

#include "cashier/ui/salemodels.h"
#include "framework/ui/popupform.h"
#include "platform/asshown.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace tarn::ui {
class PlainLabel;
}

namespace tarn::cashier {

inline const QString kChargeCancelled = QStringLiteral("1CANCEL1");

class PatientForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit PatientForm(QWidget* parent = nullptr);
    ~PatientForm() override;

    bool companyList() const { return companyList_; }
    QLineEdit* searchBox() const { return popText_; }
    QTableView* grid() const { return grid_; }
    QPushButton* selectButton() const { return selButt_; }
    QPushButton* secondButton() const { return addButt_; }
    QCheckBox* autoCheck() const { return autoCheck_; }
    QCheckBox* activeCheck() const { return activeCheck_; }
    const ChooserModel& model() const { return model_; }
    int currentRow() const;
    // While the local copy is brought up to date (seconds, made whole after a day off): the list
    // is empty and says that it is being prepared; the window stays alive and Esc leaves.
    bool preparing() const { return bool(copy_); }

    // The client record editor (AddForm unless a test replaces it): called with AddMode set
    // (-1 add, 0 edit); returns when it has closed. Without it, add and edit are not offered.
    static std::function<void()>& ClientEditor();
    // Deleting a temporary client without records (the record panel's own rule), the one whose
    // Patient row the list showed (Changed, Gone: his row is no longer as shown, nothing was
    // deleted); without it, delete is not offered.
    enum class DeleteResult { NotTemporary, InUse, Deleted, Failed, Changed, Gone };
    static std::function<DeleteResult(const db::AsShown& client)>& ClientDelete();

protected:
    void firstActivated() override;
    bool previewKey(QKeyEvent* e) override;
    void finalClose() override;

private:
    void build();
    void fill();
    void load(const QString& text);
    // Brings the local copy up to date on its own thread, then runs `then` (which reads it).
    void rebuildCopy(std::function<void()> then);
    void copyDone();
    void sizeColumns();
    void moveTo(int row);
    void moveToName(const QString& name);
    void currentChanged();
    void select();
    void second();
    // The client of a row read again from the server, still as the row shows him; otherwise
    // the user is told and the list is read again as it is now.
    std::optional<db::AsShown> stillShown(const ClientRow& c);
    void orders();
    void remove(const db::AsShown& client);
    void edit(const db::AsShown& client);
    void columnAction();
    void searchChanged();
    void searchEnter();
    bool rowAction(int column);

    bool companyList_ = false;
    bool chosen_ = false;  // closed by a choice, not cancelled
    QString shownProblem_;  // the list's read failure last told (told again only when it changes)
    ChooserModel model_;
    QLineEdit* popText_ = nullptr;
    QCheckBox* autoCheck_ = nullptr;
    QCheckBox* activeCheck_ = nullptr;
    QTableView* grid_ = nullptr;
    QPushButton* selButt_ = nullptr;
    QPushButton* addButt_ = nullptr;
    std::unique_ptr<ClientsCopy> copy_;
    bool copyAgain_ = false;  // asked for again while a copy was at work
    std::function<void()> afterCopy_;
    QTimer* copyPoll_ = nullptr;
    ui::PlainLabel* preparingLabel_ = nullptr;
};

}  // namespace tarn::cashier
