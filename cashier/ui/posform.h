#pragma once
// POSForm: the cashier's point of sale. It holds the sale basket in a grid with running
// totals, a command bar of ten buttons with function keys, and the panels that open over the
// basket one at a time (item search, quantity and price, discounts, payment, card, check,
// after the sale). It opens for the client the hand-over globals name and leaves
// PosNextAction for the main screen.

#include "cashier/core/basket.h"
#include "cashier/core/posting.h"
#include "cashier/core/pricing.h"
#include "cashier/ui/adminpanel.h"
#include "cashier/ui/aftersalepanel.h"
#include "cashier/ui/cardpanel.h"
#include "cashier/ui/checkpanel.h"
#include "cashier/ui/discountpanel.h"
#include "cashier/ui/itemsearchpanel.h"
#include "cashier/ui/linepanel.h"
#include "cashier/ui/paymentpanel.h"
#include "cashier/ui/picklistpanel.h"
#include "cashier/ui/salemodels.h"
#include "cashier/ui/salestrips.h"
#include "framework/ui/popupform.h"

#include <QDate>
#include <functional>
#include <map>
#include <optional>

class QLabel;
class QTableView;

namespace tarn::cashier {

// What the sale screen's reads wait for, said over it while another workstation holds the file.
inline const QString kItemsRead = QStringLiteral("the items are read");
inline const QString kRateRead = QStringLiteral("the rate is read");
inline const QString kOrdersRead = QStringLiteral("the clinic's orders are read");
inline const QString kListRead = QStringLiteral("the list is read");

class POSForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit POSForm(QWidget* parent = nullptr);

    enum class Panel { None, Search, Line, Discount, Payment, Card, Check, AfterSale, Admin };
    Panel openPanel() const { return panel_; }

    // The slip of a posted document: charge or receipt, its seven digits, rates hidden, how many
    // copies. Replaceable by a test; empty, the slip goes through the report layer.
    using SlipPrinter = std::function<void(bool charge, const QString& docNo, bool hideRates, int copies)>;
    static SlipPrinter& PrintSlip();

    // The number a document has now, after the renumberings made in the administration list
    // while this screen was open (its own number when there were none).
    QString numberNow(DocKind kind, const QString& digits) const;

    // What the screen shows, for tests and the panels.
    QTableView* grid() const { return grid_; }
    const BasketModel& basketModel() const { return model_; }
    const CommandBar* commandBar() const { return bar_; }
    const TotalsStrip* totalsStrip() const { return totals_; }
    QLabel* clientTitle() const { return clientTitle_; }
    ItemSearchPanel* searchPanel() const { return search_; }
    LinePanel* linePanel() const { return line_; }
    DiscountPanel* discountPanel() const { return disc_; }
    PaymentPanel* paymentPanel() const { return pay_; }
    CardPanel* cardPanel() const { return card_; }
    CheckPanel* checkPanel() const { return check_; }
    AfterSalePanel* afterSalePanel() const { return afterSale_; }
    PickListPanel* pickList() const { return pick_; }
    AdminPanel* adminPanel() const { return admin_; }
    QLabel* stateBanner() const { return stateBanner_; }
    QLabel* gridCaption() const { return gridCaption_; }
    QString priceRoom() const { return priceRoom_; }
    QDate saleDate() const { return saleDate_; }
    QString postedDocNo() const { return postedDocNo_; }
    bool ordersLoaded() const { return ordersLoaded_; }
    const Basket& basket() const { return basket_; }
    int currentRow() const;

