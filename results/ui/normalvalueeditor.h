#pragma once
// The normal-value editor of the detail panel: the rows of the template table itself (order,
// caption, format code, normal values) in a second grid. Every user may change normal values
// and format codes; only a power user changes captions and the order. Each accepted change is
// written to the workstation's template table at once; nothing goes to the server.

#include <QList>
#include <QFrame>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tarn::results {

class NormalValueEditor : public QFrame {
    Q_OBJECT
public:
    explicit NormalValueEditor(QWidget* parent);

    // One row (nums > 0) or, with nums -1, every row but the title.
    void open(const QString& templateDb, int templateNo, int nums, bool powerUser);
    // The template changed while the editor is open: all its rows.
    void retarget(int templateNo);
    QTableView* grid() const { return grid_; }
    // The editor and its grid: where the hover looks come to rest.
    QList<QWidget*> hoverAreas() const;
    // Insert or Space on the format column: the next format code.
    void cycleFormat();
    // True when the key was taken (Esc saves and closes, Insert/Space cycle the format).
    bool handleKey(int key);
    // The close button ("... SAVE VALUES AND CLOSE ...", Esc): a value typed in an open cell is
    // written, then the editor hides.
    void saveAndClose();

signals:
    void closedEditor();  // the template's rows may have changed

private:
    void load();
    void cellChanged(int row, int column);

    QString templateDb_;
    int templateNo_ = -1;
    int nums_ = -1;
    bool powerUser_ = false;
    bool loading_ = false;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLabel* help_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace tarn::results
