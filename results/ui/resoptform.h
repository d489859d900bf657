#pragma once
// ResOptForm: the radiology kind chooser. X-ray, ultrasound, 2D echo, ECG / CT scan or
// mammogram; the choice comes back in ResultKind (0 when cancelled).

#include "framework/ui/popupform.h"

#include <array>

class QRadioButton;
class QPushButton;

namespace tarn::results {

class ResOptForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit ResOptForm(QWidget* parent = nullptr);
    QRadioButton* option(int i) const { return options_[size_t(i)]; }
    int selected() const;
    void confirm();
    void cancel();

protected:
    bool previewKey(QKeyEvent* event) override;
    void closeRequested() override;
    void formColorChanged(const QColor& c) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintOptions();

    std::array<QRadioButton*, 5> options_{};
    QPushButton* go_ = nullptr;
    bool cancelled_ = false;
    bool confirmed_ = false;
    int focused_ = -1;  // the option that last had the focus
};

}  // namespace tarn::results