    // The command bar (CounterButt Click), as the keys and buttons call it.
    void counterButt(int index);

protected:
    void firstActivated() override;
    bool previewKey(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // building (posform.cpp)
    void build();
    void buildPanels();
    void setGridEnabled(bool on);
    void refresh(qint64 keepRowid = 0);
    void fitColumns();
    void showClientTitle(const QString& text);
    void setTitles();
    void applyForces();
    void setRateToggles(bool hidden);
    void toggleRates();
    void message(const QString& text);
    void cleanBasket();
    void removeItem();
    void removeAll();
    // the receipt and invoice administration list
    void openAdmin();
    void closeAdmin();
    void showDocument(const DocumentLines& lines, const QString& heading, const QString& referredBy);
    void placeGrid(bool underList);

    // basket lines (posform_lines.cpp)
    void openSearch();
    void searchEdited(const QString& text);
    void itemMoved(const ItemHit& item);
    void addItem();
    void closeSearch(bool finished);
    void refuseEditor();  // the item search's library editor (F6, the type column's button)
    void openLine(int which);
    bool lockedRefusal(const BasketLine& row);
    void roomChosen(const QString& roomCode);
    void applyLine();
    void closeLine();
    void panelChooserChosen();
    void applyDiscount();
    void closeDiscount(bool applied);
    void mainChooserPicked();
    void applyMainChooser(qint64 rowid);
    void loadOrders();

    // payment (posform_pay.cpp)
    void openPayment();
    void payButt(int index);
    void tenderLeft();
    void cash();
    void openCard();
    void cardTypeChosen(const QString& type);
    void confirmCard();
    void openCheck();
    void confirmCheck();
    void charge();
    void backToPayment();
    void backToBasket();
    void cleanPaymentFields();
    SaleContext saleContext() const;
    // The posting runs with the screen alive while it waits for another workstation.
    PostResult postSale(const std::function<PostResult()>& post);
    bool posted(const PostResult& r);
    // The sale's client read again before a posting or a question about it; when he is no
    // longer as chosen the cashier is told and chooses him again (false: nothing goes on).
    bool clientStillChosen(const QString& what);
    void clientNoLongerChosen(const QString& refusal);
    // The chooser over the sale: the basket and the open panel with what was typed in it stay
    // as they are, and the client chosen becomes the sale's.
    void chooseClientAgain();
    void openAfterSale(const QString& kind, bool charge);
    // The document just posted, read again by its row: false (the user told) when it is no
    // longer as posted; its number follows a renumber made elsewhere.
    bool postedStillShown();
    void showPostedNumber(const DocNo& number);
    QString postedShown() const;
    void nextCustomer();
    void redate();
    void reprint();
    void openPickList(int field);
    void pickChosen(const QString& value);
    void pickDismissed();
    void closeByX();
    void offerSlip();
    void printSlip(int copies);

    Basket basket_;
    BasketModel model_;
    QDate saleDate_;
    QString priceRoom_;
    QString roomSuffix_;
    std::vector<RoomChoice> rooms_;
    std::vector<DiscountChoice> discounts_;
    bool ordersLoaded_ = false;
    std::vector<qint64> loadedOrderIds_;
    bool autoStartDone_ = false;
    bool firstActivation_ = true;
    money::Cents lookedUpRate_ = 0;
    money::Cents addPrice_ = 0;
    QString rateProblem_;  // the looked-up rate could not be read: the item is not added
    QString roomProblem_;  // the client's room could not be read: no rate is known
    QString loadProblem_;  // what could not be read when the screen opened, told once shown
    Panel panel_ = Panel::None;
    QString agentText_;
    int pickField_ = 2;
    // The client the sale is for, as chosen (his Patient row); none when it was not found.
    std::optional<db::AsShown> client_;
    QString postedDocNo_;
    std::optional<db::AsShown> postedRow_;  // the header row of the document just posted
    QString postedCustomer_;
    bool postedCharge_ = false;
    bool gridEnabled_ = true;
    bool ratesHidden_ = false;
    std::map<std::pair<DocKind, QString>, QString> renumbered_;  // kind and old digits -> new digits

    QLabel* clientTitle_ = nullptr;  // client name and room
    QLabel* seniorLogo_ = nullptr;
    QLabel* clock_ = nullptr;        // the sale date and the time
    QLabel* gridCaption_ = nullptr;
    QLabel* stateBanner_ = nullptr;  // the state of the document the basket shows
    QTableView* grid_ = nullptr;
    TotalsStrip* totals_ = nullptr;
    CommandBar* bar_ = nullptr;
    ItemSearchPanel* search_ = nullptr;
    LinePanel* line_ = nullptr;
    DiscountPanel* disc_ = nullptr;
    PaymentPanel* pay_ = nullptr;
    CardPanel* card_ = nullptr;
    CheckPanel* check_ = nullptr;
    AfterSalePanel* afterSale_ = nullptr;
    PickListPanel* pick_ = nullptr;
    AdminPanel* admin_ = nullptr;
};

}  // namespace tarn::cashier
