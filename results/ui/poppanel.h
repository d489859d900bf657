#pragma once
// PopPanel: the pop-up list inside the information panel (values already used, the client's
// history, the narrative templates). Its caption line holds the type-ahead text; Enter or a
// double-click picks the current row; it closes when its grid loses the focus or on XPanel.

#include "results/core/narrative.h"

#include <QFrame>
#include <array>
#include <vector>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace tarn::results {

class HoverLooks;

class PopPanel : public QFrame {
    Q_OBJECT
public:
    explicit PopPanel(QWidget* parent);
    struct Layout {
        std::array<QString, 3> headings;  // over the rows' valuez, value1 and value2
        std::vector<int> widthsTwips;  // one per shown column
        int rowHeightTwips = 360;
    };
    // Shows the rows with the current row at startRow and the cursor in column 0.
    void open(int source, const std::vector<PopRow>& rows, int startRow, const Layout& layout);
    // The rows again (after a delete), the current row kept where it can be.
    void reload(const std::vector<PopRow>& rows);
    void dismiss();
    const PopRow* current() const;
    int rowCount() const { return int(rows_.size()); }
    int source() const { return source_; }
    QTableView* grid() const { return grid_; }
    void focusList();
    QString typedText() const { return typed_; }
    QLabel* closeBox() const { return close_; }
    // XPanel lights up under the pointer; moves over the panel and its grid reset the editor's
    // hover looks.
    void watchHovers(HoverLooks* hover);

signals:
    void picked(const tarn::results::PopRow& row);
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill();
    void fitHeadings();
    void typeAhead();

    QLabel* caption_;
    QLabel* close_;
    QTableView* grid_;
    QStandardItemModel* model_;
    std::vector<PopRow> rows_;
    int source_ = -1;
    QString typed_;
};

}  // namespace tarn::results
