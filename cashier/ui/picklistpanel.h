#pragma once
// The payment panel's pick list (PopPanel2) of requesting doctors or referrers, with its
// type-ahead.

#include "cashier/ui/salepanel.h"

#include <QStringListModel>

class QLabel;
class QListView;

namespace tarn::cashier {

class PickListPanel : public SalePanel {
    Q_OBJECT
public:
    explicit PickListPanel(QWidget* parent);
    void open(const QString& caption, const QStringList& values);
    QString currentValue() const;
    // The list's own caption, or the text typed to find a row while there is one.
    QString caption() const;
signals:
    void chosen(const QString& value);
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* caption_ = nullptr;
    QListView* list_ = nullptr;
    QStringListModel model_;
    QString listCaption_;
    QString searchText_;
};

}  // namespace tarn::cashier
